// Layout files: what the builder makes, what it refuses and how it says so, and that every
// shipped layout builds without a problem.
#include <cmath>
#include <filesystem>

#include "engine/canvas.h"
#include "engine/resources.h"
#include "engine/slider.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "ui/layout.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

class LayoutTest : public UiTest {
protected:
    // Each call makes another root with a canvas of its own, so several layouts built in one test
    // do not become siblings.
    engine::Node* Parent() {
        engine::Node* canvas = scene->CreateRoot("Canvas");
        canvas->AddComponent<engine::Canvas>();
        return canvas;
    }
    // The last argument is the name that problems are logged under. It contains "Layout", which is
    // why counting that word in the captured log finds these lines.
    Layout FromText(std::string_view text) { return BuildLayoutFromText(Parent(), scene, text, "Layout/test"); }
};

TEST_F(LayoutTest, BuildsNodesWithTheirPartsAndFindsThemByNameOrPath) {
    LogCapture cap;
    Layout l = FromText(R"({"roots": [{"name": "panel", "pos": [10, -20], "size": [300, 200], "anchor": [0.5, 1],
        "image": {"picture": "UI/Common/white_pixel", "color": [1, 0, 0, 0.5], "fill": "horizontal", "fillAmount": 0.25},
        "view": {"show": "Anim/popup_show", "hide": "Anim/popup_hide"},
        "children": [
          {"name": "txtTitle", "size": [200, 50], "text": {"text": "Hello", "size": 40, "align": "left"}},
          {"name": "btnOk", "image": "UI/Popup/btn_green", "button": {"press": "Anim/button_press"},
           "children": [{"name": "label", "text": "OK"}]},
          {"name": "hidden", "active": false}
        ]}]})");
    // The text after << is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(l.Problems().empty()) << l.Problems().front();
    EXPECT_EQ(cap.Count("Layout"), 0);
    engine::Node* panel = l.Find("panel");
    EXPECT_EQ(panel, l.Root());
    EXPECT_FLOAT_EQ(panel->LocalPosition().x, 10);
    EXPECT_FLOAT_EQ(panel->LocalPosition().y, -20);
    EXPECT_FLOAT_EQ(panel->Size().x, 300);
    EXPECT_FLOAT_EQ(panel->Anchor().y, 1);
    auto* img = panel->GetComponent<engine::Image>();
    ASSERT_NE(img, nullptr);
    EXPECT_FLOAT_EQ(img->color.a, 0.5f);
    EXPECT_FLOAT_EQ(img->FillAmount(), 0.25f);
    // The JSON says nothing about touches, and an image then does not take them.
    EXPECT_FALSE(img->raycastTarget);
    ASSERT_NE(panel->GetComponent<FKUIView>(), nullptr);
    // Naming a "hide" animation is enough to switch the hide behaviour on.
    EXPECT_TRUE(panel->GetComponent<FKUIView>()->UseHideBehavior);
    EXPECT_EQ(l.Get<engine::TextLabel>("txtTitle")->Text(), "Hello");
    EXPECT_EQ(l.Get<engine::TextLabel>("txtTitle")->hAlign, engine::TextLabel::HAlign::Left);
    // A picture without a size takes the picture's own.
    EXPECT_FLOAT_EQ(l.Find("btnOk")->Size().x, 440);
    EXPECT_TRUE(l.Get<FKUIButton>("btnOk")->UseOnPointerClick);
    // "label" occurs once in this layout, so the bare name and the path lead to the same node.
    EXPECT_EQ(l.Find("btnOk/label"), l.Find("label"));
    EXPECT_FALSE(l.Find("hidden")->ActiveSelf());
    EXPECT_EQ(cap.Count("Layout"), 0);
}

// A slider shows its value by a fill and by a handle moved between two local positions.
TEST_F(LayoutTest, ASliderMovesItsHandleAndFillsItsBar) {
    LogCapture cap;
    // "fill" and "handle" are names of nodes below the slider, which the builder has to resolve.
    // The bar starts at 0.25 so that both must already be placed before any SetValue call.
    Layout l = FromText(R"({"roots": [{"name": "bar", "size": [800, 100],
        "slider": {"fill": "fill", "handle": "knob", "from": [-400, 60], "to": [400, 60], "value": 0.25},
        "children": [
          {"name": "fill", "size": [800, 100], "image": {"picture": "UI/Common/white_pixel"}},
          {"name": "knob", "size": [40, 40]}
        ]}]})");
    EXPECT_TRUE(l.Problems().empty()) << l.Problems().front();
    auto* slider = l.Get<engine::Slider>("bar");
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
    EXPECT_FLOAT_EQ(l.Find("fill")->GetComponent<engine::Image>()->FillAmount(), 0.25f);
    // A quarter of the way from -400 to 400: -400 + 0.25 * 800 = -200. Both ends have y = 60, so
    // the height does not change.
    EXPECT_FLOAT_EQ(l.Find("knob")->LocalPosition().x, -200);
    EXPECT_FLOAT_EQ(l.Find("knob")->LocalPosition().y, 60);
    slider->SetValue(1);
    EXPECT_FLOAT_EQ(l.Find("knob")->LocalPosition().x, 400);
    slider->SetValue(-3);  // clamped
    // -3 is raised to 0, which puts the handle exactly on "from" instead of beyond it.
    EXPECT_FLOAT_EQ(l.Find("knob")->LocalPosition().x, -400);
    EXPECT_EQ(cap.Count("Layout"), 0);
}

TEST_F(LayoutTest, DamageIsLoggedWithFileAndNodeAndStillBuilds) {
    // `logged` is a part of the expected line, not all of it. A null `json` stands for text too
    // long to write in the table, which the loop makes.
    struct Case {
        const char* name;
        const char* json;
        const char* logged;
    };
    const Case cases[] = {
        {"MissingPicture", R"({"roots": [{"name": "a", "children": [{"name": "b", "image": "UI/NoSuchPicture"}]}]})",
         "Layout/test: node 'a/b': missing picture 'UI/NoSuchPicture'"},
        {"DuplicateSibling", R"({"roots": [{"name": "a", "children": [{"name": "b"}, {"name": "b"}]}]})",
         "node 'a/b': duplicate name among its siblings"},
        {"UnknownField", R"({"roots": [{"name": "a", "colour": [1, 1, 1]}]})", "node 'a': unknown field 'colour'"},
        {"UnknownFieldInPart", R"({"roots": [{"name": "a", "text": {"txt": "x"}}]})",
         "node 'a': unknown field 'txt' in 'text'"},
        {"WrongType", R"({"roots": [{"name": "a", "pos": "centre"}]})", "node 'a': 'pos' must be two numbers"},
        {"NoName", R"({"roots": [{"pos": [1, 2]}]})", "a node has no name"},
        {"UnknownComponent", R"({"roots": [{"name": "a", "components": ["Spinner"]}]})",
         "node 'a': unknown component \"Spinner\""},
        {"SliderHandleMissing", R"({"roots": [{"name": "a", "slider": {"handle": "knob", "from": [0, 0], "to": [1, 0]}}]})",
         "node 'a': slider handle 'knob' is not below the slider"},
        {"SliderHandleWithoutEnds", R"({"roots": [{"name": "a", "slider": {"handle": "k"}, "children": [{"name": "k"}]}]})",
         "node 'a': a slider handle needs 'from' and 'to'"},
        {"NoRoots", R"({"nodes": []})", "Layout/test: unknown field 'nodes'"},
        {"NotJson", R"({"roots": [)", "Layout/test: cannot be read"},
        {"TooDeep", nullptr, "nested deeper than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 100000 nested arrays, properly closed: the text is refused for its depth and not for
        // being cut short.
        std::string json = c.json ? c.json : std::string(100000, '[') + std::string(100000, ']');
        LogCapture cap;
        Layout l = FromText(json);
        // The message shows the first captured line to help when the wording differs, and looks
        // for an empty log first because front() needs an element.
        EXPECT_EQ(cap.Count(c.logged), 1) << (cap.lines.empty() ? "" : cap.lines.front());
        // Holds for text that cannot be parsed as well: the caller gets a root node in every case
        // here.
        ASSERT_NE(l.Root(), nullptr);
        EXPECT_FALSE(l.Problems().empty());
    }
}

// A number far outside any real layout would make an infinite float or an undefined integer: it is
// refused, and the file is damaged.
TEST_F(LayoutTest, NumbersOutsideTheirSaneRangeAreRefused) {
    struct Case {
        const char* name;
        const char* json;
        const char* logged;
    };
    // 1e308 is a valid double but far above the largest float, about 3.4e38, and has no int value.
    // Others, such as 1e9 for a size or 7 for a fill amount, would convert without trouble and are
    // refused by the field's own range.
    const Case cases[] = {
        {"HugePosition", R"({"roots": [{"name": "a", "pos": [1e308, 0]}]})",
         "node 'a': 'pos' must be two numbers from -100000 to 100000"},
        {"HugeSize", R"({"roots": [{"name": "a", "size": [100, 1e9]}]})", "node 'a': 'size' must be two numbers"},
        {"NegativeSize", R"({"roots": [{"name": "a", "size": [-5, 10]}]})", "node 'a': 'size' must be two numbers"},
        {"HugeScale", R"({"roots": [{"name": "a", "scale": [1e30, 1]}]})", "node 'a': 'scale' must be two numbers"},
        {"HugeRotation", R"({"roots": [{"name": "a", "rotation": -1e308}]})", "node 'a': 'rotation' must be from"},
        {"HugeOrder", R"({"roots": [{"name": "a", "canvas": {"order": 1e308}}]})", "node 'a': 'order' must be from"},
        {"HugeFontSize", R"({"roots": [{"name": "a", "text": {"text": "x", "size": 1e12}}]})",
         "node 'a': 'size' must be from 1 to 1000"},
        {"ColourAboveOne", R"({"roots": [{"name": "a", "image": {"color": [1, 1e308, 1]}}]})",
         "'color' must be three or four numbers from 0 to 1"},
        {"FillAmountAboveOne", R"({"roots": [{"name": "a", "image": {"fillAmount": 7}}]})",
         "node 'a': 'fillAmount' must be from 0 to 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture cap;
        Layout l = FromText(c.json);
        EXPECT_EQ(cap.Count(c.logged), 1) << (cap.lines.empty() ? "" : cap.lines.front());
        // One bad number gives one line: the refusal must not set off further messages about the
        // same node.
        EXPECT_EQ(cap.Count("Layout"), 1);
        EXPECT_FALSE(l.Usable());
        // The node is built although its field was refused. This is an ASSERT because the next
        // line reads that node.
        ASSERT_TRUE(l.Has("a"));
        // Matters most for HugePosition, where 1e308 passed on to a float coordinate would not be
        // finite.
        EXPECT_TRUE(std::isfinite(l.Find("a")->LocalPosition().x));
    }
}

// A screen declares what its code binds: a missing declared node makes the layout unusable, and
// binding a name that was not declared is said.
TEST_F(LayoutTest, DeclaredNodesAreCheckedAndUndeclaredBindingsSaid) {
    // Names are declared as the code will ask for them, path included. The three blocks below
    // share this one declaration.
    const std::string_view binds[] = {"panel", "panel/btnOk"};
    const BoundNodes bound(binds);
    {
        LogCapture cap;
        Layout l = BuildLayoutFromText(Parent(), scene, R"({"roots": [{"name": "panel", "children": [{"name": "btnOk"}]}]})",
                                       "Layout/test.json", &bound);
        EXPECT_TRUE(l.Usable()) << l.Fault();
        EXPECT_EQ(cap.Count("Layout"), 0);
        // Asked for exactly as declared, so nothing is logged.
        l.Find("panel/btnOk");
        EXPECT_EQ(cap.Count("Layout"), 0);
        // Leads to the same node as the lookup above, but the declaration is compared by spelling:
        // "btnOk" is not "panel/btnOk", and that is said.
        l.Find("btnOk");
        EXPECT_EQ(cap.Count("Layout/test.json: the code binds node 'btnOk', which its screen does not declare"), 1);
    }
    {
        LogCapture cap;
        Layout l = BuildLayoutFromText(Parent(), scene, R"({"roots": [{"name": "panel", "children": [{"name": "btnNo"}]}]})",
                                       "Layout/test.json", &bound);
        EXPECT_FALSE(l.Usable());
        EXPECT_EQ(cap.Count("Layout/test.json: no node 'panel/btnOk', which the screen's code binds"), 1);
        // The unexpected "btnNo" gets no line of its own. Only the absence of a declared node is
        // reported.
        EXPECT_EQ(cap.Count("Layout"), 1);
    }
    {
        // A missing picture is seen on screen, not a damaged file.
        LogCapture cap;
        Layout l = BuildLayoutFromText(Parent(), scene,
                                       R"({"roots": [{"name": "panel", "image": "UI/NoSuchPicture", "children": [{"name": "btnOk"}]}]})",
                                       "Layout/test.json", &bound);
        // Every declared node is there, so the code can bind, and the layout stays usable with its
        // problem logged.
        EXPECT_TRUE(l.Usable()) << l.Fault();
        EXPECT_EQ(cap.Count("missing picture"), 1);
    }
}

// A file with thousands of faults logs the first few and their count.
TEST_F(LayoutTest, ManyFaultsLogAFewLinesAndTheirCount) {
    std::string json = R"({"roots": [{"name": "a", "children": [)";
    // Each child has one fault, a "pos" made of strings, so the number of problems equals the
    // number of children. The comma goes before every child but the first.
    for (int i = 0; i < 1000; ++i) json += std::string(i ? "," : "") + R"({"name": "n)" + std::to_string(i) + R"(", "pos": ["1", "2"]})";
    json += "]}]}";
    LogCapture cap;
    Layout l = FromText(json);
    EXPECT_FALSE(l.Usable());
    // The list keeps every problem; only the log is shortened.
    EXPECT_EQ(l.Problems().size(), 1000u);
    // Five problems in full and one closing line make 6, and 1000 - 5 = 995 is the count that line
    // gives.
    EXPECT_EQ(cap.Count("Layout"), 6);
    EXPECT_EQ(cap.Count("Layout/test: 995 more problems"), 1);
}

TEST_F(LayoutTest, AMissingPictureIsAVisiblePlaceholder) {
    LogCapture cap;
    Layout l = FromText(R"({"roots": [{"name": "a", "size": [10, 10], "image": "UI/NoSuchPicture"}]})");
    EXPECT_FLOAT_EQ(l.Find("a")->GetComponent<engine::Image>()->color.g, 0);  // magenta
    EXPECT_FLOAT_EQ(l.Find("a")->GetComponent<engine::Image>()->color.r, 1);
}

TEST_F(LayoutTest, AMissingNodeIsAStandInAndAMissingFileAPlaceholder) {
    LogCapture cap;
    // "x" stands below both "b" and "c". They are not siblings, so this is no duplicate, but the
    // bare name no longer picks one node.
    Layout l = FromText(R"({"roots": [{"name": "a"}, {"name": "b", "children": [{"name": "x"}]},
                                      {"name": "c", "children": [{"name": "x"}]}]})");
    ASSERT_EQ(l.Roots().size(), 3u);
    engine::Node* missing = l.Find("btnNope");
    ASSERT_NE(missing, nullptr);
    // A lookup that fails still gives a node, so callers need no null check, and it is inactive so
    // that nothing of it shows.
    EXPECT_FALSE(missing->ActiveInHierarchy());
    EXPECT_EQ(cap.Count("no node 'btnNope'"), 1);
    // A name used twice must be asked for by its path.
    EXPECT_FALSE(l.Has("x"));
    EXPECT_TRUE(l.Has("c/x"));
    EXPECT_NE(l.Find("b/x"), l.Find("c/x"));
    // Binding code gets the component it asks for, even from a stand-in.
    EXPECT_NE(l.Get<FKUIButton>("btnNope"), nullptr);

    // The name is given without its extension; the logged line shows the ".json" that was added.
    Layout none = BuildLayout(Parent(), "Layout/no_such_layout");
    EXPECT_EQ(cap.Count("Layout/no_such_layout.json: missing"), 1);
    ASSERT_NE(none.Root(), nullptr);
    EXPECT_EQ(none.Root()->Name(), "LayoutPlaceholder");
}

TEST_F(LayoutTest, EveryShippedLayoutBuildsWithoutAProblem) {
    // Reads the real asset folder, so a layout file added there is covered without a change to
    // this test.
    const auto dir = std::filesystem::path(engine::Resources().AssetDir()) / "Layout";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        // stem() drops ".json", since BuildLayout takes the name without it. All the layouts are
        // built in the same scene, each under a new canvas.
        Layout l = BuildLayout(Parent(), "Layout/" + entry.path().stem().string());
        EXPECT_TRUE(l.Problems().empty()) << l.Problems().front();
        ++count;
    }
    // Without a lower bound the test would pass on a folder with no layouts in it, as the loop
    // would check nothing.
    EXPECT_GE(count, 3);
}

}  // namespace
}  // namespace ui_test

// A popup's table of nodes: its names are what the layout is checked against, and the same
// entries bind the members, in table order, each name looked up once.
#include <array>
#include <vector>

#include "engine/canvas.h"
#include "engine/text_label.h"
#include "ui/fk_ui_button.h"
#include "ui/layout.h"
#include "ui/layout_nodes.h"
#include "ui/popup.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// A part an entry puts on a node, with members of its own.
class Row : public engine::ComponentBase<Row> {
public:
    // Filled through the popup's own `row` member by the "row/label" entry, so it can only be set
    // once `row` itself is.
    engine::WeakRef<engine::TextLabel> label;
    // The table names index 1 alone. Index 0 has to stay empty, which shows that an entry writes
    // the index it was given and not the next free place.
    std::array<engine::WeakRef<engine::Node>, 2> marks;
    bool WantsUpdate() const override { return false; }
};

// Holds one member for each way an entry can store its node. `lockGroup` is not declared here: it
// is inherited, and the Blocker entry fills it.
class TablePopup : public PopupBase<TablePopup> {
public:
    std::string_view PopupName() const override { return "TablePopup"; }
    bool WantsUpdate() const override { return false; }

    engine::WeakRef<FKUIButton> btnOk;
    engine::WeakRef<engine::Node> panel;
    std::array<engine::WeakRef<engine::TextLabel>, 2> stars;
    std::vector<engine::WeakRef<engine::Node>> slots;
    engine::WeakRef<Row> row;
    std::vector<std::string> order;  // the names the custom entry saw, in order

    static std::span<const NodeBind<TablePopup>> LayoutBinds() {
        using P = TablePopup;
        // Captures nothing, so it can be a constant and sit in the constexpr table. It copies the
        // name into a string that the popup owns.
        static constexpr auto note = [](P& p, const Layout&, std::string_view n) { p.order.emplace_back(n); };
        // Static, because the returned span only points at these entries and is read after this
        // function has returned. Order matters too: Adds puts the Row on its node and sets `row`,
        // and the two IntoPart entries below it reach through that member. "star2" stands before
        // "star1" on purpose, so that table order and array index disagree.
        static constexpr NodeBind<P> kNodes[] = {
            Blocker<P>("lockGroup"),
            Into<&P::panel>("panel"),
            Into<&P::btnOk>("panel/btnOk"),
            IntoAt<&P::stars, 1>("star2"),
            IntoAt<&P::stars, 0>("star1"),
            Into<&P::slots>("slot0"),
            Into<&P::slots>("slot1"),
            Adds<&P::row>("row"),
            IntoPart<&P::row, &Row::label>("row/label"),
            IntoPartAt<&P::row, &Row::marks, 1>("row/mark"),
            {"first", note},
            Checked<P>("later"),
            {"second", note}};
        return kNodes;
    }
};

// The node "row" carries no component here, so the Row found on it later can only come from the
// table's Adds entry.
constexpr const char* kLayout = R"({"roots": [{"name": "root", "children": [
    {"name": "lockGroup", "blocker": true, "active": false},
    {"name": "panel", "children": [{"name": "btnOk", "button": {}}]},
    {"name": "star1", "text": {"text": "1"}}, {"name": "star2", "text": {"text": "2"}},
    {"name": "slot0"}, {"name": "slot1"},
    {"name": "row", "children": [{"name": "label", "text": {"text": "row"}}, {"name": "mark"}]},
    {"name": "first"}, {"name": "later"}, {"name": "second"}]}]})";

class LayoutNodesTest : public UiTest {
protected:
    // What PopupHost::Add does with a popup's table, over a layout given as text.
    TablePopup* Build(std::string_view text, bool* usable = nullptr) {
        engine::Node* canvas = scene->CreateRoot("Canvas");
        canvas->AddComponent<engine::Canvas>();
        const auto table = TablePopup::LayoutBinds();
        const std::vector<std::string_view> names = NamesOf(table);
        // Declared before the layout that gets its address, and therefore destroyed after it.
        const BoundNodes bound(names);
        Layout l = BuildLayoutFromText(canvas, scene, text, "Layout/table_popup", &bound);
        // Added even when the layout is unusable, so that a test can look at the members that were
        // left unbound.
        auto* popup = l.Root()->AddComponent<TablePopup>();
        if (usable) *usable = l.Usable();
        if (l.Usable()) BindNodes(*popup, l, table);
        return popup;
    }
};

TEST_F(LayoutNodesTest, EveryKindOfEntryBindsItsNodeOnce) {
    LogCapture cap;
    bool usable = false;
    TablePopup* p = Build(kLayout, &usable);
    ASSERT_TRUE(usable);
    EXPECT_EQ(cap.Count("Layout"), 0) << "a table entry looked up a name the table did not declare";

    EXPECT_EQ(p->lockGroup->Name(), "lockGroup");
    EXPECT_EQ(p->panel->Name(), "panel");
    ASSERT_TRUE(p->btnOk);
    EXPECT_EQ(p->btnOk->GetNode()->Name(), "btnOk");
    ASSERT_TRUE(p->stars[0] && p->stars[1]);
    EXPECT_EQ(p->stars[0]->Text(), "1");
    EXPECT_EQ(p->stars[1]->Text(), "2");
    // Two entries name the same vector member: each appends, so the elements follow table order.
    ASSERT_EQ(p->slots.size(), 2u);
    EXPECT_EQ(p->slots[0]->Name(), "slot0");
    EXPECT_EQ(p->slots[1]->Name(), "slot1");
    ASSERT_TRUE(p->row);
    EXPECT_EQ(p->row->GetNode()->Name(), "row");
    ASSERT_TRUE(p->row->label);
    EXPECT_EQ(p->row->label->Text(), "row");
    EXPECT_FALSE(p->row->marks[0]);
    ASSERT_TRUE(p->row->marks[1]);
    EXPECT_EQ(p->row->marks[1]->Name(), "mark");
    // The "later" entry lies between these two but is only checked, so it leaves no trace here.
    EXPECT_EQ(p->order, (std::vector<std::string>{"first", "second"})) << "entries run in table order";
}

TEST_F(LayoutNodesTest, ALayoutLackingAnyNameOfTheTableIsUnusableAndSaysWhich) {
    // A node only checked is required like the others.
    const struct {
        const char* name;
        const char* missing;
    } cases[] = {{"a bound member", "slot1"}, {"a part's member", "row/label"}, {"a checked name", "later"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = kLayout;
        // Layout text holds plain names, not paths: "row/label" is cut to "label". For "slot1"
        // rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
        const std::string leaf = std::string(c.missing).substr(std::string(c.missing).rfind('/') + 1);
        const std::string from = "\"name\": \"" + leaf + "\"";
        ASSERT_NE(text.find(from), std::string::npos);
        text.replace(text.find(from), from.size(), "\"name\": \"renamed\"");
        LogCapture cap;
        // Starts as true, so the false expected below must have been written by Build.
        bool usable = true;
        TablePopup* p = Build(text, &usable);
        EXPECT_FALSE(usable);
        // The message gives the name as the table spells it, "row/label" with its path, though
        // only the leaf was renamed.
        EXPECT_EQ(cap.Count(std::string("Layout/table_popup: no node '") + c.missing + "', which the screen's code binds"),
                  1);
        // The node "panel" is present in all three cases. An empty member therefore means that
        // binding was skipped as a whole, not that one lookup failed.
        EXPECT_FALSE(p->panel) << "an unusable layout is not bound";
    }
}

}  // namespace
}  // namespace ui_test

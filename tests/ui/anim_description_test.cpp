// Animation descriptions: every shipped file under assets/Anim/ loads as what it claims to be,
// malformed ones are refused with a line naming the fault, and a refused or missing file
// leaves the control an instant description whose events still come.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/resources.h"
#include "ui/ui_animation.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

namespace fs = std::filesystem;

// Checks animation descriptions at two levels. ParseUIAnimation turns JSON text into a description
// or an error that names the faulty setting, and UIAnimationData::Load reads a file through the
// resources, checks its kind and falls back to an instant description when it cannot use the file.
// Loaded descriptions are held in a cache shared by the whole process, so tests that load files
// clear it first. LogCapture shows what a load reported, and each one covers a single load.
std::string ReadFile(const fs::path& p) {
    // A file that cannot be opened gives an empty string here and no error of its own.
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

TEST(AnimDescription, EveryShippedDescriptionLoads) {
    const fs::path dir = fs::path(TILETRIO_SOURCE_DIR) / "assets" / "Anim";
    ASSERT_TRUE(fs::is_directory(dir));
    // With an empty cache the loads below really read the files, and so would log any fault.
    ClearUIAnimationCache();
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++count;
        // Each file is parsed directly first, since that gives the error text to print, and then
        // loaded again by name the way a control does it.
        UIAnimationParseResult parsed = ParseUIAnimation(ReadFile(entry.path()));
        ASSERT_TRUE(parsed.animation) << parsed.error;
        const UIAnimation& a = *parsed.animation;
        EXPECT_TRUE(a.IsEnabled());
        EXPECT_GT(a.TotalDuration(), 0.f);
        EXPECT_LE(a.TotalDuration(), 1.f);  // the game's presses and popups are short

        LogCapture log;
        // Load takes the path without its extension. The kind comes from the file just parsed, so
        // a mismatch of kinds cannot be the reason for a fallback.
        UIAnimationData data = UIAnimationData::Load("Anim/" + entry.path().stem().string(), a.kind);
        EXPECT_FALSE(data.IsFallback());
        ASSERT_TRUE(data.IsSet());
        EXPECT_EQ(data.Get()->TotalDuration(), a.TotalDuration());
        EXPECT_TRUE(log.lines.empty());
    }
    // An empty folder would pass the loop without checking anything.
    EXPECT_GE(count, 6);
}

TEST(AnimDescription, DelayAndDurationComeFromTheEnabledPartsOnly) {
    // The enabled parts run from 0.2 to 0.5, 0.1 to 0.2 and 0.3 to 0.3 s, so the earliest start is
    // 0.1 and the latest end 0.5. If the disabled rotation counted, the results would be 0 and 5.
    UIAnimationParseResult r = ParseUIAnimation(R"({
        "kind": "show",
        "move":   {"enabled": true,  "startDelay": 0.2, "duration": 0.3, "ease": "OutBack", "from": "left"},
        "scale":  {"enabled": true,  "startDelay": 0.1, "duration": 0.1, "from": 0.5},
        "rotate": {"enabled": false, "startDelay": 0.0, "duration": 5.0},
        "fade":   {"enabled": true,  "startDelay": 0.3, "duration": 0.0, "from": 0.25}
    })");
    ASSERT_TRUE(r.animation) << r.error;
    const UIAnimation& a = *r.animation;
    EXPECT_FLOAT_EQ(a.StartDelay(), 0.1f);
    EXPECT_FLOAT_EQ(a.TotalDuration(), 0.5f);
    EXPECT_EQ(a.move.direction, UIMoveDirection::Left);
    EXPECT_EQ(a.move.ease, engine::Ease::OutBack);
    // A single number for a scale applies to both axes.
    EXPECT_EQ(a.scale.vec, (engine::Vec2{0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(a.fade.amount, 0.25f);

    // A description made in code has no enabled part, so both times are 0 and not left over from
    // some starting value of a minimum.
    UIAnimation none;
    EXPECT_FALSE(none.IsEnabled());
    EXPECT_EQ(none.StartDelay(), 0.f);
    EXPECT_EQ(none.TotalDuration(), 0.f);
}

TEST(AnimDescription, PunchAndStateAmounts) {
    auto punch = ParseUIAnimation(R"({"kind": "punch",
        "rotate": {"duration": 0.4, "punch": 15, "vibrato": 6, "elasticity": 0.5},
        "scale": {"duration": 0.3, "punch": [0.1, 0.2]}})");
    ASSERT_TRUE(punch.animation) << punch.error;
    EXPECT_TRUE(punch.animation->rotate.enabled);  // a part given is on unless it says otherwise
    EXPECT_FLOAT_EQ(punch.animation->rotate.amount, 15.f);
    EXPECT_EQ(punch.animation->rotate.vibrato, 6);
    // A pair sets the axes separately, unlike the single number in the test above.
    EXPECT_EQ(punch.animation->scale.vec, (engine::Vec2{0.1f, 0.2f}));

    auto state = ParseUIAnimation(R"({"kind": "state", "move": {"duration": 0.2, "by": [0, 12]}, "fade": {"duration": 0.1}})");
    ASSERT_TRUE(state.animation) << state.error;
    EXPECT_EQ(state.animation->move.vec, (engine::Vec2{0, 12}));
    EXPECT_FLOAT_EQ(state.animation->fade.amount, 1.f);  // a state keeps full alpha unless told
}

TEST(AnimDescription, MalformedDescriptionsAreRefusedWithTheFault) {
    // The fault is a piece of the expected message, mostly the part and key, so a description
    // refused for some other reason fails the test.
    struct Case {
        const char* json;
        const char* fault;  // part of the error text
    };
    const Case cases[] = {
        {"{", "not valid JSON"},
        {"[1, 2]", "must be a JSON object"},
        {R"({"move": {"duration": 0.2}})", "kind is missing"},
        {R"({"kind": "spin"})", "kind must be one of"},
        {R"({"kind": "show", "move": {"duration": -1}})", "move.duration must be a number >= 0"},
        {R"({"kind": "show", "move": {"startDelay": "soon"}})", "move.startDelay must be a number >= 0"},
        {R"({"kind": "show", "scale": {"ease": "Wobbly"}})", "scale.ease must be the name of an easing curve"},
        {R"({"kind": "show", "scale": {"enabled": 1}})", "scale.enabled must be true or false"},
        {R"({"kind": "show", "scale": {"to": [0, 0]}})", "scale.to is not a setting of a show part"},
        {R"({"kind": "show", "move": {"from": "sideways"}})", "move.from must be [x, y] or one of"},
        {R"({"kind": "state", "move": {"by": "left"}})", "move.by must be [x, y]"},
        {R"({"kind": "hide", "fade": {"to": 2}})", "fade.to must be an alpha from 0 to 1"},
        {R"({"kind": "hide", "rotate": {"to": [1, 2]}})", "rotate.to must be a number"},
        {R"({"kind": "punch", "fade": {"punch": 1}})", "fade cannot be part of a punch"},
        {R"({"kind": "punch", "scale": {"vibrato": 2.5}})", "scale.vibrato must be a whole number"},
        {R"({"kind": "show", "bounce": {}})", "bounce is not a key of a description"},
        {R"({"kind": "show", "move": 3})", "move must be an object"},
        // Finite as a double, infinite as the float the time is kept in: the part would never end.
        {R"({"kind": "show", "move": {"duration": 0.451e308}})", "move.duration must be a number >= 0"},
        {R"({"kind": "show", "move": {"from": [1e39, 0]}})", "move.from must be [x, y]"},
        {R"({"kind": "show", "about": [[[[[[[[[[]]]]]]]]]]})", "nested deeper than 8 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        UIAnimationParseResult r = ParseUIAnimation(c.json);
        EXPECT_FALSE(r.animation);
        EXPECT_NE(r.error.find(c.fault), std::string::npos) << r.error;
    }
}

TEST(AnimDescription, RefusedFilesFallBackToAnInstantDescriptionOfTheAskedKind) {
    const fs::path dir = fs::temp_directory_path() / "tiletrio_anim_test";
    fs::create_directories(dir);
    {
        // Each stream is a temporary that closes at the end of its statement, so the text is on
        // disk before anything is loaded.
        std::ofstream(dir / "broken.json") << R"({"kind": "show", "move": {"duration": -2}})";
        std::ofstream(dir / "a_hide.json") << R"({"kind": "hide", "fade": {"duration": 0.2}})";
    }
    struct Case {
        std::string path;
        UIAnimationKind asked;
        const char* fault;
    };
    // The first file is malformed, the second is valid but of another kind, and the third was
    // never written. All three must end in the same kind of fallback and differ only in the logged
    // reason.
    const Case cases[] = {
        {(dir / "broken").string(), UIAnimationKind::Show, "move.duration must be a number >= 0"},
        {(dir / "a_hide").string(), UIAnimationKind::Show, "it is a hide description where a show one is needed"},
        // A file that cannot be read is said once, by the resources.
        {(dir / "nothing_here").string(), UIAnimationKind::Punch, "missing text"},
    };
    ClearUIAnimationCache();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        UIAnimationData d = UIAnimationData::Load(c.path, c.asked);
        EXPECT_TRUE(d.IsFallback());
        ASSERT_TRUE(d.IsSet());
        // The fallback takes the kind that was asked for and not the one in the file: a_hide asked
        // for as a show gives a show.
        EXPECT_EQ(d.Get()->kind, c.asked);
        EXPECT_TRUE(d.Get()->IsEnabled());  // so a view's events still come
        // Enabled but 0 s long: the control changes at once, yet still goes through its animation
        // and raises its events.
        EXPECT_EQ(d.Get()->TotalDuration(), 0.f);
        EXPECT_TRUE(log.Has(c.path)) << "the log line names the file";
        EXPECT_TRUE(log.Has(c.fault));
    }
    // The same file asked for as what it is loads fine.
    EXPECT_FALSE(UIAnimationData::Load((dir / "a_hide").string(), UIAnimationKind::Hide).IsFallback());
    // If an ASSERT above ends the test early the folder stays behind. The next run copes with
    // that, as creating an existing folder is no error and the streams overwrite their files.
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ui_test

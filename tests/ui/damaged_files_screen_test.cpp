// The damaged-files screen: a scene whose layout file is damaged is replaced by it before its
// first frame, and its message is drawn with the built-in pixel face when no font can be had.
#include <SDL.h>

#include "engine/resources.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "ui/damaged_files_screen.h"
#include "ui/layout.h"
#include "ui/pixel_text.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// A component that counts its starts: a damaged scene's parts must never start.
struct StartProbe : engine::ComponentBase<StartProbe> {
    static inline int starts = 0;
    void Start() override { ++starts; }
    bool WantsUpdate() const override { return false; }
};

class DamagedFilesScreenTest : public UiTest {};

TEST_F(DamagedFilesScreenTest, ASceneWithADamagedLayoutGivesWayBeforeItsFirstFrame) {
    struct Case {
        const char* name;
        const char* layout;
        bool damaged;
    };
    const Case cases[] = {
        {"Sound", "Layout/load_scene", false},
        {"Missing", "Layout/no_such_layout", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture cap;
        StartProbe::starts = 0;
        auto& scenes = engine::App::Get().Scenes();
        const std::string file = c.layout;
        scenes.Register("DamagedTest", damaged_files_screen::Checked([file](engine::Scene& s) {
            static constexpr std::string_view kBinds[] = {"imgProgress"};
            Layout layout = BuildLayout(s, file, kBinds);
            if (!layout.Usable()) return;
            layout.Find("imgProgress")->AddComponent<StartProbe>();
        }));
        scenes.LoadScene("DamagedTest");
        scenes.EndOfFrame();
        Step(2);
        engine::Scene* active = scenes.Active();
        ASSERT_NE(active, nullptr);
        engine::Node* message = active->Find(damaged_files_screen::kMessageNode);
        EXPECT_EQ(message != nullptr, c.damaged);
        EXPECT_EQ(StartProbe::starts, c.damaged ? 0 : 1);
        if (message) {
            auto* label = message->GetComponent<engine::TextLabel>();
            ASSERT_NE(label, nullptr);  // the game's font is there
            EXPECT_EQ(label->Text(), "The game's files are damaged: Layout/no_such_layout.json. Please reinstall.");
            EXPECT_EQ(cap.Count("Layout/no_such_layout.json: missing"), 1);
        }
        EXPECT_TRUE(TakeDamagedLayouts().empty());
    }
}

TEST(PixelText, WrapsAtSpacesCutsLongWordsAndDrawsKnownGlyphs) {
    using V = std::vector<std::string>;
    EXPECT_EQ(pixel_text::Wrap("The game's files are damaged", 10), (V{"The game's", "files are", "damaged"}));
    EXPECT_EQ(pixel_text::Wrap("Layout/free_item_popup.json", 10), (V{"Layout/fre", "e_item_pop", "up.json"}));
    EXPECT_EQ(pixel_text::Wrap("", 10), V{});

    auto picture = pixel_text::Render({"I", "IL"});
    ASSERT_NE(picture->Surface(), nullptr);
    EXPECT_EQ(picture->Width(), 2 * pixel_text::kCellWidth);
    EXPECT_EQ(picture->Height(), 2 * pixel_text::kCellHeight);
    SDL_Surface* s = picture->Surface();
    auto alpha = [s](int x, int y) {
        Uint8 r, g, b, a;
        SDL_GetRGBA(static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x], s->format, &r, &g, &b, &a);
        return a;
    };
    // The first line's "I" is centred: its stem is column 2 of a cell that starts 3 pixels in.
    EXPECT_EQ(alpha(3 + 2, 1 + 3), 255);
    EXPECT_EQ(alpha(3 + 0, 1 + 3), 0);
    // The "L" of the second line has a full bottom row.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(alpha(pixel_text::kCellWidth + x, pixel_text::kCellHeight + 1 + 6), 255);
}

}  // namespace
}  // namespace ui_test

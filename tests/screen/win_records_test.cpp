// A level's win is recorded by the game's flow when the board reports it, whatever shows it:
// the level's stars, the chest's share and the level reached, in one save, with or without the
// win popup.
#include "popups/win_popup2.h"
#include "screen/play_fixture.h"
#include "ui/popup_host.h"

namespace screen_test {
namespace {

class WinRecordsTest : public PlayFixture {};

TEST_F(WinRecordsTest, AWinIsRecordedWithOrWithoutTheWinPopup) {
    struct Case {
        const char* what;
        bool popupBuilt;
    };
    const Case cases[] = {{"the win popup shows it", true}, {"no win popup built", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Prefs().DeleteAll();
        Config::ResetMemory();
        engine::Prefs().SetInt(Config::CURR_LEVEL, 4);
        Config::SetChestCountStar(2);
        Config::LoadPlayerData();
        GamePlayManager& screen = OpenLevel(4);
        StepUntilPlaying();
        if (!c.popupBuilt) {
            PopupHost::Current()->Get<WinPopup2>()->GetNode()->Destroy();
            Step();
            ASSERT_EQ(PopupHost::Current()->Get<WinPopup2>(), nullptr);
        }
        const StarGroup* stars = screen.GetNode()->GetComponent<TopBar>()->starGroup;
        ASSERT_NE(stars, nullptr);
        const int won = stars->currStar;
        ASSERT_GT(won, 0);
        const int writes = engine::Prefs().WriteCount();
        screen.GetNode()->GetComponent<LevelFlow>()->SetGameWin();
        EXPECT_EQ(engine::Prefs().WriteCount(), writes + 1) << "the win's records in one save";
        EXPECT_EQ(Config::LevelStar(4), won);
        EXPECT_EQ(Config::GetChestCountStar(), 2 + won);
        EXPECT_EQ(engine::Prefs().GetInt(Config::CURR_LEVEL, 0), 5);
        if (c.popupBuilt) {
            EXPECT_TRUE(PopupHost::Current()->Get<WinPopup2>()->IsOnScreen());
        }
        // A second report of the same win records nothing again.
        screen.GetNode()->GetComponent<LevelFlow>()->SetGameWin();
        EXPECT_EQ(engine::Prefs().WriteCount(), writes + 1);
        engine::App::Get().Scenes().LoadScene("Empty");
        engine::App::Get().Scenes().EndOfFrame();
    }
}

}  // namespace
}  // namespace screen_test

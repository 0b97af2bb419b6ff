// The game screen around a real board: level choice and clamps, a missing or broken level,
// booster locks and counts, the idle hand, lessons, win and loss with their events, and the
// popup seams keeping the game playing while no popup is built.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "board/game_level_manager.h"
#include "popups/buy_item_popup.h"
#include "popups/free_item_popup.h"
#include "popups/reward_popup.h"
#include "popups/spin_popup.h"
#include "ui/popup_host.h"
#include "board/item_tile.h"
#include "board/item_tile_slot.h"
#include "engine/automation.h"
#include "engine/canvas.h"
#include "engine/pref_store.h"
#include "engine/renderer.h"
#include "engine/resources.h"
#include "engine/screen.h"
#include "engine/sorting_layers.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "popups/lose_popup2.h"
#include "popups/pause_popup2.h"
#include "popups/win_popup2.h"
#include "ui/popup_host.h"
#include "play_fixture.h"
#include "rules/level_asset.h"
#include "screen/booster_bar.h"
#include "screen/button_item_lock_manager.h"
#include "screen/level_loader.h"
#include "ui/notification_popup.h"
#include "support/game_screen_now.h"

namespace screen_test {
namespace {

// Adds two board probes to PlayFixture for the tests below. Both read test_support::BoardNow(), so
// what they report belongs to the level open at that moment and has to be asked again after
// another OpenLevel or after a move. A typical test opens a level, steps until play starts, acts
// on the screen's parts directly and then checks state, stored counts and logged events.
class GameScreen : public PlayFixture {
protected:
    // A tile on the board that a tap could take: uncovered and touchable.
    static ItemTile* FreeTile() {
        // With no board the list stays empty and the result is null, the same answer as for a
        // board where no tile can be taken. Callers therefore assert the pointer before they tap.
        // Among several free tiles the first in FloorTiles order is returned.
        std::vector<ItemTile*> tiles;
        if (test_support::BoardNow()) test_support::BoardNow()->FloorTiles(tiles);
        for (ItemTile* t : tiles)
            if (!t->IsUnderAnother() && t->IsTouchable()) return t;
        return nullptr;
    }
    // Counts the slots that hold a tile, not the slots themselves. A board must be open, since the
    // slots are read from it directly.
    static int TrayCount() {
        int n = 0;
        for (const ItemTileSlot* s : test_support::BoardNow()->TraySlots())
            if (s->itemTile) ++n;
        return n;
    }
};

// ---- level choice -----------------------------------------------------------------------

TEST_F(GameScreen, ChooseLevelByTheStartRules) {
    struct Case {
        const char* what;
        int stored;       // -999: nothing stored
        bool picked;
        int pickedLevel;
        int expected;
    };
    // A picked level wins over the stored one (37 stored, 12 picked gives 12), and both sources
    // are clamped to 1..1000: a stored -4 becomes 1, a picked 2000 becomes 1000.
    const Case cases[] = {
        {"first launch", -999, false, 0, 1},
        {"stored 0", 0, false, 0, 1},
        {"stored level", 37, false, 0, 37},
        {"past the last level", 1001, false, 0, 1000},
        {"far past", 5000, false, 0, 1000},
        {"damaged negative save", -4, false, 0, 1},
        {"picked from the list", 37, true, 12, 12},
        {"picked above the last", 37, true, 2000, 1000},
    };
    for (const Case& c : cases) {
        // Each case starts from empty prefs, otherwise the level stored by the case before would
        // still be there for a case that stores nothing. That is also why -999 skips the write
        // instead of storing a value.
        engine::Prefs().DeleteAll();
        if (c.stored != -999) engine::Prefs().SetInt(Config::CURR_LEVEL, c.stored);
        // Empty arguments stand for a screen opened without a choice from the list. When picked is
        // false, the pickedLevel of the case is not used.
        const engine::SceneArguments arguments =
            c.picked ? engine::SceneArguments(play_scene::Arguments{c.pickedLevel}) : engine::SceneArguments{};
        EXPECT_EQ(LevelFlow::ChooseLevel(false, 0, arguments), c.expected) << c.what;
    }
    // A test level is kept (and only clamped).
    EXPECT_EQ(LevelFlow::ChooseLevel(true, 7, play_scene::Arguments{12}), 7);
}

TEST_F(GameScreen, AStoredLevelPastTheLastLogsTheLevelItPlays) {
    engine::Prefs().SetInt(Config::CURR_LEVEL, 5000);
    // Clears what was logged earlier, so that the count of one below covers just this call.
    lines.clear();
    EXPECT_EQ(LevelFlow::ChooseLevel(false, 0, {}), 1000);
    ASSERT_EQ(ErrorsAbout(Config::CURR_LEVEL), 1);
    // Only the messages about CURR_LEVEL are looked at, because other config errors may be in the
    // list. The count asserted above keeps this loop from passing merely because nothing was
    // logged. The message has to name the clamped level, 1000, and not the stored 5000.
    for (const std::string& e : ConfigErrors()) {
        if (e.find("CURR_LEVEL") != std::string::npos) {
            EXPECT_NE(e.find("level 1000 plays"), std::string::npos) << e;
        }
    }
}

TEST_F(GameScreen, FirstLaunchPlaysLevelOneAndLogsTheLevelReached) {
    // OpenPlay goes by the stored progress, where OpenLevel names the level to play. With nothing
    // stored, that gives level 1.
    GamePlayManager& gpm = OpenPlay();
    EXPECT_EQ(gpm.Play().level, 1);
    EXPECT_EQ(gpm.Top().txtLevel->Text(), "Level: 1");
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::START);
    EXPECT_EQ(CountEvents("Level_Game"), 1);
    EXPECT_EQ(EventValue("Level_Game", "UserLevel"), "1");
    ASSERT_NE(test_support::BoardNow(), nullptr);
    // The lock group covers the time between opening and play: active in START, inactive once the
    // state has reached PLAYING. The spin lesson test further down waits on this same flag,
    // because there PLAYING is over too quickly to be seen.
    EXPECT_TRUE(gpm.Flow().lockGroup->ActiveSelf());
    StepUntilPlaying();
    EXPECT_FALSE(gpm.Flow().lockGroup->ActiveSelf());
}

TEST_F(GameScreen, LevelGameReportsTheLevelReachedNotTheLevelPlayed) {
    // The two levels differ on purpose: with 9 reached and 6 played, an event that reported the
    // wrong one would say 6. The pref is written directly, so the player data is loaded again
    // before the screen opens.
    engine::Prefs().SetInt(Config::CURR_LEVEL, 9);
    Config::LoadPlayerData();
    OpenLevel(6);
    EXPECT_EQ(test_support::ScreenNow()->Play().level, 6);
    EXPECT_EQ(EventValue("Level_Game", "UserLevel"), "9");
}

class MissingLevels : public GameScreen {
protected:
    // Builds a small asset folder inside the fixture's own directory and points the resources at
    // it, which leaves the shipped assets untouched. The base SetUp runs first because dir comes
    // from it, and the old asset path is saved before it is replaced.
    void SetUp() override {
        GameScreen::SetUp();
        original = engine::Resources().AssetDir();
        assets = dir / "assets";
        std::filesystem::create_directories(assets / "NewLevel");
        // Level 1 missing, level 2 broken (a place count of 2), level 3 as shipped.
        {
            // The file exists but its text is not JSON, so this level fails while being read and
            // not while being looked up, unlike level 1. The inner block closes the stream, which
            // puts the text on disk before a loader opens the file.
            std::ofstream bad(assets / "NewLevel" / "Level2.tmj");
            bad << "{ not a map";
        }
        // Both copies read from the saved original path. Without copy options, the directory copy
        // takes the files directly inside Layout and does not descend into subfolders.
        std::filesystem::copy_file(LevelFilePath(original, 3), assets / "NewLevel" / "Level3.tmj");
        std::filesystem::copy(std::filesystem::path(original) / "Layout", assets / "Layout");
        engine::Resources().SetAssetDir(assets.string());
    }
    void TearDown() override {
        // The asset path is shared by the whole process. If it stayed changed, the tests that
        // follow would look for their levels in this fixture's folder.
        engine::Resources().SetAssetDir(original);
        GameScreen::TearDown();
    }
    std::string original;
    std::filesystem::path assets;
};

TEST_F(MissingLevels, AMissingOrBrokenLevelPlaysTheNextOneAndKeepsProgress) {
    // The search goes upward from the level asked for: 1 has no file, 2 cannot be read, 3 loads.
    // The result is valid and still carries an error text, so a filled error does not mean that
    // there is nothing to play.
    const PlayableLevel p = LoadPlayableLevel(1);
    ASSERT_TRUE(p.IsValid());
    EXPECT_EQ(p.level, 3);
    EXPECT_NE(p.error.find("Level 1"), std::string::npos) << p.error;
    engine::Prefs().SetInt(Config::CURR_LEVEL, 1);
    Config::LoadPlayerData();
    GamePlayManager& gpm = OpenPlay();
    EXPECT_EQ(gpm.Play().level, 3);
    EXPECT_EQ(gpm.Top().txtLevel->Text(), "Level: 3");
    // The level shown and the level stored part ways here: the screen plays 3 while the stored
    // level remains 1. If the substitute were saved, the player would lose the skipped levels for
    // good, even after their files came back.
    EXPECT_EQ(engine::Prefs().GetInt(Config::CURR_LEVEL, 0), 1);
    EXPECT_NE(test_support::BoardNow(), nullptr);
}

// Works on a loaded asset alone and opens no screen. A valid level has a number of places
// divisible by 3, so taking away a single one leaves a remainder of 2, as 30 places would become
// 29, and the check must refuse it.
TEST(LevelPlayable, APlaceCountOffTriplesIsRefused) {
    LevelLoadResult r = LoadLevelAssetFromFile(LevelFilePath(TILETRIO_SOURCE_DIR "/assets", 5));
    ASSERT_TRUE(r.IsValid()) << r.error;
    EXPECT_EQ(CheckPlayable(*r.asset), "");
    // A reference and not a copy: the edit below has to reach the asset that CheckPlayable reads.
    FloorGrid& g = r.asset->floors[0].grid;
    // The upper bounds are exclusive. The test ends at the first tile it removes, since removing
    // two more would make the count divisible by 3 again.
    for (int y = g.yMin; y < g.yMax; ++y)
        for (int x = g.xMin; x < g.xMax; ++x)
            if (g.HasTile(x, y)) {
                g.SetTile(x, y, false);
                EXPECT_NE(CheckPlayable(*r.asset).find("not a multiple of 3"), std::string::npos);
                return;
            }
}

// ---- booster bar --------------------------------------------------------------------------

TEST_F(GameScreen, BoostersUnlockByLevel) {
    // Levels 3 and 4 would otherwise start their booster lessons, and this test is about the locks
    // alone.
    Config::SetTut_3_Finished();
    Config::SetTut_4_Finished();
    struct Case {
        int level;
        bool undo, suggest, shuffle;  // unlocked
    };
    // One booster opens per level: Undo at 2, Hint at 3, Shuffle at 4. Levels 1 and 9 are the
    // ends, with nothing open yet and with everything still open later on.
    const Case cases[] = {{1, false, false, false}, {2, true, false, false}, {3, true, true, false},
                          {4, true, true, true},    {9, true, true, true}};
    for (const Case& c : cases) {
        GamePlayManager& gpm = OpenLevel(c.level);
        StepUntilPlaying();
        EXPECT_EQ(gpm.Boosters().btnUndo->Interactable(), c.undo) << c.level;
        EXPECT_EQ(gpm.Boosters().btnSuggest->Interactable(), c.suggest) << c.level;
        EXPECT_EQ(gpm.Boosters().btnShuffle->Interactable(), c.shuffle) << c.level;
        // The lock picture and the button state are checked apart, because they have to agree: a
        // button that can be used shows no lock, and one that cannot shows it.
        EXPECT_EQ(gpm.Boosters().lockUndo->IsShowingLock(), !c.undo) << c.level;
        EXPECT_EQ(gpm.Boosters().lockSuggest->IsShowingLock(), !c.suggest) << c.level;
        EXPECT_EQ(gpm.Boosters().lockShuffle->IsShowingLock(), !c.shuffle) << c.level;
    }
}

// A locked booster does nothing, but a tap on it shakes it, and it comes back upright.
TEST_F(GameScreen, ATapOnALockedBoosterShakesTheLock) {
    // Level 2 gives both kinds at once: Undo is already unlocked, while Shuffle is still locked.
    GamePlayManager& gpm = OpenLevel(2);
    StepUntilPlaying();
    ASSERT_TRUE(gpm.Boosters().lockShuffle->IsShowingLock());
    engine::Node* lock = gpm.Boosters().lockShuffle->GetNode();
    const int before = Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE);
    gpm.Boosters().lockShuffle->OnPointerClick({});
    Step(3);
    // Three frames in, the shake must have turned the lock visibly to either side, hence the
    // absolute value. The later check runs 0.05 s after the shake's full length, when the rotation
    // has to be back at zero.
    EXPECT_GT(std::fabs(lock->LocalRotation()), 0.5f);
    StepSeconds(ButtonItemLockManager::LOCK_SHAKE_SECONDS + 0.05f);
    EXPECT_NEAR(lock->LocalRotation(), 0.0f, 1e-3f);
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE), before);
    // An unlocked booster's lock manager has nothing to shake.
    engine::Node* undoLock = gpm.Boosters().lockUndo->GetNode();
    gpm.Boosters().lockUndo->OnPointerClick({});
    Step(3);
    EXPECT_NEAR(undoLock->LocalRotation(), 0.0f, 1e-3f);
}

// A booster at zero whose popup is not there (or does not open) still answers: its add mark pops
// and a toast names what ran out; the count and the game state stay as they were.
TEST_F(GameScreen, ABoosterAtZeroWithoutAPopupSaysItRanOut) {
    GamePlayManager& gpm = OpenLevel(8);
    StepUntilPlaying();
    // A screen without the booster popups (their roots gone).
    PopupHost::Current()->Get<BuyItemPopup>()->GetNode()->Destroy();
    PopupHost::Current()->Get<FreeItemPopup>()->GetNode()->Destroy();
    Step();
    std::vector<std::string> toasts;
    // Texts raised while the level was opening are drained and thrown away, so that the last text
    // found after a touch comes from that touch.
    NotificationPopup::DrainRaisedTexts(toasts);
    toasts.clear();
    // Holds pointers to members, so one loop can drive three boosters: touch is the method to call
    // on the bar and add the field with the booster's add mark. The type is called SUGGEST in
    // code, while the player reads Hint.
    struct Case {
        ITEMHELP_TYPE type;
        void (BoosterBar::*touch)();
        engine::WeakRef<engine::Node> BoosterBar::*add;
        const char* toast;
    };
    const Case cases[] = {{ITEMHELP_TYPE::UNDO, &BoosterBar::TouchUndo, &BoosterBar::txtUndoAdd, "No Undo left!"},
                          {ITEMHELP_TYPE::SUGGEST, &BoosterBar::TouchSuggest, &BoosterBar::txtSuggestAdd, "No Hint left!"},
                          {ITEMHELP_TYPE::SHUFFLE, &BoosterBar::TouchShuffle, &BoosterBar::txtShuffleAdd, "No Shuffle left!"}};
    for (const Case& c : cases) {
        Config::SetCount_ItemHelp(c.type, 0);
        // The count was changed in the config and not through the bar, so the bar is told to
        // refresh before the touch. At zero it shows the add mark, whose scale is measured next.
        gpm.Boosters().SetUpdate_CountItem();
        (gpm.Boosters().*c.touch)();
        Step(4);
        engine::Node* add = (gpm.Boosters().*c.add).Get();
        ASSERT_NE(add, nullptr);
        // Measured four frames after the touch, while the pop is under way. Half a second later
        // the scale must be 1 again, otherwise repeated taps would leave the mark enlarged.
        EXPECT_GT(add->LocalScale().x, 1.01f) << c.toast;
        NotificationPopup::DrainRaisedTexts(toasts);
        ASSERT_FALSE(toasts.empty()) << c.toast;
        EXPECT_EQ(toasts.back(), c.toast);
        toasts.clear();
        StepSeconds(0.5f);
        EXPECT_NEAR(add->LocalScale().x, 1.0f, 1e-3f);
        EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::PLAYING);
        EXPECT_EQ(Config::GetCount_ItemHelp(c.type), 0);
    }
    // With its popups, the popup is the answer and no toast comes.
    GamePlayManager& full = OpenLevel(8);
    StepUntilPlaying();
    Config::SetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE, 0);
    NotificationPopup::DrainRaisedTexts(toasts);
    toasts.clear();
    full.Boosters().TouchShuffle();
    NotificationPopup::DrainRaisedTexts(toasts);
    EXPECT_TRUE(toasts.empty());
    EXPECT_FALSE(PopupHost::Current()->OnScreen().empty());
}

// The counts are set before the level opens and no frame is stepped afterwards, so this checks
// what the bar shows from the start. At zero the number label is hidden but still holds a plus
// sign, and the separate add mark is shown in its place.
TEST_F(GameScreen, CountsShowNumbersOrTheAddMark) {
    Config::SetCount_ItemHelp(ITEMHELP_TYPE::UNDO, 0);
    Config::SetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST, 0);
    Config::SetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE, 12);
    GamePlayManager& gpm = OpenLevel(8);
    EXPECT_TRUE(gpm.Boosters().txtUndoAdd->ActiveSelf());
    EXPECT_FALSE(gpm.Boosters().txtUndoCount->GetNode()->ActiveSelf());
    EXPECT_EQ(gpm.Boosters().txtUndoCount->Text(), "+");
    EXPECT_TRUE(gpm.Boosters().txtSuggestAdd->ActiveSelf());
    EXPECT_FALSE(gpm.Boosters().txtShuffleAdd->ActiveSelf());
    EXPECT_TRUE(gpm.Boosters().txtShuffleCount->GetNode()->ActiveSelf());
    EXPECT_EQ(gpm.Boosters().txtShuffleCount->Text(), "12");
}

TEST_F(GameScreen, UndoWithNothingToUndoSpendsNothing) {
    GamePlayManager& gpm = OpenLevel(8);
    StepUntilPlaying();
    // Two are in stock, so the touch is not turned away for lack of a booster. It has no effect
    // because no tile has been taken yet, and then neither the count nor the event log may change.
    Config::SetCount_ItemHelp(ITEMHELP_TYPE::UNDO, 2);
    gpm.Boosters().TouchUndo();
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO), 2);
    EXPECT_EQ(CountEvents("LogUsePowerUp"), 0);
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::PLAYING);
}

TEST_F(GameScreen, ShuffleSpendsOneAndLogsItsUse) {
    GamePlayManager& gpm = OpenLevel(8);
    StepUntilPlaying();
    // Read after the level has opened, so the check holds whatever number of shuffles the player
    // starts with.
    const int before = Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE);
    gpm.Boosters().TouchShuffle();
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE), before - 1);
    EXPECT_EQ(EventValue("LogUsePowerUp", "type"), "Shuffle");
    // Event values are compared as text, which is why the level is "8" in quotes.
    EXPECT_EQ(EventValue("LogUsePowerUp", "level"), "8");
}

TEST_F(GameScreen, HintHidesItsButtonForHalfASecond) {
    GamePlayManager& gpm = OpenLevel(8);
    StepUntilPlaying();
    gpm.Boosters().TouchSuggest();
    EXPECT_FALSE(gpm.Boosters().btnSuggest->GetNode()->ActiveSelf());
    EXPECT_EQ(EventValue("LogUsePowerUp", "type"), "Hint");
    // At 60 frames a second, half a second is 30 frames. The button is still hidden after 29 and
    // back after 31; the one frame of slack on each side keeps rounding in the clock from deciding
    // the result.
    Step(29);
    EXPECT_FALSE(gpm.Boosters().btnSuggest->GetNode()->ActiveSelf());
    Step(2);
    EXPECT_TRUE(gpm.Boosters().btnSuggest->GetNode()->ActiveSelf());
}

TEST_F(GameScreen, ABoosterAtZeroOpensTheFreeOrTheBuyPopup) {
    GamePlayManager& gpm = OpenLevel(8);
    StepUntilPlaying();
    Config::SetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE, 0);
    PopupHost* host = PopupHost::Current();
    ASSERT_NE(host, nullptr);
    // 99 coins fetch it for free, 100 buy it.
    Config::SetCoin(99);
    // The price decides which popup opens: with 99 coins the player is one short and gets the free
    // offer, with 100 the purchase is offered.
    gpm.Boosters().TouchShuffle();
    EXPECT_TRUE(host->IsOnScreen("FreeItemPopup"));
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::SHOP);
    host->Get<FreeItemPopup>()->TouchClose();
    // The popup takes some frames to leave the screen, and the state returns to PLAYING only by
    // then. Until that has happened, a second touch on the booster would not count as a touch
    // during play.
    Step(40);
    EXPECT_FALSE(host->IsOnScreen("FreeItemPopup"));
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::PLAYING);
    Config::SetCoin(100);
    gpm.Boosters().TouchShuffle();
    EXPECT_TRUE(host->IsOnScreen("BuyItemPopup"));
    // Opening the purchase gives nothing yet; the count stays at zero.
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE), 0);
}

// The tray lives in the world under a screen anchor: when the window changes shape (a desktop
// window resized, a phone's browser bar hiding, a page turned to landscape) it follows the anchor.
TEST_F(GameScreen, TheTrayFollowsItsAnchorWhenTheWindowChangesShape) {
    // The screen size is shared by the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    const int oldW = engine::screen::Width(), oldH = engine::screen::Height();
    engine::screen::SetSize(780, 1688);
    OpenLevel(2);
    StepUntilPlaying();
    // The anchor belongs to the screen layout and the tray to the world, so their own positions
    // cannot be compared. Both are converted to reference coordinates first, and the difference is
    // tray minus anchor. EXPECT is used because ASSERT cannot leave a function that returns a
    // value.
    auto gap = [] {
        engine::Node* anchor = engine::AutomationDriver::FindActive("slotBGTranform");
        engine::Node* tray = engine::AutomationDriver::FindActive("SlotRow");
        engine::Vec2 a, t;
        EXPECT_TRUE(anchor && tray && engine::Renderer::NodeToReference(*anchor, a) &&
                    engine::Renderer::NodeToReference(*tray, t));
        return t - a;
    };
    EXPECT_NEAR(gap().x, 0.f, 2.f);
    EXPECT_NEAR(gap().y, 0.f, 2.f);
    // The window goes from portrait to landscape, back to a taller portrait, and then to the
    // starting width of 780 with less height, which is the case of a browser bar taking up room.
    // The steps follow one another without reopening the level, so an error left by one shape
    // would show in the next.
    for (auto [w, h] : {std::pair{1280, 800}, std::pair{1080, 1920}, std::pair{780, 1500}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        engine::screen::SetSize(w, h);
        Step(2);
        EXPECT_NEAR(gap().x, 0.f, 2.f);
        EXPECT_NEAR(gap().y, 0.f, 2.f);
    }
    engine::screen::SetSize(oldW, oldH);
}

TEST_F(GameScreen, PauseOpensThePausePopupAndItsCloseResumes) {
    GamePlayManager& gpm = OpenLevel(8);
    StepUntilPlaying();
    // The popup is already there before it is opened, so the pointer can be fetched once and asked
    // about its state throughout the test.
    PausePopup2* pause = PopupHost::Current()->Get<PausePopup2>();
    ASSERT_NE(pause, nullptr);
    EXPECT_FALSE(pause->IsOnScreen());
    gpm.Top().TouchPause();
    EXPECT_TRUE(pause->IsOnScreen());
    EXPECT_EQ(pause->level, 8);
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::PAUSE);
    // Waits well beyond the opening of the popup, to show that the pause lasts as long as the
    // popup does and does not run out by itself.
    Step(80);
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::PAUSE) << "the pause popup is still on screen";
    pause->TouchClose();
    // Closing takes some frames, so the test waits for the popup to leave, up to 60 frames, before
    // it expects play to go on.
    ASSERT_GT(StepUntil([&] { return !pause->IsOnScreen(); }, 60), 0);
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::PLAYING);
}

// ---- idle hand -----------------------------------------------------------------------------

TEST_F(GameScreen, IdleHandComesAfterTenSecondsFromLevelFive) {
    Config::SetSpin_LastTime();  // no free spin: the level-5 spin lesson does not interfere
    struct Case {
        int suggest, shuffle;
        const char* target;
    };
    // The hand points at Hint while there are hints left, and at Shuffle only when hints are at 0
    // and shuffles are not. With both at 0 it goes back to Hint.
    const Case cases[] = {{4, 4, "btnSuggest"}, {0, 4, "btnShuffle"}, {0, 0, "btnSuggest"}};
    for (const Case& c : cases) {
        Config::SetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST, c.suggest);
        Config::SetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE, c.shuffle);
        GamePlayManager& gpm = OpenLevel(5);
        StepUntilPlaying();
        // Ten seconds are 600 frames. After 599 there must be no hand, after 601 there must be
        // one.
        Step(599);
        EXPECT_FALSE(gpm.Tutorials().handGuild) << c.target;
        Step(2);
        ASSERT_TRUE(gpm.Tutorials().handGuild) << c.target;
        // Repeats the rule of the table: with 0 hints and 4 shuffles both conditions fail and the
        // Shuffle button is taken, while 0 and 0 meets the second one and gives Hint. The name
        // check that follows ties the result to the table.
        engine::Node* target = c.suggest > 0 || c.shuffle <= 0 ? gpm.Boosters().btnSuggest->GetNode() : gpm.Boosters().btnShuffle->GetNode();
        EXPECT_EQ(target->Name(), c.target);
        EXPECT_NEAR(gpm.Tutorials().handGuild->WorldPosition().x, target->WorldPosition().x, 1e-3f);
        EXPECT_NEAR(gpm.Tutorials().handGuild->WorldPosition().y, target->WorldPosition().y, 1e-3f);
        // A script finds the hand by its field's name.
        EXPECT_EQ(gpm.GetNode()->GetScene()->Find("handGuild"), gpm.Tutorials().handGuild.Get()) << c.target;
        // A tap anywhere that counts removes it and starts the count again.
        gpm.Tutorials().HideTut_HandGuide();
        Step(1);
        EXPECT_FALSE(gpm.Tutorials().handGuild);
        // Together with the frame before, this is 591 frames since the hand was hidden, still
        // short of 600. A count that had not been started again would have brought the hand back
        // by now.
        Step(590);
        EXPECT_FALSE(gpm.Tutorials().handGuild);
    }
}

TEST_F(GameScreen, NoIdleHandBelowLevelFive) {
    // The Shuffle lesson of level 4 has a hand of its own, which would be mistaken for the idle
    // hand.
    Config::SetTut_4_Finished();
    GamePlayManager& gpm = OpenLevel(4);
    StepUntilPlaying();
    // 25 seconds, two and a half times the idle wait, so the hand is not simply late.
    Step(60 * 25);
    EXPECT_FALSE(gpm.Tutorials().handGuild);
}

TEST_F(GameScreen, IdleHandStaysAwayWhileASpinPopupIsOnScreen) {
    Config::SetSpin_LastTime();
    GamePlayManager& gpm = OpenLevel(6);
    // Replaces the screen's own way of asking about popups: SpinPopup is reported as on screen
    // although none has been opened.
    gpm.popups.isOnScreen = [](std::string_view name) { return name == "SpinPopup"; };
    StepUntilPlaying();
    Step(60 * 25);
    EXPECT_FALSE(gpm.Tutorials().handGuild);
    // The flag shows that the idle time did run out. Without this check, the missing hand could
    // also mean that the count had never reached its end.
    EXPECT_TRUE(gpm.Boosters().isShowAutoSuggest_Shuffle);
}

TEST_F(GameScreen, IdleHandSeesAPopupOnScreenByItsRootWithoutAHook) {
    Config::SetSpin_LastTime();
    struct Case {
        const char* popup;
        bool active;
        bool hand;
    };
    // With no hook set, a root node with the popup's name is enough, provided that it is active:
    // the same ShopPopup2 root holds the hand back when active and lets it come when hidden.
    // PausePopup2 is not among the names that hold it back, so the hand comes even with that root
    // active.
    const Case cases[] = {{"SpinPopup", true, false},   {"FreeItemPopup", true, false},
                          {"ShopPopup2", true, false},  {"ShopPopup2", false, true},
                          {"PausePopup2", true, true}};
    for (const Case& c : cases) {
        GamePlayManager& gpm = OpenLevel(6);
        engine::Node* popup = gpm.GetNode()->GetScene()->CreateRoot(c.popup);
        popup->SetActive(c.active);
        StepUntilPlaying();
        Step(601);
        // The idle time has run out in each case, so only the popup explains whether there is a
        // hand.
        EXPECT_TRUE(gpm.Boosters().isShowAutoSuggest_Shuffle) << c.popup;
        EXPECT_EQ(bool(gpm.Tutorials().handGuild), c.hand) << c.popup << (c.active ? " on screen" : " hidden");
    }
}

// ---- lessons --------------------------------------------------------------------------------

TEST_F(GameScreen, HintLessonOnLevelThree) {
    GamePlayManager& gpm = OpenLevel(3);
    StepUntilPlaying();
    EXPECT_TRUE(test_support::PlayNow().isShowTut3);
    EXPECT_TRUE(gpm.Tutorials().tut3Obj->ActiveSelf());
    ASSERT_TRUE(gpm.Tutorials().handGuild);
    engine::Node* button = gpm.Boosters().btnSuggest->GetNode();
    // For the length of the lesson the button is moved to the end of its parent's children. Its
    // usual index is 2, and it has to return there when the lesson ends.
    EXPECT_EQ(button->SiblingIndex(), int(button->Parent()->ChildCount()) - 1);
    // The score does not drain during the lesson, and no tile can be taken.
    Step(60 * 20);
    // Twenty seconds of waiting cost nothing: the score is still the full 100, so a player who
    // reads slowly does not lose stars.
    EXPECT_FLOAT_EQ(gpm.Top().starGroup->score, 100.0f);
    ItemTile* tile = FreeTile();
    ASSERT_NE(tile, nullptr);
    // FreeTile found this tile uncovered and touchable, so the lesson alone is the reason why the
    // tap is refused.
    tile->TakeOnTap();
    EXPECT_EQ(TrayCount(), 0);
    const int hints = Config::GetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST);
    gpm.Boosters().TouchSuggest();
    // The lesson ends with the touch itself and is checked before another frame runs. The spent
    // hint is checked two seconds later, when the booster has done its work.
    EXPECT_FALSE(test_support::PlayNow().isShowTut3);
    EXPECT_FALSE(gpm.Tutorials().tut3Obj->ActiveSelf());
    EXPECT_FALSE(gpm.Tutorials().handGuild);
    EXPECT_TRUE(Config::GetTut_3_Finished());
    EXPECT_EQ(button->SiblingIndex(), 2);
    Step(120);
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST), hints - 1);
}

// A lesson whose booster is at 0 (spent on earlier levels, lesson not done) gives the one it
// teaches: otherwise tiles refuse taps, the booster opens nothing and play waits forever.
TEST_F(GameScreen, ABoosterLessonWithNoneLeftGivesTheOneItTeaches) {
    // finished is a function pointer to the matching getter, and tutKey the pref that marks the
    // same lesson as not done.
    struct Case {
        int level;
        ITEMHELP_TYPE type;
        std::string_view tutKey;
        bool (*finished)();
    };
    const Case cases[] = {
        {2, ITEMHELP_TYPE::UNDO, Config::TUT_2, &Config::GetTut_2_Finished},
        {3, ITEMHELP_TYPE::SUGGEST, Config::TUT_3, &Config::GetTut_3_Finished},
        {4, ITEMHELP_TYPE::SHUFFLE, Config::TUT_4, &Config::GetTut_4_Finished},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        engine::Prefs().DeleteAll();
        // Stored explicitly as not done, because with nothing stored the Undo lesson counts as
        // finished and would not start on level 2. The prefs were emptied just before, so the
        // previous case leaves nothing behind.
        engine::Prefs().SetInt(c.tutKey, 0);
        Config::SetCount_ItemHelp(c.type, 0);
        GamePlayManager& gpm = OpenLevel(c.level);
        StepUntilPlaying();
        if (c.type == ITEMHELP_TYPE::UNDO) {  // the Undo lesson starts at the first take
            ItemTile* first = FreeTile();
            ASSERT_NE(first, nullptr);
            first->TakeOnTap();
            Step(30);
            EXPECT_TRUE(test_support::PlayNow().isShowTut2);
        }
        // The count was set to 0 above and is 1 now that the lesson runs. After the booster is
        // used it must be 0 again: the gift covers the lesson and leaves no extra booster.
        EXPECT_EQ(Config::GetCount_ItemHelp(c.type), 1);
        const int trayBefore = TrayCount();
        // Calls the booster directly, since during the lesson it is the only control that leads
        // onward.
        switch (c.type) {
            case ITEMHELP_TYPE::UNDO: gpm.Boosters().TouchUndo(); break;
            case ITEMHELP_TYPE::SUGGEST: gpm.Boosters().TouchSuggest(); break;
            case ITEMHELP_TYPE::SHUFFLE: gpm.Boosters().TouchShuffle(); break;
        }
        Step(120);
        EXPECT_TRUE(c.finished());
        // The three flags are checked together, so ending one lesson may not leave or start
        // another.
        EXPECT_FALSE(test_support::PlayNow().isShowTut2 || test_support::PlayNow().isShowTut3 || test_support::PlayNow().isShowTut4);
        EXPECT_EQ(Config::GetCount_ItemHelp(c.type), 0);
        // The board answers again.
        const int trayNow = TrayCount();
        ItemTile* tile = FreeTile();
        ASSERT_NE(tile, nullptr);
        tile->TakeOnTap();
        Step(60);
        // Compared with the tray as it was after the booster, since Undo has put a tile back by
        // then. The older count only appears in the failure message.
        EXPECT_GT(TrayCount(), trayNow) << "tray before the lesson's booster: " << trayBefore;
        EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::PLAYING);
    }
}

TEST_F(GameScreen, ShuffleLessonOnlyOnTheFirstVisit) {
    GamePlayManager& first = OpenLevel(4);
    StepUntilPlaying();
    EXPECT_TRUE(first.Tutorials().tut4Obj->ActiveSelf());
    // Using the booster is what completes the lesson. The prefs are not cleared between the two
    // openings, so the stored flag alone keeps the second visit free of the veil and the hand.
    first.Boosters().TouchShuffle();
    EXPECT_TRUE(Config::GetTut_4_Finished());
    GamePlayManager& second = OpenLevel(4);
    StepUntilPlaying();
    EXPECT_FALSE(second.Tutorials().tut4Obj->ActiveSelf());
    EXPECT_FALSE(second.Tutorials().handGuild);
}

TEST_F(GameScreen, LevelOneLessonShowsItsVeil) {
    GamePlayManager& gpm = OpenLevel(1);
    StepUntilPlaying();
    EXPECT_TRUE(gpm.Tutorials().tut1Obj->ActiveSelf());
    // Hiding the lesson also records it as done, so closing the veil and storing the flag happen
    // in one call.
    gpm.Tutorials().HideTut1();
    EXPECT_FALSE(gpm.Tutorials().tut1Obj->ActiveSelf());
    EXPECT_TRUE(Config::GetTut_1_Finished());
}

// The board enters under the top bar: the bar draws above every floor and every moving tile,
// and the level-1 veil (same layer, later order) still lies over it.
TEST_F(GameScreen, TheTopBarDrawsOverTheFloorsAndUnderTheLessonVeil) {
    GamePlayManager& gpm = OpenLevel(1);
    // The bar is looked up by name in the active scene, so renaming its node breaks this test even
    // when the drawing order is right.
    engine::Node* bar = engine::App::Get().Scenes().Active()->Find("TopBar");
    ASSERT_NE(bar, nullptr);
    const engine::Canvas* barLayer = bar->GetComponent<engine::Canvas>();
    ASSERT_NE(barLayer, nullptr);
    EXPECT_TRUE(barLayer->overrideSorting);
    // Layers are compared by index, where the larger one draws on top. The order within a layer
    // matters only when two layers are equal, which is why the veil below must share the bar's
    // layer and have the greater order.
    for (const char* under : {"Floor1", "Floor8", "Hover", "Move"})
        EXPECT_GT(barLayer->SortingLayer(), engine::SortingLayerIndex(under)) << under;
    const engine::Canvas* veil = gpm.Tutorials().tut1Obj->Parent()->GetComponent<engine::Canvas>();
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(veil->SortingLayer(), barLayer->SortingLayer());
    EXPECT_GT(veil->SortingOrder(), barLayer->SortingOrder());
    // Still hung from the top edge: the bar's centre 115 px below it.
    engine::Vec2 ref;
    ASSERT_TRUE(engine::Renderer::NodeToReference(*bar, ref));
    EXPECT_NEAR(ref.y, 115.0f, 1.0f);
}

// A level 1 map without its floor 1 has no room for the lesson's three tiles: the lesson is
// skipped with a log line instead of waiting on tiles that were never made.
class LessonTilesMissing : public GameScreen {
protected:
    // Writes a level 1 that keeps just the first tile layer of the shipped map. The asset path is
    // saved before the assertion: if that fails, SetUp stops early, but TearDown still runs and
    // needs a valid path to restore.
    void SetUp() override {
        GameScreen::SetUp();
        original = engine::Resources().AssetDir();
        assets = dir / "assets";
        std::filesystem::create_directories(assets / "NewLevel");
        LevelLoadResult shipped = LoadLevelAssetFromFile(LevelFilePath(original, 1));
        ASSERT_TRUE(shipped.IsValid()) << shipped.error;
        std::ifstream in(LevelFilePath(original, 1));
        nlohmann::json map = nlohmann::json::parse(in);
        nlohmann::json layers = nlohmann::json::array();
        // Takes the first tile layer in file order and drops what comes after it, layers of other
        // types included. Once one is stored, layers is no longer empty and the condition stays
        // false.
        for (const auto& l : map["layers"])
            if (l["type"] == "tilelayer" && layers.empty()) layers.push_back(l);
        map["layers"] = layers;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the level is loaded from it.
        std::ofstream(assets / "NewLevel" / "Level1.tmj") << map.dump();
        std::filesystem::copy(std::filesystem::path(original) / "Layout", assets / "Layout");
        engine::Resources().SetAssetDir(assets.string());
    }
    void TearDown() override {
        engine::Resources().SetAssetDir(original);
        GameScreen::TearDown();
    }
    std::string original;
    std::filesystem::path assets;
};

TEST_F(LessonTilesMissing, TheLessonIsSkippedAndTheBoardAnswers) {
    // Makes sure that the lesson is still due. Were it already stored as done, it would stay away
    // for that reason and the test would prove nothing about the map.
    ASSERT_FALSE(Config::GetTut_1_Finished());
    GamePlayManager& gpm = OpenLevel(1);
    StepUntilPlaying();
    EXPECT_EQ(gpm.Play().level, 1);
    // After being skipped, the lesson no longer counts as due for level 1. That matters because a
    // lesson still pending could go on holding the tiles back.
    EXPECT_FALSE(Config::CheckTutorial_1(1));
    EXPECT_FALSE(gpm.Tutorials().tut1Obj->ActiveSelf());
    bool logged = false;
    for (const auto& [tag, message] : lines)
        if (message.find("lesson is skipped") != std::string::npos) logged = true;
    EXPECT_TRUE(logged);
    ItemTile* tile = FreeTile();
    ASSERT_NE(tile, nullptr);
    tile->TakeOnTap();
    Step(60);
    // The tap has put one tile into the tray, so no leftover of the lesson blocks the board.
    EXPECT_EQ(TrayCount(), 1);
}

// ---- win and loss ------------------------------------------------------------------------------

TEST_F(GameScreen, WinRaisesTheStoredLevelOnce) {
    engine::Prefs().SetInt(Config::CURR_LEVEL, 7);
    Config::LoadPlayerData();
    GamePlayManager& gpm = OpenPlay();
    StepUntilPlaying();
    // Ends the level directly instead of clearing the board, which keeps the test apart from the
    // tile rules.
    gpm.Flow().SetGameWin();
    gpm.Flow().SetGameWin();  // a repeated report opens nothing more
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::WIN);
    EXPECT_EQ(CountEvents("LogLevelWin"), 1);
    EXPECT_EQ(EventValue("LogLevelWin", "level"), "7");
    WinPopup2* win = PopupHost::Current()->Get<WinPopup2>();
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->IsOnScreen());
    EXPECT_EQ(win->level, 7);
    // A win right after play starts is worth 3 stars. The chest total below must then be 3 as
    // well; 6 would mean that the repeated call was counted.
    EXPECT_EQ(win->countStar, 3);
    EXPECT_EQ(Config::GetChestCountStar(), 3);  // recorded once
    // Raised by exactly one, from 7 to 8. A second raise from the repeated call would give 9.
    EXPECT_EQ(engine::Prefs().GetInt(Config::CURR_LEVEL, 0), 8);
    EXPECT_FALSE(gpm.Top().btnPause->Interactable());
    EXPECT_FALSE(gpm.Boosters().btnShuffle->Interactable());
}

TEST_F(GameScreen, WinningAnEarlierLevelLeavesTheStoredLevel) {
    engine::Prefs().SetInt(Config::CURR_LEVEL, 30);
    Config::LoadPlayerData();
    // Level 12 is below the 30 already reached. Storing the level after the one just won would
    // throw the player back to 13.
    GamePlayManager& gpm = OpenLevel(12);
    StepUntilPlaying();
    gpm.Flow().SetGameWin();
    EXPECT_EQ(engine::Prefs().GetInt(Config::CURR_LEVEL, 0), 30);
}

TEST_F(GameScreen, RatePromptHalfASecondAfterWinningEveryFifthLevelFromTwenty) {
    struct Case {
        int level;
        bool rated;
        bool prompt;
    };
    // Three conditions must hold together: level 20 or higher, divisible by 5, and not rated yet.
    // 15 fails the first, 21 the second and 30 the third. The rated case comes last because
    // SetRate is not undone between cases.
    const Case cases[] = {{20, false, true}, {25, false, true}, {15, false, false}, {21, false, false},
                          {30, true, false}};
    for (const Case& c : cases) {
        if (c.rated) Config::SetRate();
        GamePlayManager& gpm = OpenLevel(c.level);
        StepUntilPlaying();
        int asked = 0;
        // Takes the place of the real prompt and only counts the requests. Returning true tells
        // the screen that the prompt was opened.
        gpm.popups.openRate = [&] { ++asked; return true; };
        gpm.Flow().SetGameWin();
        // The half second is 30 frames again: nothing after 29, the request after 31. The win
        // popup therefore has the screen to itself first.
        Step(29);
        EXPECT_EQ(asked, 0) << c.level;
        Step(2);
        EXPECT_EQ(asked, c.prompt ? 1 : 0) << c.level;
    }
}

TEST_F(GameScreen, LossIsReportedOnceAndARevivePlaysOn) {
    GamePlayManager& gpm = OpenLevel(2);
    StepUntilPlaying();
    LosePopup2* lose = PopupHost::Current()->Get<LosePopup2>();
    ASSERT_NE(lose, nullptr);
    gpm.Flow().SetGameLose();
    gpm.Flow().SetGameLose();
    EXPECT_TRUE(lose->IsOnScreen());
    EXPECT_EQ(lose->level, 2);
    // isRevive is false at the first loss, when a revive can still be had, and true once it has
    // been used. The offer is the opposite of the flag.
    bool offeredRevive = !lose->isRevive;
    EXPECT_EQ(CountEvents("LogLevelLose"), 1);
    EXPECT_EQ(EventValue("LogLevelLose", "level"), "2");
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::LOSE);
    EXPECT_TRUE(offeredRevive);
    // Exactly the price, the smallest sum that can pay for the revive.
    Config::SetCoin(Config::PRICE_COIN_REVIVE);
    lose->TouchContinue_Coin();
    // Play waits for the lose popup to leave the screen.
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::SHOP);
    ASSERT_GT(StepUntil([&] { return !lose->IsOnScreen(); }, 90), 0);
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::PLAYING);
    // The controls switched off by the loss come back, but through the level's locks: on level 2
    // only Undo does. Switching on all three would hand out boosters that the player has not
    // reached.
    EXPECT_TRUE(gpm.Top().btnPause->Interactable());
    EXPECT_TRUE(gpm.Boosters().btnUndo->Interactable());
    EXPECT_FALSE(gpm.Boosters().btnSuggest->Interactable());  // still locked on level 2
    EXPECT_FALSE(gpm.Boosters().btnShuffle->Interactable());
    // A further loss on the same level, to see that the revive is offered once and not again after
    // it was used.
    gpm.Flow().SetGameLose();
    EXPECT_TRUE(lose->isRevive);  // the second loss offers no revive
}

// A booster tapped just before the level ends: its press animation is still running when the
// loss comes, and the booster must then neither act on the ended board nor be spent.
TEST_F(GameScreen, ABoosterWhosePressEndsAfterTheLossDoesNothing) {
    GamePlayManager& gpm = OpenLevel(8);
    StepUntilPlaying();
    ItemTile* t = FreeTile();
    ASSERT_NE(t, nullptr);
    // One tile goes into the tray so that Undo has something to take back. With an empty tray it
    // would do nothing in any case, and the test could not tell the difference.
    t->TakeOnTap();
    StepSeconds(0.5f);
    ASSERT_EQ(TrayCount(), 1);
    struct Case {
        const char* name;
        // Refers to the bar's own field, which stays in place because the level is not opened
        // again inside the loop.
        engine::WeakRef<FKUIButton>& button;
        ITEMHELP_TYPE type;
    };
    for (const Case& c : {Case{"undo", gpm.Boosters().btnUndo, ITEMHELP_TYPE::UNDO},
                          Case{"hint", gpm.Boosters().btnSuggest, ITEMHELP_TYPE::SUGGEST},
                          Case{"shuffle", gpm.Boosters().btnShuffle, ITEMHELP_TYPE::SHUFFLE}}) {
        SCOPED_TRACE(c.name);
        std::vector<const ItemData*> kinds;
        std::vector<ItemTile*> tiles;
        test_support::BoardNow()->FloorTiles(tiles);
        // Records which kind lies at each position of the tile list. A shuffle that still went
        // through would change this sequence, even though the number of tiles stays the same.
        for (ItemTile* b : tiles) kinds.push_back(b->itemData);
        const int count = Config::GetCount_ItemHelp(c.type);
        const int uses = CountEvents("LogUsePowerUp");
        ASSERT_TRUE(c.button->Interactable());
        // Clicks the button itself instead of calling the bar's Touch method, because the press
        // animation between click and action is what this test is about. The loss follows before a
        // frame has run, so the action can only come due on a level that has already ended.
        c.button->OnPointerClick();
        gpm.Flow().SetGameLose();
        StepSeconds(1.0f);
        EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::LOSE);
        EXPECT_EQ(Config::GetCount_ItemHelp(c.type), count);
        EXPECT_EQ(CountEvents("LogUsePowerUp"), uses);
        EXPECT_EQ(TrayCount(), 1);
        std::vector<const ItemData*> after;
        test_support::BoardNow()->FloorTiles(tiles);
        // The same list is filled again and compared position by position with the kinds recorded
        // before the click.
        for (ItemTile* b : tiles) after.push_back(b->itemData);
        EXPECT_EQ(after, kinds);
        gpm.Flow().SetRevive_Success();  // buttons back on for the next case; the tray is left as it is
    }
}

TEST_F(GameScreen, TestModeGrantsEightyEightOfEachBooster) {
    // Switched on before the level opens, and the counts are read right afterwards without a step,
    // so the boosters are granted as part of opening.
    API::SetTestMode(true);
    OpenLevel(9);
    for (ITEMHELP_TYPE t : {ITEMHELP_TYPE::UNDO, ITEMHELP_TYPE::SUGGEST, ITEMHELP_TYPE::SHUFFLE})
        EXPECT_EQ(Config::GetCount_ItemHelp(t), 88);
}

TEST_F(GameScreen, ControlsComeInTogetherAndTheFooterRisesAsOnePiece) {
    GamePlayManager& gpm = OpenLevel(9);  // the start step ran in this frame
    BoosterBar& bar = gpm.Boosters();
    TopBar& top = gpm.Top();
    EXPECT_FALSE(bar.btnUndo->GetNode()->ActiveSelf());
    EXPECT_FALSE(top.btnPause->GetNode()->ActiveSelf());
    auto shown = [](engine::Node* n) { return n->ActiveSelf(); };
    // Looks through the sounds requested so far without removing them, so it can be asked several
    // times. The list is emptied once below, before the first question, to leave out sounds from
    // the opening.
    auto showViewPlayed = [] {
        const auto& sounds = engine::GetAudio().RequestedSounds();
        return std::find(sounds.begin(), sounds.end(), "showView") != sounds.end();
    };
    engine::GetAudio().TakeRequestedSounds();
    engine::Node* footer = bar.bgFooter.Get();
    engine::Node* boosters = bar.boosterGroup.Get();
    ASSERT_NE(footer, nullptr);
    ASSERT_NE(boosters, nullptr);
    // Both resting places are read while the pieces are still hidden and in position. The rise is
    // measured against them later, and each piece must end exactly there.
    const engine::Vec3 footerRest = footer->LocalPosition();
    const engine::Vec3 boostersRest = boosters->LocalPosition();
    engine::Node* const everything[] = {footer,
                                        bar.btnUndo->GetNode(),
                                        bar.btnSuggest->GetNode(),
                                        bar.btnShuffle->GetNode(),
                                        top.txtLevel->GetNode(),
                                        top.starGroup->GetNode(),
                                        top.btnPause->GetNode(),
                                        top.btnWatchVideo->GetNode()};
    // Everything comes on one frame of the screen's clock, 0.2 s after the start step.
    Step(11);
    // At 60 frames a second, 0.2 s is 12 frames. After 11 nothing may be visible and no sound
    // requested; the next frame brings the whole set together.
    for (engine::Node* n : everything) EXPECT_FALSE(shown(n)) << n->Name();
    EXPECT_FALSE(showViewPlayed());
    Step(1);  // 0.2 s
    for (engine::Node* n : everything) EXPECT_TRUE(shown(n)) << n->Name();
    EXPECT_TRUE(showViewPlayed());
    // The panel and the buttons rise by the same distance at every frame, from below the screen.
    float lastRise = 1e9f;
    // The distance starts from a huge value, so the first frame passes the comparison. After that
    // it may stay equal or shrink but not grow, which rules out a bounce below the place already
    // reached. These 22 frames must be enough for the whole rise.
    for (int f = 0; f < 22; ++f) {
        // Positive while the piece is below its resting place and 0 once it has arrived.
        const float footerBelow = footerRest.y - footer->LocalPosition().y;
        const float boostersBelow = boostersRest.y - boosters->LocalPosition().y;
        EXPECT_NEAR(footerBelow, boostersBelow, 1e-3f) << "frame " << f;
        EXPECT_LE(footerBelow, lastRise) << "frame " << f;
        if (f == 0) {
            EXPECT_GT(footerBelow, 400.0f) << "it starts below the screen's edge";
        }
        lastRise = footerBelow;
        // The buttons are never scaled on their own while the piece rises.
        EXPECT_NEAR(bar.btnShuffle->GetNode()->LocalScale().x, 1.0f, 1e-3f) << "frame " << f;
        Step(1);
    }
    // Checked against the resting place itself and not just against each other, as two pieces that
    // stopped too low together would pass the comparison in the loop.
    EXPECT_NEAR(footer->LocalPosition().y, footerRest.y, 1e-3f);
    EXPECT_NEAR(boosters->LocalPosition().y, boostersRest.y, 1e-3f);
}


TEST_F(GameScreen, UndoLessonStartsAtTheFirstTakeOnceItIsDue) {
    // A fresh install counts the Undo lesson as done; stored as not done it runs on level 2.
    engine::Prefs().SetInt(Config::TUT_2, 0);
    GamePlayManager& gpm = OpenLevel(2);
    StepUntilPlaying();
    // Nothing has been taken yet, so there is nothing to undo and the lesson has to wait, although
    // it is due.
    EXPECT_FALSE(test_support::PlayNow().isShowTut2);
    EXPECT_FALSE(gpm.Tutorials().tut2Obj->ActiveSelf());
    ItemTile* first = FreeTile();
    ASSERT_NE(first, nullptr);
    first->TakeOnTap();
    Step(30);
    EXPECT_TRUE(test_support::PlayNow().isShowTut2);
    EXPECT_TRUE(gpm.Tutorials().tut2Obj->ActiveSelf());
    engine::Node* undo = gpm.Boosters().btnUndo->GetNode();
    // Moved to the end of its parent's children for the lesson. Its usual index is 1, checked
    // again once the lesson is over.
    EXPECT_EQ(undo->SiblingIndex(), int(undo->Parent()->ChildCount()) - 1);
    ASSERT_TRUE(gpm.Tutorials().handGuild);
    EXPECT_NEAR(gpm.Tutorials().handGuild->WorldPosition().x, undo->WorldPosition().x, 1e-3f);
    // The only way on is the Undo button: tiles are refused and the score holds.
    ItemTile* second = FreeTile();
    ASSERT_NE(second, nullptr);
    second->TakeOnTap();
    // Still the one tile of the first take: the second tap was refused.
    EXPECT_EQ(TrayCount(), 1);
    Step(60 * 10);
    EXPECT_FLOAT_EQ(gpm.Top().starGroup->score, 100.0f);
    const int undos = Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO);
    // Undo ends the lesson and is spent like any other use: one fewer in stock, and an event with
    // its type.
    gpm.Boosters().TouchUndo();
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO), undos - 1);
    EXPECT_FALSE(test_support::PlayNow().isShowTut2);
    EXPECT_FALSE(gpm.Tutorials().tut2Obj->ActiveSelf());
    EXPECT_FALSE(gpm.Tutorials().handGuild);
    EXPECT_EQ(undo->SiblingIndex(), 1);
    EXPECT_TRUE(Config::GetTut_2_Finished());
    EXPECT_EQ(EventValue("LogUsePowerUp", "type"), "Undo");
}

TEST_F(GameScreen, SpinLessonOfLevelFiveOpensTheWheelWhenTheFreeSpinIsDue) {
    struct Case {
        const char* what;
        bool spinAvailable;
        bool popupBuilt;
        int opened;
        bool finished;
        GAME_STATE state;
    };
    // The lesson is recorded as done only when the wheel really opens. Without a free spin it
    // stays unfinished, so it can still come on a later visit.
    const Case cases[] = {
        {"free spin due: the wheel opens as play starts", true, true, 1, true, GAME_STATE::SHOP},
        {"no free spin: nothing", false, true, 0, false, GAME_STATE::PLAYING},
    };
    for (const Case& c : cases) {
        engine::Prefs().DeleteAll();
        // Marks the free spin as just taken. With the prefs emptied above and nothing stored, the
        // spin counts as due, which is what the first case relies on.
        if (!c.spinAvailable) Config::SetSpin_LastTime();
        GamePlayManager& gpm = OpenLevel(5);
        // Play starts and, with the free spin due, turns to SHOP in the same step.
        ASSERT_GT(StepUntil([&] { return !gpm.Flow().lockGroup->ActiveSelf(); }, 600), 0) << c.what;
        EXPECT_EQ(PopupHost::Current()->IsOnScreen("SpinPopup") ? 1 : 0, c.opened) << c.what;
        EXPECT_EQ(Config::GetTut_Finished(TUT::TUT_TOUCHSPIN_LEVEL5), c.finished) << c.what;
        EXPECT_EQ(test_support::PlayNow().gameState, c.state) << c.what;
    }
}

// Play resumes when the host has no popup left, whichever one closes last. Here the wheel opens
// first and the reward over it; closing the reward leaves the state at SHOP, and only closing the
// wheel brings back PLAYING.
TEST_F(GameScreen, PlayResumesOnlyWhenTheLastPopupHasClosed) {
    GamePlayManager& gpm = OpenLevel(8);
    StepUntilPlaying();
    PopupHost* host = PopupHost::Current();
    gpm.Top().TouchWatchVideo();
    EXPECT_TRUE(host->IsOnScreen("SpinPopup"));
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::SHOP);
    // The state is SHOP by now, so this touch must have no effect. A second wheel would keep the
    // host from being empty at the end.
    gpm.Top().TouchWatchVideo();  // only while playing
    gpm.OpenRewardPopup({{SHOPITEM::COIN, 30, 0}}, true);
    EXPECT_TRUE(host->IsOnScreen("RewardPopup"));
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::SHOP);
    // The reward popup closes over the spin wheel: play stays stopped.
    Step(70);
    host->Get<RewardPopup>()->TouchClose();
    Step(40);
    EXPECT_FALSE(host->IsOnScreen("RewardPopup"));
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::SHOP);
    // The wheel closes last: play resumes.
    host->Get<SpinPopup>()->TouchClose();
    Step(40);
    EXPECT_TRUE(host->OnScreen().empty());
    EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::PLAYING);
}

TEST_F(GameScreen, APopupClosingOverAnEndedLevelLeavesItEnded) {
    for (GAME_STATE ended : {GAME_STATE::WIN, GAME_STATE::LOSE}) {
        GamePlayManager& gpm = OpenLevel(8);
        StepUntilPlaying();
        gpm.Boosters().OpenBuyItemPopup(ITEMHELP_TYPE::UNDO);
        // Sets the state alone, without the win or lose popup that the full call would open, so
        // the purchase popup is the only one to close. In the other tests 40 frames after closing
        // bring back PLAYING; here that change must not overwrite the result.
        test_support::PlayNow().gameState = ended;  // a tile still flying ended the level under the popup
        PopupHost::Current()->Get<BuyItemPopup>()->TouchClose();
        Step(40);
        EXPECT_EQ(test_support::PlayNow().gameState, ended) << EnumName(ended);
    }
}

TEST_F(GameScreen, SpinPointerUsesItsOwnHandOnlyWhenThereIsNone) {
    Config::SetSpin_LastTime();
    GamePlayManager& gpm = OpenLevel(8);
    StepUntilPlaying();
    gpm.Tutorials().ShowTut_TouchSpin();
    ASSERT_TRUE(gpm.Tutorials().handGuild);
    engine::Node* spin = gpm.Top().btnWatchVideo->GetNode();
    EXPECT_NEAR(gpm.Tutorials().handGuild->WorldPosition().x, spin->WorldPosition().x, 1e-3f);
    // The two hands use different pictures, HandGuide for the spin pointer and HandGuide2 for the
    // one at the Shuffle button, so the texture tells which of them is on screen.
    auto* picture = gpm.Tutorials().handGuild->GetComponent<engine::Image>();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetTexture()->Name(), "HandGuide");
    // A hand already on screen stays where it is.
    gpm.Tutorials().HideTut_HandGuide();
    gpm.Tutorials().ShowTut4_HandGuild();
    engine::Node* hand = gpm.Tutorials().handGuild.Get();
    gpm.Tutorials().ShowTut_TouchSpin();
    // The same node means that the second call made no new hand. Position and picture are checked
    // as well, since the old hand could also have been moved or given the other picture.
    EXPECT_EQ(gpm.Tutorials().handGuild.Get(), hand);
    EXPECT_NEAR(hand->WorldPosition().x, gpm.Boosters().btnShuffle->GetNode()->WorldPosition().x, 1e-3f);
    EXPECT_EQ(hand->GetComponent<engine::Image>()->GetTexture()->Name(), "HandGuide2");
}

}  // namespace
}  // namespace screen_test

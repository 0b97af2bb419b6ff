// The main menu: its entrance (each part in its order and at its time, the party button never),
// the level text, the coin counter, the star chest button (count, fill, tappable and pulsing
// only when full, kept full when its popup cannot collect), the hidden hack-mode counter and
// the banner request.
#include <gtest/gtest.h>

#include <map>

#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "popups/chest_popup.h"
#include "menu/star_chest_button.h"
#include "menu_fixture.h"

namespace {

using menu_test::MenuFixture;

class MenuTest : public MenuFixture {};

TEST_F(MenuTest, TheEntranceShowsEachPartInItsOrderAtItsTime) {
    struct Part {
        const char* name;
        float at;
    };
    const Part parts[] = {{"btnSetting", 0.1f}, {"coinGroup", 0.1f}, {"btnShop", 0.3f}, {"btnChest", 0.3f},
                          {"logo", 0.45f},      {"btnLevel", 0.5f},  {"btnPlay", 0.75f}};
    engine::AppOptions o;
    o.scene = "Menu";
    Load(hooks.firstScene(o));
    // Right after the build nothing of the entrance is shown yet.
    std::map<std::string, int> shownAt;
    for (int frame = 1; frame <= 90; ++frame) {
        Step();
        for (const Part& p : parts)
            if (!shownAt.count(p.name) && IsActive(p.name)) shownAt[p.name] = frame;
        EXPECT_FALSE(IsActive("btnParty")) << "the party button showed at frame " << frame;
    }
    // Frame 1 runs the menu's start, which starts the sequence, and the tweens of that frame
    // advance it by the frame: a step at t shows on frame ceil(t * 60).
    for (const Part& p : parts) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(shownAt.count(p.name));
        EXPECT_EQ(shownAt[p.name], int(std::ceil(p.at * 60 - 1e-3)));
    }
    EXPECT_TRUE(Menu()->LogoFloat().IsActive()) << "the logo does not float after 1 s";
}

TEST_F(MenuTest, TheEntranceSoundPlaysOnceWithTheFirstParts) {
    OpenMenu();
    engine::GetAudio().TakeRequestedSounds();
    StepSeconds(1.5f);
    const auto sounds = engine::GetAudio().TakeRequestedSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "showView"), 1);
}

TEST_F(MenuTest, TheLevelTextHasTheGameScreensFormatAndNeverPassesTheLastLevel) {
    const std::pair<int, const char*> cases[] = {{1, "Level: 1"}, {37, "Level: 37"}, {1000, "Level: 1000"},
                                                 {1001, "Level: 1000"}};
    for (auto [level, text] : cases) EXPECT_EQ(MenuManager::LevelText(level), text) << level;
    engine::Prefs().SetInt("CURR_LEVEL", 1001);
    OpenMenu();
    EXPECT_EQ(Menu()->txtLevel->Text(), "Level: 1000");
}

TEST_F(MenuTest, TheCoinCounterShowsTheBalanceAndFollowsItsChanges) {
    engine::Prefs().SetInt("coin", 250);
    OpenMenu();
    StepSeconds(0.5f);
    auto* txt = Find("txtCoin")->GetComponent<engine::TextLabel>();
    EXPECT_EQ(txt->Text(), "250");
    Config::SetCoin(310);
    EXPECT_EQ(txt->Text(), "310");
}

TEST_F(MenuTest, TheChestButtonIsTappableAndPulsesOnlyWhenFull) {
    struct Case {
        int count;
        const char* text;
        bool full;
        bool darkCount;  // the fill has reached the text in the bar's middle
    };
    const Case cases[] = {{0, "0/15", false, false}, {7, "7/15", false, false}, {8, "8/15", false, true},
                          {14, "14/15", false, true}, {15, "15/15", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Config::SetChestCountStar(c.count);
        OpenMenu();
        StarChestButton* chest = Menu()->starChest.Get();
        ASSERT_NE(chest, nullptr);
        StepSeconds(0.9f);
        EXPECT_EQ(chest->txtChest->Text(), c.text);
        EXPECT_NEAR(chest->imgChest->FillAmount(), float(c.count) / 15.0f, 1e-4);
        EXPECT_EQ(chest->btnChest->Interactable(), c.full);
        const engine::Color ink = chest->txtChest->color;
        EXPECT_EQ(ink.r + ink.g + ink.b < 1.5f, c.darkCount) << "the count readable on the bar";
        EXPECT_FALSE(chest->Pulse().IsActive()) << "pulsing before the entrance has shown the menu";
        StepSeconds(0.2f);
        EXPECT_EQ(chest->Pulse().IsActive(), c.full);
    }
}

TEST_F(MenuTest, AFullChestClosedWithoutCollectingStaysFullAndReady) {
    // The stars of the chest are spent only when its rewards are collected.
    Config::SetChestCountStar(15);
    OpenMenu();
    StepSeconds(1.5f);
    Tap("btnChest");
    StepSeconds(1.0f);
    ChestPopup* popup = MenuPopup<ChestPopup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsOnScreen());
    StepSeconds(6.5f);  // the chest's show, then its buttons
    popup->TouchClose();
    StepSeconds(1.0f);
    EXPECT_FALSE(popup->IsOnScreen());
    EXPECT_EQ(Config::GetChestCountStar(), 15);
    StarChestButton* chest = Menu()->starChest.Get();
    EXPECT_EQ(chest->txtChest->Text(), "15/15");
    EXPECT_TRUE(chest->btnChest->Interactable());
    EXPECT_TRUE(chest->Pulse().IsActive());
}

TEST_F(MenuTest, TheHiddenPartyCounterTurnsHackModeOnAtItsCount) {
    OpenMenu();
    MenuManager& menu = *Menu();
    for (int i = 1; i < MenuManager::COUNT_HACK_TAPS; ++i) menu.TouchParty();
    EXPECT_FALSE(Config::isHackMode);
    menu.TouchParty();
    EXPECT_TRUE(Config::isHackMode);
    // The count lives with the scene.
    Config::isHackMode = false;
    OpenMenu();
    EXPECT_EQ(Menu()->countHack, 0);
}

TEST_F(MenuTest, EveryStartOfTheMenuAsksForTheBanner) {
    OpenMenu();
    EXPECT_EQ(menu_ads::Requests().banner, 1);
    Load("Play");
    Step();
    Load("Menu");
    Step();
    EXPECT_EQ(menu_ads::Requests().banner, 2);
}

}  // namespace

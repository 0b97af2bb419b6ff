// The level select, a level map: each cell drawn by whether its level is won (with its stars),
// the current one (green, its glow pulsing, scrolled into view at every opening), open by hack
// mode, or locked (its number under the padlock); the star total; the frame and total shown at
// once while the grid fills half a second later; choosing an open level plays it, a locked one
// shakes with its sound; the grid scrolls with only its screen of cells, named by their levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "ui/fk_ui_view.h"
#include "engine/renderer.h"
#include "engine/screen.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "menu/item_level.h"
#include "menu/level_popup.h"
#include "menu_fixture.h"
#include "ui/notification_popup.h"
#include "screen/game_play_manager.h"
#include "ui/scroll_view.h"
#include "support/game_screen_now.h"

namespace {

using menu_test::MenuFixture;

class LevelSelect : public MenuFixture {
protected:
    // The menu, its entrance over, and the level select open with its grid filled.
    LevelPopup& OpenLevels() {
        OpenMenu();
        StepSeconds(1.2f);
        Tap("btnLevel");
        EXPECT_GT(StepUntil([] { return MenuPopup<LevelPopup>() && MenuPopup<LevelPopup>()->adapter->IsBuilt(); }, 120), 0);
        StepSeconds(0.3f);
        return *MenuPopup<LevelPopup>();
    }
    // The drawn cell of a level, scrolled into view.
    ItemLevel* Cell(int level) {
        ScrollView* grid = MenuPopup<LevelPopup>()->Grid();
        if (!grid->CellOfItem(level - 1)) {
            grid->ScrollToItem(level - 1);
            Step();
        }
        engine::Node* cell = grid->CellOfItem(level - 1);
        if (!cell) return nullptr;
        EXPECT_EQ(cell->Name(), "Level" + std::to_string(level));
        return cell->Find("itemLevelView")->GetComponent<ItemLevel>();
    }
};

TEST_F(LevelSelect, EachCellIsDrawnByItsCase) {
    struct Case {
        const char* what;
        int currLevel;
        bool hack;
        int level;
        int stored;  // stars recorded for the level (0: none)
        ItemLevel::Look look;
        int lit;
    };
    const Case cases[] = {
        {"won with two stars", 2, false, 1, 2, ItemLevel::Look::Won, 2},
        {"won with three", 40, false, 37, 3, ItemLevel::Look::Won, 3},
        {"a stored five draws three", 40, false, 12, 5, ItemLevel::Look::Won, 3},
        {"won without a record", 40, false, 20, 0, ItemLevel::Look::Won, 0},
        {"current: three empty stars", 40, false, 40, 0, ItemLevel::Look::Current, 0},
        {"current with a record still empty", 40, false, 40, 2, ItemLevel::Look::Current, 0},
        {"locked", 40, false, 41, 0, ItemLevel::Look::Locked, 0},
        {"hack mode opens a later level with its stars", 40, true, 900, 1, ItemLevel::Look::Hack, 1},
        {"hack mode: the current level still empty", 40, true, 40, 3, ItemLevel::Look::Current, 0},
        {"the last level of a finished game is won", 1001, false, 1000, 3, ItemLevel::Look::Won, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Prefs().DeleteAll();
        Config::ResetMemory();
        engine::Prefs().SetInt("CURR_LEVEL", c.currLevel);
        if (c.stored > 0 && c.stored <= 3) Config::SetLevelStar(c.level, c.stored);
        OpenLevels();
        Config::isHackMode = c.hack;
        // The grid's record of the level (a tampered save may hold more than three stars).
        EXPECT_EQ(MenuPopup<LevelPopup>()->adapter->data[size_t(c.level - 1)].infoLevel.star, c.stored <= 3 ? c.stored : 0);
        MenuPopup<LevelPopup>()->adapter->data[size_t(c.level - 1)].infoLevel.star = c.stored;
        MenuPopup<LevelPopup>()->Grid()->NotifyListChanged();
        Step();
        ItemLevel* item = Cell(c.level);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->CurrentLook(), c.look);
        EXPECT_EQ(item->LitStars(), c.lit);
        const bool open = c.look != ItemLevel::Look::Locked;
        EXPECT_EQ(item->btnLevel->Interactable(), open);
        EXPECT_EQ(item->iconLock->GetNode()->ActiveSelf(), !open);
        EXPECT_EQ(item->txtLevel->GetNode()->ActiveSelf(), open);
        EXPECT_EQ(item->txtLevel->Text(), std::to_string(c.level)) << "the text is set even when hidden";
        for (int i = 0; i < 3; ++i) {
            engine::Image* star = item->listStars[size_t(i)].Get();
            EXPECT_EQ(star->GetNode()->ActiveSelf(), open);
            if (open) {
                ASSERT_TRUE(star->GetTexture());
                EXPECT_EQ(star->GetTexture()->Name(), i < c.lit ? item->spriteStar_On : item->spriteStar_Off) << i;
            }
        }
        if (c.stored > 3) {
            EXPECT_EQ(item->infoLevel.star, 3) << "the record shown is lowered to three";
        }
        Config::isHackMode = false;
    }
}

TEST_F(LevelSelect, AFreshInstallShowsLevelOneOpenAndTheRestLocked) {
    LevelPopup& popup = OpenLevels();
    EXPECT_EQ(popup.txtCounStar->Text(), "0/3000");
    EXPECT_EQ(Cell(1)->CurrentLook(), ItemLevel::Look::Current);
    EXPECT_EQ(Cell(1)->LitStars(), 0);
    for (int level : {2, 3, 500, 1000}) EXPECT_EQ(Cell(level)->CurrentLook(), ItemLevel::Look::Locked) << level;
}

TEST_F(LevelSelect, TheFrameAndTheStarTotalShowAtOnceAndTheGridFillsHalfASecondLater) {
    Config::SetLevelStar(1, 2);
    Config::SetLevelStar(2, 3);
    OpenMenu();
    StepSeconds(1.2f);
    Tap("btnLevel");
    // The popup opens once the button's press has run.
    const int opened = StepUntil([] { return MenuPopup<LevelPopup>() && MenuPopup<LevelPopup>()->IsOnScreen(); }, 60);
    ASSERT_GT(opened, 0);
    Step(2);
    EXPECT_TRUE(IsActive("popup")) << "the panel is not up at once";
    EXPECT_TRUE(IsActive("gridFrame"));
    EXPECT_EQ(MenuPopup<LevelPopup>()->txtCounStar->Text(), "5/3000");
    EXPECT_EQ(MenuPopup<LevelPopup>()->Grid()->ActiveCellCount(), 0);
    // The list comes 0.5 s after the grid first showed.
    const int built = StepUntil([] { return MenuPopup<LevelPopup>()->adapter->IsBuilt(); }, 60);
    EXPECT_NEAR(float(built + 2) / 60.0f, 0.5f, 2.5f / 60.0f);
    Step();
    EXPECT_EQ(MenuPopup<LevelPopup>()->Grid()->ActiveCellCount(), 20) << "five rows of four at the top (the title keeps clear of a notch)";
}

// The star total and its icon stand side by side, centred in their frame, from a handful of stars
// to all 3000.
TEST_F(LevelSelect, TheStarTotalAndItsIconFitTheirFrameAsOneGroup) {
    for (int won : {1, 333, 666, 1000}) {
        SCOPED_TRACE(won);
        {
            const Config::Transaction record;
            for (int level = 1; level <= won; ++level) Config::SetLevelStar(level, 3);
        }
        LevelPopup& list = OpenLevels();
        EXPECT_EQ(list.txtCounStar->Text(), fmt::format("{}/3000", 3 * won));
        engine::Node* text = list.txtCounStar->GetNode();
        engine::Node* icon = list.iconStar.Get();
        ASSERT_NE(icon, nullptr);
        const float frame = 0.5f * text->Parent()->Size().x;
        const float textHalf = 0.5f * list.txtCounStar->PreferredSize().x;
        const float iconRight = icon->LocalPosition().x + 0.5f * icon->Size().x;
        const float textLeft = text->LocalPosition().x - textHalf, textRight = text->LocalPosition().x + textHalf;
        EXPECT_LT(iconRight, textLeft) << "the icon stands clear of the number";
        EXPECT_GE(icon->LocalPosition().x - 0.5f * icon->Size().x, -frame);
        EXPECT_LE(textRight, frame);
        EXPECT_NEAR(icon->LocalPosition().x - 0.5f * icon->Size().x, -textRight, 1.0f) << "centred as one group";
    }
}

// The title stands clear of what the device covers at the top (a phone's status bar and notch,
// the browser's safe-area inset): the layout leaves 115 px; a deeper inset moves the panel down,
// as far as the room above the banner allows.
TEST_F(LevelSelect, TheTitleStandsBelowTheDevicesInsetAtTheTop) {
    const std::pair<int, float> cases[] = {{0, 0}, {100, 0}, {160, 45}, {205, 90}, {400, 90}};
    float restY = 0;
    for (auto [inset, down] : cases) {
        SCOPED_TRACE(inset);
        engine::screen::SetSafeTop(int(float(inset) / engine::ReferenceScale()));
        LevelPopup& list = OpenLevels();
        engine::Node* panel = list.popup->GetNode();
        if (inset == 0) restY = panel->LocalPosition().y;
        EXPECT_NEAR(panel->LocalPosition().y, restY - down, 1.0f);
        engine::Node* title = Find("txtTitle");
        ASSERT_NE(title, nullptr);
        engine::Vec2 c;
        ASSERT_TRUE(engine::Renderer::NodeToReference(*title, c));
        if (inset <= 205) {
            EXPECT_GE(c.y - 0.5f * title->Size().y, float(inset) - 1.0f) << "the title below the inset";
        }
    }
    engine::screen::SetSafeTop(0);
}

TEST_F(LevelSelect, ChoosingAnOpenLevelClosesThePanelAndPlaysIt) {
    engine::Prefs().SetInt("CURR_LEVEL", 5);
    OpenLevels();
    Tap("Level3");
    // Blocker up during the hide, then the game on the chosen level, with an interstitial asked.
    ASSERT_GT(StepUntil([] { return MenuPopup<LevelPopup>()->IsLocked(); }, 30), 0);
    ASSERT_GT(StepUntil([&] { return SceneName() == "Play"; }, 120), 0);
    EXPECT_EQ(menu_ads::Requests().interstitial, 1);
    Step();
    ASSERT_NE(test_support::ScreenNow(), nullptr);
    EXPECT_EQ(test_support::ScreenNow()->Play().level, 3);
}

TEST_F(LevelSelect, ChoosingTheCurrentLevelPlaysItAsThePlayButtonWould) {
    engine::Prefs().SetInt("CURR_LEVEL", 5);
    OpenLevels();
    Tap("Level5");
    ASSERT_GT(StepUntil([&] { return SceneName() == "Play"; }, 120), 0);
    Step();
    EXPECT_EQ(test_support::ScreenNow()->Play().level, 5);
}

TEST_F(LevelSelect, ALockedLevelShakesWithItsSoundAndTheCloseButtonCloses) {
    OpenLevels();
    ItemLevel* locked = Cell(2);
    ASSERT_NE(locked, nullptr);
    engine::Node* cell = locked->GetNode();
    engine::GetAudio().TakeRequestedSounds();
    std::vector<std::string> toasts;
    NotificationPopup::DrainRaisedTexts(toasts);
    toasts.clear();
    Tap("Level2");
    const std::vector<std::string> sounds = engine::GetAudio().TakeRequestedSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "locked"), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "click2"), 0) << "a locked cell is no button press";
    EXPECT_TRUE(locked->IsShaking());
    NotificationPopup::DrainRaisedTexts(toasts);
    EXPECT_EQ(toasts, (std::vector<std::string>{"Finish level 1 first"})) << "the toast says what opens it";
    // The cell moves sideways and settles back where it belongs within its shake.
    float widest = 0;
    for (int f = 0; f < int(ItemLevel::kShakeSeconds * 60) + 2; ++f) {
        widest = std::max(widest, std::fabs(cell->LocalPosition().x));
        EXPECT_EQ(cell->LocalPosition().y, 0.0f);
        Step();
    }
    EXPECT_GT(widest, ItemLevel::kShakePixels * 0.5f);
    EXPECT_FALSE(locked->IsShaking());
    EXPECT_EQ(cell->LocalPosition().x, 0.0f);
    // Nothing else happens: no level, no close.
    StepSeconds(1.0f);
    EXPECT_EQ(SceneName(), "Menu");
    EXPECT_TRUE(MenuPopup<LevelPopup>()->IsOnScreen());
    Tap("btnClose");
    ASSERT_GT(StepUntil([] { return !MenuPopup<LevelPopup>()->IsOnScreen(); }, 120), 0);
    EXPECT_EQ(SceneName(), "Menu");
    EXPECT_EQ(menu_ads::Requests().interstitial, 0);
}

TEST_F(LevelSelect, OpensOnTheCurrentLevelMarkedWithAPulsingGlow) {
    for (int level : {37, 1, 500, 1000}) {
        SCOPED_TRACE(level);
        engine::Prefs().DeleteAll();
        Config::ResetMemory();
        engine::Prefs().SetInt("CURR_LEVEL", level);
        OpenLevels();
        ScrollView* grid = MenuPopup<LevelPopup>()->Grid();
        // On screen without any scroll by the player, in the middle rows where the map allows.
        engine::Node* cell = grid->CellOfItem(level - 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->Name(), "Level" + std::to_string(level));
        const int rows = grid->LastVisibleItem() / 4 - grid->FirstVisibleItem() / 4;
        const int row = (level - 1) / 4 - grid->FirstVisibleItem() / 4;
        if (level > 12 && level < 990) {
            EXPECT_GE(row, 1);
            EXPECT_LE(row, rows - 1);
        }
        ItemLevel* item = cell->Find("itemLevelView")->GetComponent<ItemLevel>();
        EXPECT_EQ(item->CurrentLook(), ItemLevel::Look::Current);
        ASSERT_TRUE(item->objCurrent);
        EXPECT_TRUE(item->objCurrent->ActiveSelf());
        EXPECT_EQ(item->imgCell->GetTexture()->Name(), item->spriteCell_Current);
        EXPECT_TRUE(item->IsPulsing());
        // The glow grows and shrinks again.
        float low = 10, high = 0;
        for (int f = 0; f < 80; ++f) {
            Step();
            low = std::min(low, item->objCurrent->LocalScale().x);
            high = std::max(high, item->objCurrent->LocalScale().x);
        }
        EXPECT_LT(low, 1.01f);
        EXPECT_GT(high, ItemLevel::kPulseScale - 0.01f);
        // Only the current cell glows; every other cell keeps the open picture or the padlock.
        for (int i = grid->FirstVisibleItem(); i <= grid->LastVisibleItem(); ++i) {
            if (i == level - 1) continue;
            ItemLevel* other = grid->CellOfItem(i)->Find("itemLevelView")->GetComponent<ItemLevel>();
            EXPECT_FALSE(other->objCurrent->ActiveSelf()) << i + 1;
            EXPECT_FALSE(other->IsPulsing()) << i + 1;
        }
        // Opened again after a scroll away, the map comes back to the current level.
        grid->SetPosition(grid->MaxPosition() * (level < 500 ? 1.0f : 0.0f));
        Step();
        Tap("btnClose");
        ASSERT_GT(StepUntil([] { return !MenuPopup<LevelPopup>()->IsOnScreen(); }, 120), 0);
        StepSeconds(0.5f);
        Tap("btnLevel");
        ASSERT_GT(StepUntil([] { return MenuPopup<LevelPopup>()->IsOnScreen(); }, 60), 0);
        Step(2);
        EXPECT_NE(grid->CellOfItem(level - 1), nullptr);
    }
}

TEST_F(LevelSelect, EveryCellShowsItsNumberLockedCellsUnderThePadlock) {
    engine::Prefs().SetInt("CURR_LEVEL", 3);
    OpenLevels();
    ScrollView* grid = MenuPopup<LevelPopup>()->Grid();
    for (int i = grid->FirstVisibleItem(); i <= grid->LastVisibleItem(); ++i) {
        ItemLevel* item = grid->CellOfItem(i)->Find("itemLevelView")->GetComponent<ItemLevel>();
        const std::string number = std::to_string(i + 1);
        if (item->CurrentLook() == ItemLevel::Look::Locked) {
            ASSERT_TRUE(item->txtLockLevel);
            EXPECT_TRUE(item->txtLockLevel->GetNode()->ActiveInHierarchy()) << number;
            EXPECT_EQ(item->txtLockLevel->Text(), number);
        } else {
            EXPECT_TRUE(item->txtLevel->GetNode()->ActiveInHierarchy()) << number;
            EXPECT_EQ(item->txtLevel->Text(), number);
        }
    }
    // A recycled cell shows its new level's number.
    grid->ScrollToItem(600);
    Step();
    ItemLevel* far = Cell(603);
    EXPECT_EQ(far->txtLockLevel->Text(), "603");
}

TEST_F(LevelSelect, ADragScrollsTheGridAndAFarLevelIsTappedByItsName) {
    Config::isHackMode = true;
    OpenLevels();
    ScrollView* grid = MenuPopup<LevelPopup>()->Grid();
    // A flick up the grid: it coasts on after the release.
    auto& in = engine::GetInput();
    in.Press({540, 1400});
    for (int i = 1; i <= 6; ++i) {
        in.Move({540, 1400 - 100.0f * float(i)});
        Step();
    }
    in.Release({540, 800});
    const float released = grid->Position();
    EXPECT_NEAR(released, 600, 1);
    StepSeconds(2.0f);
    EXPECT_GT(grid->Position(), released + 500);
    EXPECT_LE(grid->CellCount(), 28) << "seven rows at most are on screen";
    grid->ScrollToItem(736);
    Step();
    Tap("Level737");
    ASSERT_GT(StepUntil([&] { return SceneName() == "Play"; }, 120), 0);
    Step();
    EXPECT_EQ(test_support::ScreenNow()->Play().level, 737);
}

}  // namespace

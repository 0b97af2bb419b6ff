// The star chest: its rolls, its 6.5 s opening show frame by frame, and the stars kept until
// the rewards are collected.
#include <map>

#include "data/chest_rewards.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/renderer.h"
#include "engine/window.h"
#include "engine/random.h"
#include "popups/economy_fixture.h"
#include "popups/economy_popups.h"
#include "ui/screen_fitting.h"

namespace economy_test {
namespace {

// A menu-like scene: a canvas with a popup host holding the menu's economy popups.
class StarChest : public EconomyFixture {
protected:
    // Host() looks up PopupHost::Current(), so the menu-like scene and its host have to be in
    // place before a test calls Chest(). The base SetUp runs first; the scene is then registered,
    // loaded and stepped once.
    void SetUp() override {
        EconomyFixture::SetUp();
        auto& scenes = engine::App::Get().Scenes();
        scenes.Register("ChestTest", [](engine::Scene& scene) {
            auto* cam = scene.CreateRoot("Main Camera")->AddComponent<engine::Camera>();
            cam->background = engine::Color{0.36f, 0.45f, 0.85f, 1};
            engine::Node* canvas = scene.CreateRoot("Canvas");
            canvas->AddComponent<engine::Canvas>();
            canvas->AddComponent<FKCanvasScaler>();
            NotificationPopup::Create(canvas->AddChild("ToastLayer"));
            AddEconomyPopups(*PopupHost::Create(canvas), EconomyScreen::Menu);
        });
        scenes.LoadScene("ChestTest");
        scenes.EndOfFrame();
        Step();
    }
    ChestPopup& Chest() { return Get<ChestPopup>(); }
};

// Draws 3000 sets for a full chest and 3000 for one that is not, then checks the extremes and
// frequencies seen. A plain TEST is enough, as rolling needs no scene.
TEST(ChestRolls, RangesOfEveryRollAndWhichRewardsAreListed) {
    // A fixed seed gives the same draws on every run, so the frequency checks below cannot pass
    // one time and fail the next.
    engine::random::Seed(7);
    for (bool full : {true, false}) {
        std::map<SHOPITEM, std::pair<int, int>> range;  // min, max seen
        std::map<SHOPITEM, int> listed;
        constexpr int kRolls = 3000;
        for (int i = 0; i < kRolls; ++i) {
            const auto list = RollChestRewards(full);
            ASSERT_FALSE(list.empty());
            // Every draw can be stored with the chest and read back as it was.
            std::string problem;
            EXPECT_EQ(DecodeChestRewards(EncodeChestRewards(list), problem), list) << problem;
            EXPECT_EQ(list[0].shopItemType, SHOPITEM::COIN) << "coins always come first";
            SHOPITEM previous = SHOPITEM::COIN;
            for (size_t j = 0; j < list.size(); ++j) {
                const auto& d = list[j];
                if (j > 0) {
                    // Strictly greater also rules out the same kind twice in one list. The check
                    // relies on the enumerators of SHOPITEM being numbered in this order.
                    EXPECT_GT(int(d.shopItemType), int(previous)) << "rolled in the order coin, undo, suggest, shuffle";
                }
                previous = d.shopItemType;
                EXPECT_EQ(d.price, 0);
                // try_emplace stores (count, count) at the first sighting and afterwards returns
                // the pair already there. Coins of 70 and then 55 give (70, 70) and then (55, 70).
                // Using operator[] would start at (0, 0) and hold the minimum at 0. The references
                // point into the map, so the two assignments below update it.
                auto& [lo, hi] = range.try_emplace(d.shopItemType, d.countItem, d.countItem).first->second;
                lo = std::min(lo, d.countItem);
                hi = std::max(hi, d.countItem);
                // A kind occurs at most once per list, so this counts the rolls that contained it.
                ++listed[d.shopItemType];
            }
        }
        // There are 50 possible amounts, so with an even draw each end comes up about 60 times in
        // 3000 rolls, enough to expect both to be seen.
        EXPECT_EQ(range[SHOPITEM::COIN], std::make_pair(50, 99)) << "both ends included";
        EXPECT_EQ(listed[SHOPITEM::COIN], kRolls);
        EXPECT_EQ(range[SHOPITEM::UNDO], std::make_pair(1, 1));
        EXPECT_EQ(range[SHOPITEM::SHUFFLE], std::make_pair(1, 1));
        // About 1500 of 3000 are expected. The standard deviation of an even chance is roughly 27,
        // so the margin of 150 accepts 1350 to 1650 and still catches odds that are clearly not
        // one in two.
        EXPECT_NEAR(listed[SHOPITEM::UNDO], kRolls / 2, 150);
        EXPECT_NEAR(listed[SHOPITEM::SHUFFLE], kRolls / 2, 150);
        if (full) {
            EXPECT_EQ(range[SHOPITEM::SUGGEST], std::make_pair(1, 2)) << "a full chest always gives 1 or 2 hints";
            EXPECT_EQ(listed[SHOPITEM::SUGGEST], kRolls);
        } else {
            EXPECT_EQ(range[SHOPITEM::SUGGEST], std::make_pair(1, 1));
            EXPECT_NEAR(listed[SHOPITEM::SUGGEST], kRolls / 2, 150);
        }
    }
}

// Follows one opening by adding up frame counts, each starting where the last ended: 156 for the
// panel, 162 for the burst, 186 for the first reward, 210 for the video button and 390 for the
// close button. Moving one step of the show shifts the counts on both sides of it.
TEST_F(StarChest, OpeningShowFrameByFrame) {
    Config::SetChestCountStar(15);
    ChestPopup& chest = Chest();
    ASSERT_TRUE(chest.OpenChestPopup(true));
    EXPECT_EQ(CountSounds("sfx_popup"), 1);
    EXPECT_TRUE(chest.objChest2->ActiveSelf());
    EXPECT_EQ(chest.objChest2->LocalPosition().x, 390.0f);
    Step(18);  // 0.3 s: the chest has flown in
    // The position comes from an animation in floats, hence a small tolerance instead of equality.
    EXPECT_NEAR(chest.objChest2->LocalPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(chest.objChest2->LocalPosition().y, -338.0f, 1e-3f);
    EXPECT_NEAR(chest.objChest2->LocalScale().x, 1.0f, 1e-3f);
    auto panelShown = [&] { return chest.popup->GetNode()->ActiveSelf(); };
    // 18 frames have already been stepped, so 138 remain of the 156.
    EXPECT_EQ(FramesUntil(panelShown), 156 - 18);  // 2.6 s
    // Called for its side effect: it empties the sound queue, so the next count covers just the
    // burst.
    CountSounds("");
    EXPECT_EQ(FramesUntil([&] { return !chest.objChest2->ActiveSelf(); }), 6);  // 2.7 s: bursts open
    EXPECT_EQ(CountSounds("phaogiay"), 1);
    auto* first = chest.contentReward->Child(0)->GetComponent<RewardItem>();
    EXPECT_EQ(FramesUntil([&] { return first->view->GetNode()->ActiveSelf(); }), 24);  // 3.1 s
    EXPECT_EQ(FramesUntil([&] { return Shown(chest.btnWatchAds); }), 24);            // 3.5 s
    EXPECT_FALSE(Shown(chest.btnClose));
    EXPECT_EQ(FramesUntil([&] { return Shown(chest.btnClose); }), 180);  // 6.5 s
}

// Opens the same chest three times and closes it each time without collecting. Stars and coins
// must stay as they were, and a handler passed to one opening must not carry over to the next.
TEST_F(StarChest, ClosingLeavesTheChestFullAndReadyToOpenAgain) {
    Config::SetChestCountStar(15);
    const int coins = Config::currCoin;
    ChestPopup& chest = Chest();
    bool collected = true;
    int closed = 0;
    // This connection is made on the popup itself, unlike the handler given to a single opening
    // further down.
    chest.onClosed.Connect([&](bool c) {
        collected = c;
        ++closed;
    });
    ASSERT_TRUE(chest.OpenChestPopup(true));
    EXPECT_EQ(Config::GetChestCountStar(), 15) << "opening spends no stars";
    // 400 frames go past the 390 at which the close button appears.
    Step(400);
    // No video: the toast, the offer stays, nothing changes.
    Toasts();
    chest.TouchWatchAds();
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"No Video Available!"}));
    EXPECT_FALSE(chest.IsLocked());
    EXPECT_TRUE(chest.IsOnScreen());
    chest.TouchClose();
    Step(40);
    EXPECT_FALSE(chest.IsOnScreen());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(collected);
    EXPECT_EQ(Config::GetChestCountStar(), 15);
    EXPECT_EQ(Config::currCoin, coins);
    // Opened with a handler for this opening: it hears the close once.
    int heard = 0;
    ASSERT_TRUE(chest.OpenChestPopup(true, [&](bool c) {
        EXPECT_FALSE(c);
        ++heard;
    })) << "a closed chest stays ready";
    Step(400);
    chest.TouchClose();
    Step(40);
    EXPECT_EQ(heard, 1);
    // This opening passes no handler, so a leftover one from the second opening would raise heard
    // to 2.
    ASSERT_TRUE(chest.OpenChestPopup(true));
    Step(400);
    chest.TouchClose();
    Step(40);
    EXPECT_EQ(heard, 1) << "the handler belonged to the earlier opening";
}

// 14 is one star below the 15 that the other tests open with, so this pins the threshold. The
// refused call must neither show the popup nor touch the stars.
TEST_F(StarChest, AChestThatIsNotFullDoesNotOpen) {
    Config::SetChestCountStar(14);
    EXPECT_FALSE(Chest().OpenChestPopup(true));
    EXPECT_FALSE(Chest().IsOnScreen());
    EXPECT_EQ(Config::GetChestCountStar(), 14);
}

// The chest opens on the menu, so its pictures for docs/popups.md are drawn here:
//   TILETRIO_DOC_SHOTS=docs/popups build/default/tests/chest_popup_test --gtest_filter=*Pictures*
TEST_F(StarChest, PicturesOfTheOpeningForTheDocs) {
    const char* dir = std::getenv("TILETRIO_DOC_SHOTS");
    // An ordinary test run stops here, before a window or renderer is created.
    if (!dir) GTEST_SKIP() << "set TILETRIO_DOC_SHOTS to a folder to draw the pictures";
    auto made = engine::Window::Create(true);
    ASSERT_TRUE(made.window) << made.error;
    engine::Renderer renderer;
    renderer.SetTarget(made.window->GetRenderer());
    // Seeding comes before the opening, where the rewards are drawn, so the pictures show the same
    // rewards each time.
    engine::random::Seed(4);
    Config::SetChestCountStar(15);
    ASSERT_TRUE(Chest().OpenChestPopup(true));
    // Frames counted from the opening: 60 is before the panel appears at 156, 192 lies between the
    // first reward at 186 and the video button at 210, and 400 is after the close button at 390.
    const std::pair<int, const char*> shots[] = {
        {60, "chest_popup_shake.png"}, {192, "chest_popup_open.png"}, {400, "chest_popup.png"}};
    int frame = 0;
    for (auto [at, name] : shots) {
        // Steps by the difference from the last picture: 60, 132 and 208 frames. The list
        // therefore has to stay in ascending order.
        Step(at - frame);
        frame = at;
        renderer.Draw(engine::App::Get().Scenes());
        EXPECT_TRUE(renderer.SavePng(std::string(dir) + "/" + name)) << name;
    }
}

}  // namespace
}  // namespace economy_test

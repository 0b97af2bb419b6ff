// Two popups over a level, closed in either order, in the same frame or the second while the
// first is still fading: play resumes when the last one has left the screen and not a frame
// before, and the star score stands still while either is up.
#include <functional>

#include "data/config.h"
#include "end_flow_fixture.h"
#include "popups/rate_popup.h"
#include "popups/buy_item_popup.h"
#include "popups/reward_popup.h"
#include "popups/spin_popup.h"
#include "screen/star_group.h"
#include "shop/shop_popup2.h"
#include "support/game_screen_now.h"

namespace popups_test {
namespace {

class PopupPairs : public EndFlowTest {
protected:
    template <class T>
    static T& Get() {
        return *PopupHost::Current()->Get<T>();
    }
    // Steps until the popup is on screen and takes taps.
    void StepUntilReady(const Popup& p) {
        ASSERT_GT(StepUntil([&] { return p.IsOnScreen() && !p.IsLocked(); }, 120), 0) << p.PopupName();
    }
};

// One popup of a pair: how the player opens it over what is on screen, and how it closes.
struct Side {
    const char* name;
    std::function<void(GamePlayManager&)> open;
    std::function<void()> close;
};

TEST_F(PopupPairs, PlayResumesWhenTheLastOfTwoPopupsHasGoneInEitherOrder) {
    auto pause = Side{"PausePopup2", [](GamePlayManager& gpm) { gpm.Top().TouchPause(); },
                      [] { Get<PausePopup2>().TouchClose(); }};
    auto shop = Side{"ShopPopup2", [](GamePlayManager& gpm) { gpm.OpenShopPopup(); },
                     [] { Get<ShopPopup2>().TouchClose(); }};
    // The rate popup comes half a second after the pause popup's rate button.
    auto rate = Side{"RatePopup", [](GamePlayManager&) { Get<PausePopup2>().TouchRate(); },
                     [] { Get<RatePopup>().TouchClose(); }};
    // A loss, and the revive for coins that closes it.
    auto lose = Side{"LosePopup2", [](GamePlayManager& gpm) { gpm.Flow().SetGameLose(); },
                     [] { Get<LosePopup2>().TouchContinue_Coin(); }};
    auto booster = Side{"BuyItemPopup", [](GamePlayManager& gpm) { gpm.Boosters().OpenBuyItemPopup(ITEMHELP_TYPE::UNDO); },
                        [] { Get<BuyItemPopup>().TouchClose(); }};
    auto spin = Side{"SpinPopup", [](GamePlayManager& gpm) { gpm.Top().TouchWatchVideo(); },
                     [] { Get<SpinPopup>().TouchClose(); }};
    // The wheel's prize.
    auto reward = Side{"RewardPopup",
                       [](GamePlayManager& gpm) { gpm.OpenRewardPopup({{SHOPITEM::COIN, 30, 0}}, true, true); },
                       [] { Get<RewardPopup>().TouchClose(); }};
    struct Pair {
        Side under, over;
    };
    const Pair pairs[] = {{pause, rate}, {pause, shop}, {lose, shop}, {booster, shop}, {spin, reward}};
    struct Order {
        const char* name;
        bool overFirst;
        int framesBetween;  // 0: both in the same frame
    };
    const Order orders[] = {{"under first, at once", false, 0},
                            {"over first, at once", true, 0},
                            {"under first, the other within its fade", false, 6},
                            {"over first, the other within its fade", true, 6}};
    for (const Pair& pair : pairs) {
        for (const Order& order : orders) {
            SCOPED_TRACE(std::string(pair.under.name) + " + " + pair.over.name + ", " + order.name);
            Config::SetCoin(1000);  // the revive's price
            GamePlayManager& gpm = Play(8);
            StarGroup& stars = *gpm.Top().starGroup;
            stars.countDownTimeA = 1e6f;  // past the grace period: the score drains in play
            Step();
            PopupHost& host = *PopupHost::Current();
            pair.under.open(gpm);
            StepUntilReady(*host.Find(pair.under.name));
            pair.over.open(gpm);
            ASSERT_GT(StepUntil([&] { return host.IsOnScreen(pair.over.name); }, 60), 0);
            StepUntilReady(*host.Find(pair.over.name));
            const float score = stars.score;

            const Side& first = order.overFirst ? pair.over : pair.under;
            const Side& second = order.overFirst ? pair.under : pair.over;
            first.close();
            Step(order.framesBetween);
            ASSERT_FALSE(host.OnScreen().empty()) << "the first popup had gone before the second was closed";
            second.close();
            int frame = 0;
            for (; frame < 120 && !host.OnScreen().empty(); ++frame) {
                EXPECT_NE(test_support::PlayNow().gameState, GAME_STATE::PLAYING) << "frame " << frame;
                EXPECT_EQ(stars.score, score) << "frame " << frame;
                Step();
            }
            ASSERT_TRUE(host.OnScreen().empty()) << host.OnScreen().front() << " stayed";
            EXPECT_EQ(test_support::PlayNow().gameState, GAME_STATE::PLAYING);
            EXPECT_EQ(stars.score, score);
            Step(30);
            EXPECT_LT(stars.score, score) << "play goes on";
        }
    }
}

}  // namespace
}  // namespace popups_test

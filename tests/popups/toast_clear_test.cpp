// A toast raised while a popup is open hides none of what the player reads or taps on it: for every
// popup of the game screen and the toasts it can raise, no toast's rectangle, at any frame of its
// rise, meets the popup's title, buttons, stars or coin counter, with the banner ad on screen.
#include <fmt/format.h>

#include <algorithm>

#include "ads/ads_config.h"
#include "economy_fixture.h"
#include "engine/automation.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "popups/lose_popup2.h"
#include "popups/win_popup2.h"
#include "ui/toast_room.h"

namespace economy_test {
namespace {

using engine::Rect;

// A node's rectangle as drawn, in its root canvas's space (reference pixels, origin centre, y up).
Rect DrawnRect(const engine::Node& n) {
    const engine::Node& space = *engine::Canvas::RootOf(&n)->GetNode();
    const Rect r = n.LocalRect();
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (engine::Vec2 c : {engine::Vec2{r.x, r.y}, engine::Vec2{r.x + r.w, r.y}, engine::Vec2{r.x, r.y + r.h}, engine::Vec2{r.x + r.w, r.y + r.h}}) {
        const engine::Vec2 p = space.WorldToLocal(n.LocalToWorld(c));
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The backgrounds of the toasts on screen (the template stays inactive).
std::vector<const engine::Node*> ToastsOnScreen() {
    std::vector<const engine::Node*> out;
    NotificationPopup* host = NotificationPopup::Current();
    if (!host) return out;
    for (const auto& c : host->GetNode()->Children())
        if (c->ActiveInHierarchy())
            if (auto* item = c->GetComponent<ItemNotification>(); item && item->bg) out.push_back(item->bg->GetNode());
    return out;
}

struct Case {
    const char* popup;
    std::function<void(GamePlayManager&)> open;
    std::vector<std::string> parts;  // paths of the parts no toast may cover, under the popup ("=": anywhere)
    std::vector<std::string> toasts;
};

class ToastsClearOfPopups : public EconomyFixture {
protected:
    void ShowBanner() {
        AdsConfig c = AdsConfig::Load();
        c.simulated.fill = true;
        c.simulated.initDelaySeconds = 0.05f;
        c.simulated.loadDelaySeconds = 0.05f;
        API::UseConfigForTests(c);
        ASSERT_NE(API::CreatePersistent(), nullptr);
        ASSERT_GT(StepUntil([] { return API::BannerHeight() > 0; }, 120), 0) << "no banner";
    }
};

}  // namespace

TEST_F(ToastsClearOfPopups, NoToastMeetsATitleButtonStarOrCoinCounter) {
    const std::vector<std::string> boosterParts = {"popup/ribbon", "popup/btnWatchAds", "popup/btnClose"};
    const std::vector<Case> cases = {
        {"BuyItemPopup", [](GamePlayManager& g) { g.Boosters().OpenBuyItemPopup(ITEMHELP_TYPE::SHUFFLE); }, boosterParts,
         {"Buy Success!", "Not enough Coin!"}},
        {"FreeItemPopup", [](GamePlayManager& g) { g.Boosters().OpenFreeItemPopup(ITEMHELP_TYPE::UNDO); }, boosterParts,
         {"No Video Available!"}},
        {"ShopPopup2", [](GamePlayManager& g) { g.OpenShopPopup(); },
         {"popup/ribbon", "popup/coinGroup", "btnClose", "=ShopOffer0/freeCoinGroup/btnBuy", "=ShopOffer1/videoCoinGroup/btnBuy",
          "=ShopOffer2/itemGroup/btnBuy"},
         {"Buy Success!", "Not enough Coin!", "No Video Available!", "Claim Reward Fail!"}},
        {"SpinPopup", [](GamePlayManager& g) { g.Top().OpenSpinPopup(); },
         {"popup/ribbon", "popup/spinObj", "popup/pointer", "popup/btnWatchAds", "popup/btnCoin", "popup/btnClose",
          "popup/coinGroup", "=TopBar/coinGroup"},
         {"No Video Available!", "Not enough Coin!"}},
        {"WinPopup2", [](GamePlayManager&) { PopupHost::Current()->Get<WinPopup2>()->ShowWinPopup(8, 3, 10); },
         {"popupReward/ribbon", "popupReward/stars/star1", "popupReward/stars/star2", "popupReward/stars/star3",
          "popupReward/btnClaimxReward", "popupReward/btnClaim"},
         {"No Video Available!", "Claim Reward Fail!"}},
        {"LosePopup2", [](GamePlayManager&) { PopupHost::Current()->Get<LosePopup2>()->ShowLosePopup(8, false); },
         {"popupReward/ribbon", "popupReward/btnContinue_Video", "popupReward/btnContinue_Coin", "popupReward/btnNoThanks"},
         {"No Video Available!", "Revive Fail!"}},
        {"RewardPopup", [](GamePlayManager& g) { g.OpenRewardPopup({{SHOPITEM::COIN, 100, 0}}, true); },
         {"popup/ribbon", "popup/btnClose"}, {"No Video Available!"}},
    };
    ShowBanner();
    int framesChecked = 0;
    for (const Case& c : cases) {
        GamePlayManager& gpm = Playing(8);
        c.open(gpm);
        StepSeconds(3.5f);  // every part has shown (the lose popup's "No, thanks" comes at 2.8 s)
        std::vector<std::pair<std::string, Rect>> parts;
        for (const std::string& p : c.parts) {
            const std::string path = p.starts_with("=") ? p.substr(1) : std::string(c.popup) + "/" + p;
            engine::Node* n = engine::AutomationDriver::FindActive(path);
            ASSERT_NE(n, nullptr) << path << " is not on screen";
            parts.emplace_back(p, DrawnRect(*n));
        }
        const engine::Node& canvas = *engine::Canvas::RootOf(NotificationPopup::Current()->GetNode())->GetNode();
        const float bannerTop = -0.5f * canvas.Size().y + API::BannerHeight() * engine::ReferenceScale();
        for (const std::string& text : c.toasts) {
            SCOPED_TRACE(fmt::format("{}: \"{}\"", c.popup, text));
            NotificationPopup::AddNotification(text);
            // Every frame of the toast's life, while its text can still be read.
            for (int f = 0; f < 36; ++f) {
                for (const engine::Node* t : ToastsOnScreen()) {
                    const Rect r = DrawnRect(*t);
                    for (const auto& [name, part] : parts)
                        EXPECT_FALSE(Overlap(r, part)) << "frame " << f << ": the toast at y " << r.y << ".." << r.y + r.h << " covers "
                                                       << name << " at y " << part.y << ".." << part.y + part.h;
                    EXPECT_GE(r.y, bannerTop - 0.5f) << "frame " << f << ": under the banner";
                    ++framesChecked;
                }
                Step();
            }
        }
    }
    EXPECT_GT(framesChecked, 300);
}

// The gap finder on its own: the nearest gap that holds the whole rise, else the tallest with a
// shorter rise, else none.
TEST(ToastRoom, FindsTheNearestGapOrTheTallestWithAShorterRise) {
    using toast_room::Span;
    struct C {
        const char* what;
        std::vector<Span> blocked;
        std::optional<toast_room::Path> want;
    };
    const Span room{-800, 900};
    const std::vector<C> cases = {
        {"nothing in the way", {}, toast_room::Path{200, 300}},
        {"a part under the start: the toast starts just above it", {{100, 200}}, toast_room::Path{265, 300}},
        {"a part over the path: the nearer gap, below", {{310, 400}}, toast_room::Path{-55, 300}},
        {"no gap holds the rise: the tallest, rising less", {{-500, 0}, {200, 700}}, toast_room::Path{-735, 170}},
        {"no gap holds the toast", {{-800, 0}, {100, 900}}, std::nullopt},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = toast_room::PlaceToast(room, c.blocked, 130, 300, 200);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (!got) continue;
        EXPECT_FLOAT_EQ(got->startY, c.want->startY);
        EXPECT_FLOAT_EQ(got->rise, c.want->rise);
    }
}

}  // namespace economy_test

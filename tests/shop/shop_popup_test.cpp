// The coin shop and the coin counter: packs for coins, the free coins of the day and the coin
// videos across midnight and with the clock set back, the more-offers state, and counters
// that punch on every change.
#include "popups/economy_fixture.h"
#include "popups/count_down_time_group.h"
#include "shop/coin_group.h"
#include "shop/item_shop.h"
#include "support/log_capture.h"
#include "ui/refused_tap.h"
#include "ui/scroll_view.h"
#include "support/game_screen_now.h"

namespace economy_test {
namespace {

// These tests drive the coin shop as a player would: the fixture starts a level, opens the popup
// over it, steps frames until the opening timeline is done, then taps rows and reads back labels,
// toasts and the saved counts. Coins, boosters and the daily records live in the static Config,
// which the tests set up before tapping and compare afterwards. Days pass only through the device
// clock, which is pinned before the shop opens and moved by hand later. The two table parsers and
// their fallback loaders are checked without the fixture.
class CoinShop : public EconomyFixture {
protected:
    // Returns the shop after 40 frames, about 0.67 s, so that its opening timeline has run and the
    // rows can be used. A test about the timeline itself has to open the popup directly.
    ShopPopup2& OpenShop() {
        GamePlayManager& gpm = Playing();
        gpm.OpenShopPopup();
        ShopPopup2& shop = Get<ShopPopup2>();
        Step(40);
        return shop;
    }
    // The row showing an offer of a kind (the first such offer).
    template <class T>
    T* Row(ShopPopup2& shop, ShopOffer::Kind kind, int nth = 0) {
        // ListedOffers holds indexes into table.offers, in the order shown, while the scroll view
        // finds cells by position in that list. So i, not the offer's own index, goes to
        // CellOfItem.
        for (size_t i = 0; i < shop.ListedOffers().size(); ++i) {
            const int offer = shop.ListedOffers()[i];
            // The order of the conditions matters. The more-offers row is listed as -1 and must be
            // skipped before it is cast to an index, and nth is counted down only on offers of the
            // wanted kind: with nth = 1 the first match is passed over and the second is taken.
            if (offer < 0 || shop.table.offers[size_t(offer)].kind != kind || nth-- > 0) continue;
            engine::Node* cell = shop.scrollView->GetComponent<ScrollView>()->CellOfItem(int(i));
            return cell ? cell->GetComponentInChildren<T>() : nullptr;
        }
        // Null means that no listed offer of this kind was found; a missing cell also gives null
        // above. Tests assert on the row before using it where it is first fetched.
        return nullptr;
    }
    // Closes and opens again with 40 frames after each, so neither timeline cuts into the other.
    // Callers fetch their rows anew afterwards instead of keeping the old pointers.
    void Reopen(ShopPopup2& shop) {
        shop.TouchClose();
        Step(40);
        shop.OpenPopup();
        Step(40);
    }
};

TEST(ShopTable, TheShippedFileValidatesAndBadFilesAreRefused) {
    ShopTable t;
    std::string error;
    const auto text = engine::Resources().LoadText("Config/shop");
    ASSERT_TRUE(text);
    ASSERT_TRUE(ParseShopTable(*text, t, error)) << error;
    const struct {
        const char* text;
        const char* why;
    } bad[] = {
        {"[]", "not an object"},
        {R"({"offers": []})", "no offers"},
        {R"({"offers": [{"kind": "item", "item": {"shopItemType": "UNDO", "countItem": 3}}]})", "no price"},
        {R"({"offers": [{"kind": "freeCoin", "item": {"shopItemType": "UNDO", "countItem": 3}}]})", "gift of boosters"},
        {R"({"offers": [{"kind": "gift", "item": {"shopItemType": "COIN", "countItem": 3}}]})", "unknown kind"},
        {R"({"offers": [{"kind": "item", "item": {"shopItemType": "COIN", "countItem": 0, "price": 5}}]})", "count 0"},
    };
    // Only the refusal is checked. The text in why names the case when the test fails and is not
    // compared with the parser's error.
    for (const auto& b : bad) EXPECT_FALSE(ParseShopTable(b.text, t, error)) << b.why;
}

TEST(SpinTable, TheShippedFileValidatesAndBadFilesAreRefused) {
    SpinWheelTable t;
    std::string error;
    const auto text = engine::Resources().LoadText("Config/spin_wheel");
    ASSERT_TRUE(text);
    ASSERT_TRUE(ParseSpinWheelTable(*text, t, error)) << error;
    EXPECT_EQ(t.listDatas, DefaultSpinWheelTable().listDatas) << "the built-in values are the shipped ones";
    EXPECT_EQ(t.listPercents, DefaultSpinWheelTable().listPercents);
    // Eight equal rewards that are valid in themselves. The parse just below accepts them with
    // eight weights of 1, so the refusals that reuse them come from the weights alone.
    const std::string eight = R"([{"shopItemType":"COIN","countItem":5},{"shopItemType":"COIN","countItem":5},
        {"shopItemType":"COIN","countItem":5},{"shopItemType":"COIN","countItem":5},{"shopItemType":"COIN","countItem":5},
        {"shopItemType":"COIN","countItem":5},{"shopItemType":"COIN","countItem":5},{"shopItemType":"COIN","countItem":5}])";
    EXPECT_TRUE(ParseSpinWheelTable(R"({"rewards":)" + eight + R"(,"weights":[1,1,1,1,1,1,1,1]})", t, error)) << error;
    // In turn: seven weights for eight rewards, weights that add up to 0 and so leave nothing to
    // draw, a negative weight, a weight that is text, no rewards, text that is not JSON, and
    // brackets nested 100000 deep, which must be refused without exhausting the stack.
    const std::string bad[] = {
        R"({"rewards":)" + eight + R"(,"weights":[1,1,1,1,1,1,1]})",
        R"({"rewards":)" + eight + R"(,"weights":[0,0,0,0,0,0,0,0]})",
        R"({"rewards":)" + eight + R"(,"weights":[1,1,1,1,1,1,1,-1]})",
        R"({"rewards":)" + eight + R"(,"weights":[1,1,1,1,1,1,1,"x"]})",
        R"({"rewards":[],"weights":[1,1,1,1,1,1,1,1]})",
        "not json",
        std::string(100000, '[') + std::string(100000, ']'),
    };
    for (const auto& b : bad) EXPECT_FALSE(ParseSpinWheelTable(b, t, error)) << b;
}

TEST(EconomyTables, AMissingOrDamagedFileFallsBackToTheBuiltInValuesWithOneLine) {
    // Logging must be on for the captures to count lines. The checks here are all EXPECT, so a
    // failed one still reaches the call at the end that turns logging off again.
    engine::log::SetEnabled(true);
    {
        // Each load has its own capture in its own scope, so the count of 1 belongs to that load
        // alone.
        test_support::LogCapture log;
        const SpinWheelTable t = LoadSpinWheelTable("Config/no_such_wheel");
        EXPECT_EQ(t.listDatas, DefaultSpinWheelTable().listDatas);
        EXPECT_EQ(t.listPercents, DefaultSpinWheelTable().listPercents);
        EXPECT_EQ(log.Count("Config/no_such_wheel"), 1);
    }
    {
        test_support::LogCapture log;
        const ShopTable t = LoadShopTable("Layout/play");  // a file of another shape
        EXPECT_EQ(t.offers.size(), DefaultShopTable().offers.size());
        EXPECT_EQ(log.Count("Layout/play"), 1);
    }
    engine::log::SetEnabled(false);
}

TEST_F(CoinShop, OpeningTimelineRaisesTheBlockerUntilThePanelHasShown) {
    GamePlayManager& gpm = Playing();
    gpm.OpenShopPopup();
    ShopPopup2& shop = Get<ShopPopup2>();
    EXPECT_TRUE(shop.IsLocked());
    EXPECT_FALSE(shop.popup->GetNode()->ActiveSelf());
    // Each count starts where the previous one stopped. The panel shows 6 frames after opening and
    // the close button 6 frames after the panel, 12 frames in all, or 0.2 s.
    EXPECT_EQ(FramesUntil([&] { return shop.popup->GetNode()->ActiveSelf(); }), 6);  // 0.1 s
    EXPECT_EQ(FramesUntil([&] { return Shown(shop.btnClose); }), 6);                // 0.2 s
    EXPECT_GT(FramesUntil([&] { return !shop.IsLocked(); }), 0);
}

TEST_F(CoinShop, APackCostsExactlyItsPriceAndNeedsAllOfIt) {
    ShopPopup2& shop = OpenShop();
    ItemShop* pack = Row<ItemShop>(shop, ShopOffer::Kind::Item);
    ASSERT_NE(pack, nullptr);
    // A copy, so the expected price and count stay fixed whatever the purchase does to the row.
    const ConfigItemShopData offer = pack->itemShopData;
    ASSERT_EQ(offer.shopItemType, SHOPITEM::UNDO);
    EXPECT_EQ(pack->txtCounItem->Text(), "x" + std::to_string(offer.countItem));
    EXPECT_EQ(pack->txtPrice->Text(), std::to_string(offer.price));
    const int undo = Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO);
    // One coin short is the nearest failing case. Setting exactly the price later is the nearest
    // passing one and must leave 0.
    Config::SetCoin(offer.price - 1);
    // Reading the toasts also empties the list, so this call drops earlier ones and the next sees
    // only what the tap raised.
    Toasts();
    pack->TouchBuy();
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Not enough Coin!"}));
    EXPECT_EQ(Config::currCoin, offer.price - 1);
    Config::SetCoin(offer.price);
    pack->TouchBuy();
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Buy Success!"}));
    EXPECT_EQ(Config::currCoin, 0);
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO), undo + offer.countItem);
    // The booster button of the game screen under the popup must show the new count at once,
    // without the shop being closed.
    EXPECT_EQ(test_support::ScreenNow()->Boosters().txtUndoCount->Text(), std::to_string(undo + offer.countItem));
}

TEST_F(CoinShop, MoreOffersShowTheHiddenPacksUntilTheNextOpening) {
    ShopPopup2& shop = OpenShop();
    auto hidden = [&] {
        int n = 0;
        for (const ShopOffer& o : shop.table.offers) n += o.behindMoreOffers;
        return n;
    };
    const int total = int(shop.table.offers.size());
    // Without a hidden pack the counts below would prove nothing.
    ASSERT_GT(hidden(), 0);
    // The hidden packs are left out and one row is added for more offers: 9 offers with 3 hidden
    // would list 9 - 3 + 1 = 7 rows. After the tap that extra row is gone too, which leaves the
    // plain total.
    EXPECT_EQ(int(shop.ListedOffers().size()), total - hidden() + 1);
    EXPECT_EQ(shop.ListedOffers().back(), -1) << "the more-offers row ends the list";
    shop.TouchLoadMore();
    EXPECT_EQ(int(shop.ListedOffers().size()), total);
    Reopen(shop);
    EXPECT_EQ(int(shop.ListedOffers().size()), total - hidden() + 1);
}

TEST_F(CoinShop, FreeCoinsOncePerCalendarDayAcrossMidnight) {
    // The last half minute of a year. Month and day drop from 12-31 to 01-01, so a day comparison
    // that left out the year would take the new day for an earlier one.
    PinClock("2026-12-31T23:59:30");
    ShopPopup2& shop = OpenShop();
    auto* free = Row<ItemShop_FreeCoin>(shop, ShopOffer::Kind::FreeCoin);
    ASSERT_NE(free, nullptr);
    EXPECT_TRUE(free->btnBuy->Interactable());
    Config::SetCoin(0);
    free->TouchBuy();
    // TouchBuy is called directly, past the disabled button, so the handler itself must refuse the
    // second gift.
    free->TouchBuy();
    EXPECT_EQ(Config::currCoin, free->itemShopData.countItem) << "once a day";
    EXPECT_FALSE(free->btnBuy->Interactable());
    // Opening again on the same day shows that the claim is kept outside the popup's own state.
    Reopen(shop);
    EXPECT_FALSE(Row<ItemShop_FreeCoin>(shop, ShopOffer::Kind::FreeCoin)->btnBuy->Interactable());
    // Past midnight (the new year's day code is larger), the next opening offers them again.
    engine::device_clock::Advance(60);
    // The 60 seconds take the clock from 23:59:30 past midnight to the first minute of 2027.
    Reopen(shop);
    free = Row<ItemShop_FreeCoin>(shop, ShopOffer::Kind::FreeCoin);
    EXPECT_TRUE(free->btnBuy->Interactable());
    free->TouchBuy();
    // The balance started at 0, so two gifts and nothing else make it up.
    EXPECT_EQ(Config::currCoin, 2 * free->itemShopData.countItem);
}

TEST_F(CoinShop, FreeCoinsStayTakenWhenTheClockIsSetBack) {
    PinClock("2026-06-10T10:00:00");
    ShopPopup2& shop = OpenShop();
    Row<ItemShop_FreeCoin>(shop, ShopOffer::Kind::FreeCoin)->TouchBuy();
    const int coins = Config::currCoin;
    PinClock("2026-06-09T10:00:00");  // a day back
    // The gift was taken on June 10 and the clock now says June 9. A different day is not enough:
    // only a day later than the recorded one brings the gift back, as June 11 does below.
    Reopen(shop);
    auto* free = Row<ItemShop_FreeCoin>(shop, ShopOffer::Kind::FreeCoin);
    EXPECT_FALSE(free->btnBuy->Interactable());
    free->TouchBuy();
    EXPECT_EQ(Config::currCoin, coins) << "no second gift by turning the clock back";
    PinClock("2026-06-11T00:00:01");
    Reopen(shop);
    EXPECT_TRUE(Row<ItemShop_FreeCoin>(shop, ShopOffer::Kind::FreeCoin)->btnBuy->Interactable());
}

TEST_F(CoinShop, VideoCoinsRefillToTenOnANewDayAndNotWhenTheClockIsSetBack) {
    PinClock("2026-06-10T23:00:00");
    // Both records are written after the clock is pinned, so the count of 0 belongs to June 10.
    Config::SetDaily_VideoCoin();
    Config::SetDaily_VideoCoin_Count(0);  // today's ten are used up
    ShopPopup2& shop = OpenShop();
    auto* video = Row<ItemShop_VideoCoin>(shop, ShopOffer::Kind::VideoCoin);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->txtCountVideo->Text(), "0 left today");
    EXPECT_FALSE(video->btnBuy->Interactable());
    PinClock("2026-06-09T23:00:00");
    Reopen(shop);
    EXPECT_EQ(Row<ItemShop_VideoCoin>(shop, ShopOffer::Kind::VideoCoin)->txtCountVideo->Text(), "0 left today");
    // The first second of the new day already counts as the next day.
    PinClock("2026-06-11T00:00:00");
    Reopen(shop);
    video = Row<ItemShop_VideoCoin>(shop, ShopOffer::Kind::VideoCoin);
    EXPECT_EQ(video->txtCountVideo->Text(), "10 left today");
    EXPECT_TRUE(video->btnBuy->Interactable());
    // The saved count must be refilled as well, not just the label.
    EXPECT_EQ(Config::GetDaily_VideoCoin_Count(), 10);
    // Without a video: the toast, the count unchanged, and the free coins untouched.
    Toasts();
    video->TouchBuy();
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"No Video Available!"}));
    // A tap that plays no video must not use up one of the ten.
    EXPECT_EQ(Config::GetDaily_VideoCoin_Count(), 10);
    EXPECT_TRUE(Config::CheckDaily_FreeCoin());
}

TEST_F(CoinShop, EveryCoinCounterPunchesOncePerChange) {
    GamePlayManager& gpm = Playing();
    gpm.OpenShopPopup();
    Step(40);
    std::vector<CoinGroup*> counters;
    // A missing counter is skipped here, and the size check below then stops the test before it
    // reads counters[0].
    for (auto* root : {gpm.GetNode()->GetScene()->Find("coinGroup")})
        if (root) counters.push_back(root->GetComponent<CoinGroup>());
    counters.push_back(Get<ShopPopup2>().coinGroup.Get());
    ASSERT_EQ(counters.size(), 2u);
    // Opening the shop may already have punched a counter, so only the difference from here on is
    // compared.
    std::vector<int> before;
    for (auto* c : counters) before.push_back(c->PunchCount());
    // No frame runs between the three changes, so each must be counted on its own even though the
    // punches overlap. The label ends on the last value.
    Config::SetCoin(321);
    Config::SetCoin(322);
    Config::SetCoin(0);
    for (size_t i = 0; i < counters.size(); ++i) {
        EXPECT_EQ(counters[i]->PunchCount(), before[i] + 3) << i;
        EXPECT_EQ(counters[i]->txtCoin->Text(), "0") << i;
    }
    // The punch: three loops of 0.2 s, back at rest.
    EXPECT_TRUE(counters[0]->Punch().IsActive());
    // Three loops of 0.2 s are 0.6 s, or 36 frames; the 37th gives a frame of margin. The scale
    // must return to 1, or repeated punches would leave the label at a wrong size.
    Step(37);
    EXPECT_FALSE(counters[0]->Punch().IsActive());
    EXPECT_NEAR(counters[0]->txtCoin->GetNode()->LocalScale().x, 1.0f, 1e-4f);
}


// A row's part by name, and whether it shows.
bool Showing(engine::Component* row, const char* path) {
    // A node that is not found counts as not showing. An expectation of false therefore proves
    // something only if the same path is also seen showing, as the tests below do in the row's
    // other state.
    engine::Node* n = row->GetNode()->Find(path);
    return n && n->ActiveInHierarchy();
}
std::string TextOf(engine::Component* row, const char* path) {
    engine::Node* n = row->GetNode()->Find(path);
    // A missing node or label gives "(none)", which cannot be confused with a label whose text is
    // empty.
    auto* t = n ? n->GetComponent<engine::TextLabel>() : nullptr;
    return t ? t->Text() : std::string("(none)");
}
// The label's text fits inside its own rectangle (with the game's font loaded).
void ExpectFits(engine::Component* row, const char* path) {
    // The path must exist, since neither the node nor its label is checked for null.
    auto* t = row->GetNode()->Find(path)->GetComponent<engine::TextLabel>();
    const engine::Vec2 size = t->PreferredSize();
    // A width above 0 shows that there was text to measure; an empty label would fit anywhere.
    EXPECT_GT(size.x, 0) << path;
    EXPECT_LE(size.x, t->GetNode()->Size().x) << path << ": " << t->Text();
    // The height may pass the rectangle by 12 units, while the width gets no allowance.
    EXPECT_LE(size.y, t->GetNode()->Size().y + 12) << path;
}

// The taken daily gift says "Claimed" and the time to the next one, read from the device clock;
// a tap on it answers; left on screen past midnight, the row offers the gift again.
TEST_F(CoinShop, ATakenDailyGiftSaysClaimedAndCountsToMidnight) {
    PinClock("2026-06-10T22:15:00");
    ShopPopup2& shop = OpenShop();
    auto* free = Row<ItemShop_FreeCoin>(shop, ShopOffer::Kind::FreeCoin);
    ASSERT_NE(free, nullptr);
    EXPECT_TRUE(Showing(free, "btnBuy/txtFree"));
    EXPECT_FALSE(Showing(free, "btnBuy/txtClaimed"));
    free->TouchBuy();
    EXPECT_FALSE(free->btnBuy->Interactable());
    EXPECT_FALSE(Showing(free, "btnBuy/txtFree"));
    EXPECT_TRUE(Showing(free, "btnBuy/txtClaimed"));
    EXPECT_EQ(TextOf(free, "btnBuy/txtClaimed"), "Claimed");
    engine::Image* picture = free->btnBuy->GetNode()->GetComponent<engine::Image>();
    const auto grey = engine::Resources().LoadTexture("UI/Popup/btn_grey");
    EXPECT_EQ(picture->GetTexture(), grey) << "a taken gift looks unavailable";
    // Computed from the clock at each call, so the expected text moves along with the row's.
    auto wait = [] { return CountDownTimeGroup::FormatCountDown(double(Config::GetSecondsToNextDay())); };
    EXPECT_EQ(TextOf(free, "btnBuy/txtNextGift"), "Next in " + wait());
    // From 22:15:00 there are 1 h 45 min to midnight, and slightly less once the shop has opened,
    // hence 01:44. Only the first five characters are compared, so the seconds stay free.
    EXPECT_EQ(wait().substr(0, 5), "01:44") << "to midnight";
    ExpectFits(free, "btnBuy/txtClaimed");
    ExpectFits(free, "btnBuy/txtNextGift");
    // Half an hour in the background: the next refresh reads the clock.
    engine::device_clock::Advance(1800);
    // Moving the clock runs no frames. These 7, just over 0.1 s, give the row time to refresh, and
    // 01:44 less 30 minutes is 01:14.
    Step(7);
    EXPECT_EQ(TextOf(free, "btnBuy/txtNextGift"), "Next in " + wait());
    EXPECT_EQ(wait().substr(0, 5), "01:14");
    Toasts();
    // Goes through the button's own click handling and not TouchBuy, because the answer to a
    // refused tap, a toast and a shake, is what is tested.
    free->btnBuy->OnPointerClick();  // a finger on the grey button
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Next gift in " + wait()}));
    EXPECT_TRUE(free->btnBuy->GetNode()->GetComponent<RefusedTap>()->IsShaking());
    // Midnight comes while the shop is open.
    engine::device_clock::Advance(double(Config::GetSecondsToNextDay()));
    // The clock has moved by exactly the seconds that were left. The shop is not reopened, so the
    // same row must change by itself.
    Step(7);
    EXPECT_TRUE(free->btnBuy->Interactable());
    EXPECT_TRUE(Showing(free, "btnBuy/txtFree"));
    EXPECT_FALSE(Showing(free, "btnBuy/txtClaimed"));
    EXPECT_NE(picture->GetTexture(), grey) << "the new day's gift looks available again";
    const int coins = Config::currCoin;
    free->TouchBuy();
    EXPECT_EQ(Config::currCoin, coins + free->itemShopData.countItem) << "the new day's gift";
}

// The day's ten coin videos used up: the row says so and when the next ones come, and refills
// at midnight while it is on screen.
TEST_F(CoinShop, UsedUpCoinVideosSayWhenTheNextOnesCome) {
    PinClock("2026-06-10T23:00:00");
    Config::SetDaily_VideoCoin();
    Config::SetDaily_VideoCoin_Count(0);
    ShopPopup2& shop = OpenShop();
    auto* video = Row<ItemShop_VideoCoin>(shop, ShopOffer::Kind::VideoCoin);
    ASSERT_NE(video, nullptr);
    Step(7);
    EXPECT_FALSE(video->btnBuy->Interactable());
    EXPECT_FALSE(Showing(video, "btnBuy/txtWatch"));
    EXPECT_TRUE(Showing(video, "btnBuy/txtAllWatched"));
    // Eight characters are the length of "More in "; the time after them is not compared here.
    EXPECT_EQ(TextOf(video, "btnBuy/txtNextVideos").substr(0, 8), "More in ");
    ExpectFits(video, "btnBuy/txtAllWatched");
    ExpectFits(video, "btnBuy/txtNextVideos");
    engine::device_clock::Advance(3600);
    // An hour from 23:00 reaches June 11, and the open row must refill by itself as the gift row
    // does.
    Step(7);
    EXPECT_EQ(video->txtCountVideo->Text(), "10 left today");
    EXPECT_TRUE(video->btnBuy->Interactable());
    EXPECT_TRUE(Showing(video, "btnBuy/txtWatch"));
    EXPECT_FALSE(Showing(video, "btnBuy/txtAllWatched"));
}

}  // namespace
}  // namespace economy_test

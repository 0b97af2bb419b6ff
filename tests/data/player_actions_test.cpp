// The player's actions as one table: each action from a known player, what it answers, the
// values after it (in memory and as a new process reads them from the disk) and its store
// writes: one for an action done, none for a refusal.
#include <functional>
#include <string>
#include <vector>

#include "config_fixture.h"
#include "data/chest_rewards.h"
#include "data/player_actions.h"

namespace {

using player_actions::Outcome;

constexpr int kLevel = 4;  // the level the win cases play

// Everything an action may change.
struct Values {
    int coin = 0;
    int undo = 0, suggest = 0, shuffle = 0;
    int currLevel = 0;
    int levelStar = 0;  // of kLevel
    int chestStar = 0;
    std::string chestRewards;  // as stored
    int64_t spinLastTime = 0;
    int freeCoinDay = 0, videoCoinDay = 0, videoCoinCount = 0, freeReviveDay = 0;
    std::string daily;  // the daily records as stored

    // Compares every field, so a field added here is checked by the whole table once Read fills
    // it. One that Read leaves out keeps its default on both sides, and its change goes unseen.
    bool operator==(const Values&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints both sides of a failed comparison
// with it, so it has to stay in the namespace of Values.
void PrintTo(const Values& v, std::ostream* os) {
    *os << "coin " << v.coin << ", boosters " << v.undo << "/" << v.suggest << "/" << v.shuffle << ", level "
        << v.currLevel << ", stars " << v.levelStar << ", chest " << v.chestStar << " [" << v.chestRewards
        << "], spin " << v.spinLastTime << ", days " << v.freeCoinDay << "/" << v.videoCoinDay << "/"
        << v.videoCoinCount << "/" << v.freeReviveDay << ", daily " << v.daily;
}

// Takes one snapshot of the player. The table test calls it before the action, as the base of the
// expected values, then after it, and again after the relaunch. The chest rewards and the daily
// records are taken as raw text from the store.
Values Read() {
    Values v;
    v.coin = Config::currCoin;
    v.undo = Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO);
    v.suggest = Config::GetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST);
    v.shuffle = Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE);
    v.currLevel = Config::currLevel;
    v.levelStar = Config::LevelStar(kLevel);
    v.chestStar = Config::GetChestCountStar();
    v.chestRewards = engine::Prefs().GetString(Config::CHEST_REWARDS);
    v.spinLastTime = Config::GetSpinLastTime();
    v.freeCoinDay = Config::GetDaily_FreeCoin();
    v.videoCoinDay = Config::GetDaily_VideoCoin();
    v.videoCoinCount = Config::GetDaily_VideoCoin_Count();
    v.freeReviveDay = Config::GetDaily_FreeRevive();
    v.daily = engine::Prefs().GetString(daily::KEY);
    return v;
}

// The fields are kind, count and price: one undo for 100 coins. 100 coins buy it and leave 0,
// while 99 answer NotEnoughCoins.
const ConfigItemShopData kUndoFor100{SHOPITEM::UNDO, 1, 100};
const ConfigItemShopData kShufflePack{SHOPITEM::SHUFFLE, 3, 250};
const ConfigItemShopData kGift{SHOPITEM::COIN, 60, 0};
// A kind the actions must refuse. ClaimRewardsOfNoKind puts it after a good coin reward, so a
// claim that paid item by item would show up as 50 coins too many.
const ConfigItemShopData kNoKind{static_cast<SHOPITEM>(9), 1, 10};

struct Case {
    const char* name;
    std::function<void()> before;  // the player before the action (any writes of its own)
    // Its values become the base and its writes are not counted, because the snapshot and the
    // write count are taken after it.
    std::function<Outcome()> action;
    Outcome outcome;
    // Called after the action, so it may read what the action has just stored, as the cases for
    // drawn chest rewards and the daily win do.
    std::function<void(Values&)> change;  // the values before, changed as the action must; null: none
    // Set by hand only for ChestRewardsKeptAreShownAgain, which is Done yet must write nothing.
    int writes = -1;                      // the store's writes; -1: one when done, none when refused
};

// The day code the gifts are stamped with: 20240070 under the pinned clock, 10 March being day 31
// + 29 + 10 of 2024.
int Today() { return Config::GetCurrDayTime(); }

// Clock pinned by the fixture: 2024-03-10 12:00 UTC.
const Case kCases[] = {
    {"RecordWinFirstTime", [] { Config::SetCurrLevel(kLevel); },
     [] {
         const player_actions::WinRecord r = player_actions::RecordWin(kLevel, 3);
         EXPECT_EQ(r.addStar, 3);
         EXPECT_EQ(r.currLevel, kLevel + 1);
         return Outcome::Done;
     },
     Outcome::Done,
     [](Values& v) {
         v.levelStar = 3;
         v.chestStar += 3;
         v.currLevel = kLevel + 1;
     }},
    {"RecordWinBelowTheBest",
     [] {
         // The level is already passed with 3 stars, so a win with 1 gains nothing and leaves both
         // the chest and the current level at 5. The action still answers Done, so one write is
         // expected even with no value changed.
         Config::SetCurrLevel(kLevel + 1);
         Config::SetLevelStar(kLevel, 3);
         Config::SetChestCountStar(5);
     },
     [] {
         EXPECT_EQ(player_actions::RecordWin(kLevel, 1).addStar, 0);
         return Outcome::Done;
     },
     Outcome::Done, nullptr},
    {"ClaimCoins", [] { Config::SetCoin(10); }, [] { return player_actions::ClaimCoins(15).outcome; }, Outcome::Done,
     [](Values& v) { v.coin += 15; }},
    {"ClaimNegativeCoins", [] {}, [] { return player_actions::ClaimCoins(-5).outcome; }, Outcome::Refused, nullptr},
    {"ClaimRewards", [] {},
     [] {
         const ConfigItemShopData rewards[] = {{SHOPITEM::COIN, 50, 0}, {SHOPITEM::UNDO, 1, 0}};
         return player_actions::ClaimRewards(rewards, false).outcome;
     },
     Outcome::Done,
     [](Values& v) {
         v.coin += 50;
         v.undo += 1;
     }},
    {"ClaimRewardsDoubled", [] {},
     [] {
         const ConfigItemShopData rewards[] = {{SHOPITEM::COIN, 50, 0}, {SHOPITEM::SHUFFLE, 2, 0}};
         const player_actions::PaidResult paid = player_actions::ClaimRewards(rewards, true);
         EXPECT_EQ(paid.rewards[0].countItem, 100);
         return paid.outcome;
     },
     Outcome::Done,
     [](Values& v) {
         v.coin += 100;
         v.shuffle += 4;
     }},
    {"ClaimRewardsOfNoKind", [] {},
     [] {
         const ConfigItemShopData rewards[] = {{SHOPITEM::COIN, 50, 0}, kNoKind};
         return player_actions::ClaimRewards(rewards, false).outcome;
     },
     Outcome::Refused, nullptr},
    {"BuyBooster", [] { Config::SetCoin(100); }, [] { return player_actions::BuyBooster(kUndoFor100).outcome; },
     Outcome::Done,
     [](Values& v) {
         v.coin = 0;
         v.undo += 1;
     }},
    {"BuyBoosterShortOfCoins", [] { Config::SetCoin(99); },
     [] { return player_actions::BuyBooster(kUndoFor100).outcome; }, Outcome::NotEnoughCoins, nullptr},
    {"BuyBoosterOfNoKind", [] { Config::SetCoin(500); }, [] { return player_actions::BuyBooster(kNoKind).outcome; },
     Outcome::Refused, nullptr},
    {"BuyBoosterAtANegativePrice", [] {},
     [] { return player_actions::BuyBooster({SHOPITEM::UNDO, 1, -100}).outcome; }, Outcome::Refused, nullptr},
    {"BuyPack", [] { Config::SetCoin(300); }, [] { return player_actions::BuyPack(kShufflePack).outcome; },
     Outcome::Done,
     [](Values& v) {
         v.coin = 50;
         v.shuffle += 3;
     }},
    {"BuyPackShortOfCoins", [] { Config::SetCoin(249); }, [] { return player_actions::BuyPack(kShufflePack).outcome; },
     Outcome::NotEnoughCoins, nullptr},
    {"ReviveForCoins", [] { Config::SetCoin(130); }, [] { return player_actions::ReviveForCoins().outcome; },
     Outcome::Done, [](Values& v) { v.coin = 30; }},
    {"ReviveShortOfCoins", [] { Config::SetCoin(99); }, [] { return player_actions::ReviveForCoins().outcome; },
     Outcome::NotEnoughCoins, nullptr},
    {"ReviveForVideo", [] {}, [] { return player_actions::ReviveForVideo().outcome; }, Outcome::Done,
     [](Values& v) { v.freeReviveDay = Today(); }},
    {"PaySpinForCoins", [] { Config::SetCoin(200); },
     [] { return player_actions::PaySpin(150, [] { return ConfigItemShopData{SHOPITEM::SUGGEST, 2, 0}; }).outcome; },
     Outcome::Done,
     [](Values& v) {
         // 200 - 150 coins, then the drawn prize. A paid spin moves the spin time too, so it also
         // restarts the wait for the next free one.
         v.coin = 50;
         v.suggest += 2;
         v.spinLastTime = Config::GetTimeStamp();
     }},
    {"PaySpinShortOfCoinsDrawsNothing", [] { Config::SetCoin(149); },
     [] {
         // Counts calls of the prize callback. 149 coins are one short of the price, and the
         // refusal has to come before the draw, so the count stays 0.
         int draws = 0;
         const Outcome o = player_actions::PaySpin(150, [&] {
                               ++draws;
                               return ConfigItemShopData{SHOPITEM::COIN, 20, 0};
                           }).outcome;
         EXPECT_EQ(draws, 0);
         return o;
     },
     Outcome::NotEnoughCoins, nullptr},
    {"FreeSpinDue", [] {},
     [] { return player_actions::PaySpin(0, [] { return ConfigItemShopData{SHOPITEM::COIN, 20, 0}; }).outcome; },
     Outcome::Done,
     [](Values& v) {
         v.coin += 20;
         v.spinLastTime = Config::GetTimeStamp();
     }},
    {"FreeSpinNotDue", [] { Config::SetSpin_LastTime(); },
     [] { return player_actions::PaySpin(0, [] { return ConfigItemShopData{SHOPITEM::COIN, 20, 0}; }).outcome; },
     Outcome::AlreadyTaken, nullptr},
    {"ChestRewardsDrawnAtTheFirstOpening", [] { Config::SetChestCountStar(Config::CHEST_STAR_MAX); },
     [] {
         const player_actions::PaidResult held = player_actions::ChestRewards(true);
         // The set handed back and the set kept in the store must be the same, since CollectChest
         // later pays the kept one.
         EXPECT_EQ(Config::GetChestRewards(), held.rewards);
         return held.outcome;
     },
     Outcome::Done, [](Values& v) { v.chestRewards = EncodeChestRewards(Config::GetChestRewards()); }},
    {"ChestRewardsKeptAreShownAgain",
     [] {
         Config::SetChestCountStar(Config::CHEST_STAR_MAX);
         Config::SetChestRewards({{SHOPITEM::COIN, 75, 0}, {SHOPITEM::SUGGEST, 2, 0}});
     },
     [] {
         const player_actions::PaidResult held = player_actions::ChestRewards(false);
         EXPECT_EQ(held.rewards, (std::vector<ConfigItemShopData>{{SHOPITEM::COIN, 75, 0}, {SHOPITEM::SUGGEST, 2, 0}}));
         return held.outcome;
     },
     Outcome::Done, nullptr, 0},
    {"ChestNotFullDrawsNothing", [] { Config::SetChestCountStar(Config::CHEST_STAR_MAX - 1); },
     [] { return player_actions::ChestRewards(true).outcome; }, Outcome::NotFull, nullptr},
    {"CollectChest",
     [] {
         Config::SetChestCountStar(Config::CHEST_STAR_MAX);
         Config::SetChestRewards({{SHOPITEM::COIN, 75, 0}, {SHOPITEM::SUGGEST, 2, 0}});
     },
     [] {
         const player_actions::PaidResult paid = player_actions::CollectChest(true);
         EXPECT_EQ(paid.rewards.size(), 2u);
         return paid.outcome;
     },
     Outcome::Done,
     [](Values& v) {
         // The payout, the emptied chest and the removed set belong to a single write. Split over
         // two, a stop between them could leave a paid chest still full after a relaunch.
         v.coin += 75;
         v.suggest += 2;
         v.chestStar = 0;
         v.chestRewards = "";
     }},
    {"CollectChestNotFull", [] { Config::SetChestCountStar(3); },
     [] { return player_actions::CollectChest(true).outcome; }, Outcome::NotFull, nullptr},
    {"TakeDailyGift", [] {}, [] { return player_actions::TakeDailyGift(kGift).outcome; }, Outcome::Done,
     [](Values& v) {
         // Coins and day stamp go in together; TakeDailyGiftTwice shows that the stamp alone is
         // what closes the gift.
         v.coin += 60;
         v.freeCoinDay = Today();
     }},
    {"TakeDailyGiftTwice", [] { Config::SetDaily_FreeCoin(); },
     [] { return player_actions::TakeDailyGift(kGift).outcome; }, Outcome::AlreadyTaken, nullptr},
    {"RefillCoinVideos", [] { Config::SetDaily_VideoCoin_Count(0); },
     [] { return player_actions::RefillCoinVideos().outcome; }, Outcome::Done,
     [](Values& v) {
         v.videoCoinDay = Today();
         v.videoCoinCount = Config::DAILY_VIDEOCOIN_MAX;
     }},
    {"RefillCoinVideosTheSameDay",
     [] {
         Config::SetDaily_VideoCoin();
         Config::SetDaily_VideoCoin_Count(2);
     },
     [] { return player_actions::RefillCoinVideos().outcome; }, Outcome::AlreadyTaken, nullptr},
    {"CoinVideoReward", [] { Config::SetDaily_VideoCoin_Count(3); },
     [] { return player_actions::CoinVideoReward(kGift).outcome; }, Outcome::Done,
     [](Values& v) {
         // One video takes the count from 3 down to 2. It also stamps freeCoinDay, the same field
         // as TakeDailyGift, so a rewarded video closes the daily gift as well.
         v.coin += 60;
         v.videoCoinCount = 2;
         v.freeCoinDay = Today();
     }},
    {"CoinVideoRewardUsedUp", [] { Config::SetDaily_VideoCoin_Count(0); },
     [] { return player_actions::CoinVideoReward(kGift).outcome; }, Outcome::UsedUp, nullptr},
    {"TakeVideoBooster", [] {}, [] { return player_actions::TakeVideoBooster({SHOPITEM::UNDO, 1, 0}).outcome; },
     Outcome::Done, [](Values& v) { v.undo += 1; }},
    {"TakeVideoBoosterOfNoKind", [] {}, [] { return player_actions::TakeVideoBooster(kNoKind).outcome; },
     Outcome::Refused, nullptr},
    {"RecordDailyWinOnItsDay", [] {},
     [] {
         const engine::CivilDate today{2024, 3, 10};
         const daily::WinOutcome won = player_actions::RecordDailyWin(today, today, 83, 1);
         EXPECT_TRUE(won.firstSolve);
         return Outcome::Done;
     },
     Outcome::Done,
     [](Values& v) {
         v.coin += daily::kRewardCoins;
         // The expected text is taken from the store after the action, so this row pins down that
         // a record exists and survives the relaunch, not how it is written.
         v.daily = engine::Prefs().GetString(daily::KEY);
         EXPECT_NE(v.daily, "");
     }},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PlayerActions : public ConfigFixture, public ::testing::WithParamInterface<Case> {};

// Runs a row in a fixed order: load, prepare, snapshot, act, compare in memory, then relaunch and
// compare with the disk. The expected values grow out of the snapshot, so a field the row does not
// mention must stay as it was.
TEST_P(PlayerActions, AnswerValuesAfterAndOneWriteOrNone) {
    const Case& c = GetParam();
    Config::LoadPlayerData();
    c.before();
    Values expected = Read();
    const int writes = engine::Prefs().WriteCount();
    EXPECT_EQ(c.action(), c.outcome) << player_actions::OutcomeName(c.outcome) << " expected";
    // An explicit count wins; otherwise Done means 1 and any other outcome 0. A chest set shown
    // again is thus Done with 0, and NotEnoughCoins gives 0 by itself.
    const int saves = c.writes >= 0 ? c.writes : c.outcome == Outcome::Done ? 1 : 0;
    EXPECT_EQ(engine::Prefs().WriteCount(), writes + saves) << (saves ? "one save" : "nothing to save");
    if (c.change) c.change(expected);
    const Values after = Read();
    EXPECT_EQ(after, expected);
    // The one save holds all of it: a new process reads the same.
    Relaunch();
    Config::LoadPlayerData();
    // Compared with after rather than expected, so a wrong value in memory is reported above and
    // this line speaks only of what differs on the disk.
    EXPECT_EQ(Read(), after);
    // GoogleTest evaluates the streamed part only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(ConfigErrors().empty()) << ConfigErrors().front();
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Each, PlayerActions, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

class WinRecords : public ConfigFixture {};

// Stars are kept only when they improve the level's best, and the chest gets that improvement.
TEST_F(WinRecords, TheBestStarsAreKeptAndTheChestGetsOnlyTheImprovement) {
    struct Step_ {
        int stars;
        int best;   // recorded after the win
        int chest;  // chest stars after the win
    };
    struct Story {
        const char* what;
        int chestBefore;
        std::vector<Step_> wins;
    };
    // In the capped story 14 + 3 is 17 and is stored as 15, and the second win with 3 improves
    // nothing. With zero stars the chest keeps its 4.
    const Story stories[] = {
        {"first 2 then 3", 0, {{2, 2, 2}, {3, 3, 3}}},
        {"best kept", 0, {{3, 3, 3}, {1, 3, 3}, {3, 3, 3}}},
        {"zero stars", 4, {{0, 0, 4}}},
        {"chest caps at 15", 14, {{3, 3, 15}, {3, 3, 15}}},
        {"full chest never drops", 15, {{2, 2, 15}}},
    };
    Config::LoadPlayerData();
    // Raised before each story, so they play levels 6 to 10. The stories share one loaded player,
    // and a level used twice would start with an old best.
    int level = 5;
    for (const Story& s : stories) {
        SCOPED_TRACE(s.what);
        ++level;  // a level never won before
        Config::SetChestCountStar(s.chestBefore);
        int best = 0;
        for (const Step_& w : s.wins) {
            const player_actions::WinRecord r = player_actions::RecordWin(level, w.stars);
            // The gain is the improvement over the best so far, before the chest's cap: from 14 it
            // is 3, though the chest grows by 1.
            EXPECT_EQ(r.addStar, std::max(0, w.stars - best));
            EXPECT_EQ(r.levelStar, w.best);
            EXPECT_EQ(r.chestStar, w.chest);
            EXPECT_EQ(Config::LevelStar(level), w.best);
            EXPECT_EQ(Config::GetChestCountStar(), w.chest);
            best = w.best;
            // The stored record reads back the same.
            Config::GetLevelStar();
            EXPECT_EQ(Config::LevelStar(level), w.best);
        }
    }
    // A level that is not one of the game's records nothing and gives the chest nothing.
    Config::SetChestCountStar(0);
    EXPECT_EQ(player_actions::RecordWin(Config::MAX_LEVEL + 5, 3).addStar, 0);
    EXPECT_EQ(Config::GetChestCountStar(), 0);
}

}  // namespace

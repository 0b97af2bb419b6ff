#pragma once
// The player's actions that change progress or money: a win, a claim, a purchase, a revive, a
// spin, the star chest, the day's gifts and the coin videos. Each one checks what it needs, then
// makes every change it stands for in one save of the store (a kill leaves all of it or none),
// and says what happened. A refused action changes nothing and writes nothing.
//
// The popups, the shop and the menu show these answers; they never write coins, boosters or
// progress themselves.
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "data/config_types.h"
#include "data/daily_records.h"

namespace player_actions {

enum class Outcome {
    Done,
    NotEnoughCoins,  // the price is more than the balance
    AlreadyTaken,    // the day's gift or the free spin was taken; it comes back later
    UsedUp,          // the day's coin videos are used up
    NotFull,         // the star chest is not full yet
    Refused,         // the request itself is wrong (an unknown kind, a negative price or count)
};

/// "Done", "NotEnoughCoins", ... for log lines and test names.
std::string_view OutcomeName(Outcome outcome);

/// What an action did, with the balance after it.
struct Result {
    Outcome outcome = Outcome::Done;
    int coin = 0;  // Config::currCoin after the action
    bool Done() const { return outcome == Outcome::Done; }
};

/// The records a level's win left.
struct WinRecord {
    int addStar = 0;     // stars this win adds over the level's best before it: the chest's share
    int levelStar = 0;   // the level's best after the win
    int chestStar = 0;   // the star chest after the win
    int currLevel = 0;   // the next level to play after the win
};

/// What a claim or the chest paid.
struct PaidResult {
    Outcome outcome = Outcome::Done;
    int coin = 0;
    // What was credited, in order; for ChestRewards, what the full chest holds.
    std::vector<ConfigItemShopData> rewards;
    bool Done() const { return outcome == Outcome::Done; }
};

/// A win of level with stars (0 .. 3): the level's best stars, the chest's share of the
/// improvement (capped at Config::CHEST_STAR_MAX, never taken from) and the level reached.
WinRecord RecordWin(int level, int stars);

/// A daily board won: the day's records and reward (daily::RecordWin) and, for today's board
/// solved the first time, the result kept for the cloud.
daily::WinOutcome RecordDailyWin(const engine::CivilDate& day, const engine::CivilDate& today, int seconds,
                                 int boosters);

/// The win's coins claimed (the plain claim or the video's multiple). Refused below 0.
[[nodiscard]] Result ClaimCoins(int coins);

/// A reward popup's rewards credited; doubled pays each count twice (a video's reward).
[[nodiscard]] PaidResult ClaimRewards(std::span<const ConfigItemShopData> rewards, bool doubled);

/// A booster bought for coins (the booster popup): the price and the booster.
[[nodiscard]] Result BuyBooster(const ConfigItemShopData& offer);

/// A pack of the shop bought for coins: the price and the goods.
[[nodiscard]] Result BuyPack(const ConfigItemShopData& pack);

/// The lost level continued for Config::PRICE_COIN_REVIVE coins.
[[nodiscard]] Result ReviveForCoins();

/// The lost level continued after a video: the day of the free revive is stamped.
Result ReviveForVideo();

/// What a spin paid.
struct SpinResult {
    Outcome outcome = Outcome::Done;
    int coin = 0;
    ConfigItemShopData prize;
    bool Done() const { return outcome == Outcome::Done; }
};

/// A spin of the wheel for price coins (0: the free spin, refused until it is due again). The
/// spin is decided and paid for at once: draw is asked for the prize only once the spin may be
/// paid (a refused spin draws nothing), then the price, the stamp that starts the next free
/// spin's wait and the prize are one save.
[[nodiscard]] SpinResult PaySpin(int price, const std::function<ConfigItemShopData()>& draw);

/// The full star chest's rewards, drawn at its first opening and kept with it (one save) until
/// collected; isFullStar draws one or two hints instead of none or one. NotFull, with nothing
/// drawn, while the chest is not full.
[[nodiscard]] PaidResult ChestRewards(bool isFullStar);

/// The full chest collected: its kept rewards (drawn now when none are kept), the chest's stars
/// spent on them and the rewards forgotten.
[[nodiscard]] PaidResult CollectChest(bool isFullStar);

/// The shop's free coins of the day taken: AlreadyTaken until the next day.
[[nodiscard]] Result TakeDailyGift(const ConfigItemShopData& gift);

/// The day's coin videos refilled to Config::DAILY_VIDEOCOIN_MAX on the first look of a day;
/// AlreadyTaken (nothing written) on the same day.
Result RefillCoinVideos();

/// A coin video watched: its coins, one video fewer for the day, and the day's free coins
/// counted as taken. UsedUp when none are left.
[[nodiscard]] Result CoinVideoReward(const ConfigItemShopData& offer);

/// A booster given for a video (the free booster popup).
[[nodiscard]] Result TakeVideoBooster(const ConfigItemShopData& offer);

}  // namespace player_actions

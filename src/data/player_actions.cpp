#include "data/player_actions.h"

#include <algorithm>

#include "data/chest_rewards.h"
#include "data/config.h"
#include "data/daily_cloud.h"
#include "engine/log.h"

namespace player_actions {
namespace {

constexpr const char* kTag = "PlayerActions";

Result Answer(Outcome outcome) { return Result{outcome, Config::currCoin}; }

// A reward the store can credit: a known kind and a count that gives, never takes.
bool Creditable(const ConfigItemShopData& d) {
    return !EnumName(d.shopItemType).empty() && d.countItem >= 0;
}

bool AllCreditable(std::span<const ConfigItemShopData> rewards) {
    return std::all_of(rewards.begin(), rewards.end(), Creditable);
}

void Credit(const ConfigItemShopData& d) {
    // Creditable() was asked first, so the store takes it.
    if (!Config::BuySuccess_ItemShop(d)) engine::log::Err(kTag, "a checked reward was not credited");
}

// The price taken and the goods credited in one save. The balance is checked before the save
// opens, so a refusal writes nothing.
Result Purchase(std::string_view what, int price, const ConfigItemShopData* goods) {
    if (price < 0 || (goods && !Creditable(*goods))) {
        engine::log::Err(kTag, "{}: price {} or goods out of range; nothing bought", what, price);
        return Answer(Outcome::Refused);
    }
    if (Config::currCoin < price) return Answer(Outcome::NotEnoughCoins);
    const Config::Transaction action;
    if (!Config::SpendCoin(price)) return Answer(Outcome::NotEnoughCoins);
    if (goods) Credit(*goods);
    return Answer(Outcome::Done);
}

}  // namespace

std::string_view OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Done: return "Done";
        case Outcome::NotEnoughCoins: return "NotEnoughCoins";
        case Outcome::AlreadyTaken: return "AlreadyTaken";
        case Outcome::UsedUp: return "UsedUp";
        case Outcome::NotFull: return "NotFull";
        case Outcome::Refused: return "Refused";
    }
    return "";
}

WinRecord RecordWin(int level, int stars) {
    const Config::Transaction action;
    WinRecord r;
    // The chest gets only what this win improves on the level's best, read before it is recorded;
    // a level that cannot be recorded gives it nothing.
    if (level >= 1 && level <= Config::MAX_LEVEL && stars >= 0) r.addStar = std::max(0, stars - Config::LevelStar(level));
    Config::SetLevelStar(level, stars);
    // A win never takes stars out of the chest, even one already holding more than it can.
    if (r.addStar > 0) Config::SetChestCountStar(Config::SaturatedSum(Config::GetChestCountStar(), r.addStar));
    Config::SetCurrLevel(level + 1);
    r.levelStar = Config::LevelStar(level);
    r.chestStar = Config::GetChestCountStar();
    r.currLevel = Config::currLevel;
    return r;
}

daily::WinOutcome RecordDailyWin(const engine::CivilDate& day, const engine::CivilDate& today, int seconds,
                                 int boosters) {
    const Config::Transaction action;
    const daily::WinOutcome outcome = daily::RecordWin(day, today, seconds, boosters);
    if (outcome.firstSolve && day == today) daily_cloud::Submit(day, seconds, boosters);
    return outcome;
}

Result ClaimCoins(int coins) {
    if (coins < 0) {
        engine::log::Err(kTag, "ClaimCoins: {} coins cannot be claimed; nothing paid", coins);
        return Answer(Outcome::Refused);
    }
    const Config::Transaction action;
    Config::AddCoin(coins);
    return Answer(Outcome::Done);
}

PaidResult ClaimRewards(std::span<const ConfigItemShopData> rewards, bool doubled) {
    if (!AllCreditable(rewards)) {
        engine::log::Err(kTag, "ClaimRewards: a reward is out of range; nothing paid");
        return PaidResult{Outcome::Refused, Config::currCoin, {}};
    }
    PaidResult out;
    const Config::Transaction action;
    for (ConfigItemShopData d : rewards) {
        if (doubled) d.countItem = Config::SaturatedSum(d.countItem, d.countItem);
        Credit(d);
        out.rewards.push_back(d);
    }
    out.coin = Config::currCoin;
    return out;
}

Result BuyBooster(const ConfigItemShopData& offer) { return Purchase("BuyBooster", offer.price, &offer); }

Result BuyPack(const ConfigItemShopData& pack) { return Purchase("BuyPack", pack.price, &pack); }

Result ReviveForCoins() { return Purchase("ReviveForCoins", Config::PRICE_COIN_REVIVE, nullptr); }

Result ReviveForVideo() {
    const Config::Transaction action;
    Config::SetDaily_FreeRevive();
    return Answer(Outcome::Done);
}

SpinResult PaySpin(int price, const std::function<ConfigItemShopData()>& draw) {
    auto answer = [](Outcome o) { return SpinResult{o, Config::currCoin, {}}; };
    if (price < 0) return answer(Outcome::Refused);
    if (price == 0 && !Config::CheckSpinAvaiable()) return answer(Outcome::AlreadyTaken);
    if (Config::currCoin < price) return answer(Outcome::NotEnoughCoins);
    SpinResult out;
    out.prize = draw();
    if (!Creditable(out.prize)) {
        engine::log::Err(kTag, "PaySpin: the wheel's prize is out of range; the spin is not paid");
        return answer(Outcome::Refused);
    }
    const Config::Transaction action;
    if (!Config::SpendCoin(price)) return answer(Outcome::NotEnoughCoins);
    Config::SetSpin_LastTime();
    Credit(out.prize);
    out.coin = Config::currCoin;
    return out;
}

PaidResult ChestRewards(bool isFullStar) {
    if (Config::GetChestCountStar() < Config::CHEST_STAR_MAX) return PaidResult{Outcome::NotFull, Config::currCoin, {}};
    PaidResult out{Outcome::Done, Config::currCoin, Config::GetChestRewards()};
    if (out.rewards.empty()) {
        out.rewards = RollChestRewards(isFullStar);
        const Config::Transaction action;
        Config::SetChestRewards(out.rewards);
    }
    return out;
}

PaidResult CollectChest(bool isFullStar) {
    const int stars = Config::GetChestCountStar();
    if (stars < Config::CHEST_STAR_MAX) return PaidResult{Outcome::NotFull, Config::currCoin, {}};
    PaidResult out{Outcome::Done, 0, Config::GetChestRewards()};
    if (out.rewards.empty()) out.rewards = RollChestRewards(isFullStar);
    // The rewards, the chest's stars spent on them and the emptied chest in one save.
    const Config::Transaction action;
    for (const ConfigItemShopData& d : out.rewards) Credit(d);
    Config::SetChestCountStar(std::max(0, stars - Config::CHEST_STAR_MAX));
    Config::ClearChestRewards();
    out.coin = Config::currCoin;
    return out;
}

Result TakeDailyGift(const ConfigItemShopData& gift) {
    if (!Creditable(gift)) return Answer(Outcome::Refused);
    if (!Config::CheckDaily_FreeCoin()) return Answer(Outcome::AlreadyTaken);
    const Config::Transaction action;  // the day's mark and the coins
    Config::SetDaily_FreeCoin();
    Credit(gift);
    return Answer(Outcome::Done);
}

Result RefillCoinVideos() {
    if (!Config::CheckDaily_VideoCoin()) return Answer(Outcome::AlreadyTaken);
    const Config::Transaction action;  // the day and its count
    Config::SetDaily_VideoCoin();
    Config::SetDaily_VideoCoin_Count(Config::DAILY_VIDEOCOIN_MAX);
    return Answer(Outcome::Done);
}

Result CoinVideoReward(const ConfigItemShopData& offer) {
    if (!Creditable(offer)) return Answer(Outcome::Refused);
    if (Config::GetDaily_VideoCoin_Count() <= 0) return Answer(Outcome::UsedUp);
    // The coins, one video fewer, and the day's free coins marked as taken (a paid coin video
    // stands in for the day's gift).
    const Config::Transaction action;
    Config::SetDaily_FreeCoin();
    Config::SetDaily_VideoCoin_AddCount();
    Credit(offer);
    return Answer(Outcome::Done);
}

Result TakeVideoBooster(const ConfigItemShopData& offer) {
    if (!Creditable(offer)) return Answer(Outcome::Refused);
    const Config::Transaction action;
    Credit(offer);
    return Answer(Outcome::Done);
}

}  // namespace player_actions

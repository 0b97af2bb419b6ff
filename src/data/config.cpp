// Config: coins, boosters, settings, level reached, tutorials, rate, loading.
#include "data/config.h"

#include "data/shown_balance.h"

#include <climits>

#include "data/config_store.h"
#include "data/trusted_clock.h"
#include "engine/log.h"

using config_store::ReadFlag;
using config_store::ReadInt;
using config_store::WriteInt;

namespace {

int DefaultCount(ITEMHELP_TYPE type) {
    switch (type) {
        case ITEMHELP_TYPE::UNDO: return Config::DEFAULT_UNDO;
        case ITEMHELP_TYPE::SUGGEST: return Config::DEFAULT_SUGGEST;
        case ITEMHELP_TYPE::SHUFFLE: return Config::DEFAULT_SHUFFLE;
    }
    return 0;
}

}  // namespace

// The balance is assigned directly, not through SetCoin, so loading writes nothing and
// OnChangeCoin stays silent. GetSound does raise its signal.
void Config::LoadPlayerData() {
    GetSound();
    GetMusic();
    currCoin = GetCoin();
    GetCurrLevel();
    GetLevelStar();
}

// Touches memory only, not the stored progress. The balance is 0 afterwards, so LoadPlayerData has
// to run before coins are added or spent, and listeners have to connect again.
void Config::ResetMemory() {
    currTheme = THEME_TYPE::fruits;
    currCoin = 0;
    isSound = true;
    isMusic = true;
    currLevel = 1;
    isHackMode = false;
    currDic_LevelStars.Clear();
    OnChangeCoin.Clear();
    OnChangeSpin_LastTime.Clear();
    OnChangeSound.Clear();
    ShownBalance::Reset();
    FAIR_DEALS = true;
    config_store::ResetReports();
    trusted_clock::Forget();
}

// store_ opens the store's transaction before the body runs. The listener captures nothing and
// uses only static members, so it does not depend on this object's lifetime. It raises
// OnChangeCoin itself because LoadPlayerData does not.
Config::Transaction::Transaction() : store_(engine::Prefs()) {
    engine::Prefs().SetRollbackListener([] {
        LoadPlayerData();
        OnChangeCoin.Emit(currCoin);
    });
}

// ---- Coins -----------------------------------------------------------------------------

int Config::SaturatedSum(int a, int b) {
    // Added in 64 bits, since the int sum could overflow before it is tested. INT_MAX + 1 gives
    // INT_MAX, and 50 + -80 gives 0.
    const int64_t sum = int64_t(a) + int64_t(b);
    if (sum > INT_MAX) return INT_MAX;
    if (sum < 0) return 0;
    return int(sum);
}

// Starts from the balance in memory, not the stored one. Before LoadPlayerData that is 0, so
// adding 50 to a stored 100 would store 50.
void Config::AddCoin(int delta) { SetCoin(SaturatedSum(currCoin, delta)); }

bool Config::SpendCoin(int price) {
    // A negative price would add coins through the negation below. Past this test price lies in 0
    // .. currCoin, so -price cannot overflow and the sum is exact: 100 coins less a price of 100
    // leaves 0.
    if (price < 0 || currCoin < price) return false;
    AddCoin(-price);
    return true;
}

void Config::SetCoin(int coinValue) {
    if (coinValue < 0) {
        engine::log::Err("Config", "SetCoin: {} is below 0; 0 stored", coinValue);
        coinValue = 0;
    }
    // Store and memory are both set before the signal, so a listener that reads currCoin finds the
    // new balance. The signal is raised even when the value is unchanged.
    WriteInt(COIN, coinValue);
    currCoin = coinValue;
    OnChangeCoin.Emit(coinValue);
}

int Config::GetCoin() {
    // The game never spends below zero (callers test the price first), so a negative
    // balance on storage was not written by it.
    return ReadInt(COIN, DEFAULT_COIN, 0, INT_MAX);
}

// ---- Boosters --------------------------------------------------------------------------

int Config::GetCount_ItemHelp(ITEMHELP_TYPE type) {
    const std::string_view key = EnumName(type);
    // Without this stop, every type that has no name would share the empty key.
    if (key.empty()) {
        engine::log::Err("Config", "GetCount_ItemHelp: {} is no booster; count 0", int32_t(type));
        return 0;
    }
    // Counts only go down while above 0, so a negative one is not the game's.
    return ReadInt(key, DefaultCount(type), 0, INT_MAX);
}

void Config::SetCount_ItemHelp(ITEMHELP_TYPE type, int count) {
    const std::string_view key = EnumName(type);
    if (key.empty()) {
        engine::log::Err("Config", "SetCount_ItemHelp: {} is no booster; nothing stored", int32_t(type));
        return;
    }
    // Stored as given, so callers must pass 0 or more; GetCount_ItemHelp reads with 0 as its lower
    // bound.
    WriteInt(key, count);
}

void Config::AddCount_ItemHelp(ITEMHELP_TYPE type, int delta) {
    // Unlike coins, boosters have no copy in memory: the count is read from the store, changed and
    // written back, so 3 and a delta of 2 store 5.
    SetCount_ItemHelp(type, SaturatedSum(GetCount_ItemHelp(type), delta));
}

bool Config::BuySuccess_ItemShop(const ConfigItemShopData& data) {
    // There is no default case, so a kind outside the enumerators falls through to the error line
    // below.
    switch (data.shopItemType) {
        case SHOPITEM::COIN: AddCoin(data.countItem); return true;
        case SHOPITEM::UNDO:
        case SHOPITEM::SUGGEST:
        case SHOPITEM::SHUFFLE: {
            // SHOPITEM's boosters are ITEMHELP_TYPE's, one up.
            const auto type = static_cast<ITEMHELP_TYPE>(int32_t(data.shopItemType) - 1);
            AddCount_ItemHelp(type, data.countItem);
            return true;
        }
    }
    engine::log::Err("Config", "BuySuccess_ItemShop: shopItemType {} is out of range; nothing credited",
                     int32_t(data.shopItemType));
    return false;
}

Config::SHOPITEM Config::ConvertItemHelpTypeToShopItem(ITEMHELP_TYPE type) {
    // The reverse of the cast in BuySuccess_ItemShop, written as a switch so that a value out of
    // range still ends in a real shop item.
    switch (type) {
        case ITEMHELP_TYPE::UNDO: return SHOPITEM::UNDO;
        case ITEMHELP_TYPE::SUGGEST: return SHOPITEM::SUGGEST;
        default: return SHOPITEM::SHUFFLE;
    }
}

// ---- Sound and music -------------------------------------------------------------------

void Config::SetSound(bool status) {
    isSound = status;
    WriteInt(SOUND, status ? 1 : 0);
    OnChangeSound.Emit(isSound);
}

void Config::GetSound() {
    // LoadPlayerData comes through here, so a rollback reaches the sound listeners too.
    isSound = ReadFlag(SOUND, true);
    OnChangeSound.Emit(isSound);
}

void Config::SetMusic(bool status) {
    // Music has no signal: whoever changes it must act on isMusic themselves.
    isMusic = status;
    WriteInt(MUSIC, status ? 1 : 0);
}

void Config::GetMusic() { isMusic = ReadFlag(MUSIC, true); }

// ---- Level reached ---------------------------------------------------------------------

void Config::SetCurrLevel(int level) {
    // Winning the last level raises the level to one past it; nothing beyond is reachable.
    if (level > MAX_LEVEL + 1) {
        engine::log::Err("Config", "SetCurrLevel: level {} is past the last level; {} stored", level, MAX_LEVEL + 1);
        level = MAX_LEVEL + 1;
    }
    // Compared with the copy in memory, so GetCurrLevel must have run: with currLevel still at 1,
    // a call with 3 would overwrite a stored 20. The cap comes first, so 1005 at level 1001
    // becomes 1001 and writes nothing.
    if (currLevel >= level) return;
    currLevel = level;
    WriteInt(CURR_LEVEL, level);
}

void Config::GetCurrLevel() {
    // A level past the last one is read as every level won, and the game screen plays the
    // last level for it; the log line says so rather than naming a level that is not played.
    const int stored = ReadInt(CURR_LEVEL, 1, INT_MIN, INT_MAX);
    // The read above accepts the whole int range so that these branches can pick the nearer bound;
    // a narrower range would turn a level too high into the default 1. Thus 1500 becomes 1001 and
    // -3 becomes 1. Only currLevel is corrected, the stored value stays.
    if (stored > MAX_LEVEL + 1) {
        config_store::ReportTampered(CURR_LEVEL, fmt::format("{} is past the last level", stored),
                                     fmt::format("using {} (every level won; level {} plays)", MAX_LEVEL + 1, MAX_LEVEL));
        currLevel = MAX_LEVEL + 1;
    } else if (stored < 1) {
        config_store::ReportTampered(CURR_LEVEL, fmt::format("{} is below the first level", stored),
                                     "using 1 (level 1 plays)");
        currLevel = 1;
    } else {
        currLevel = stored;
    }
}

// currLevel may be 1001 once every level is won, and this turns it into 1000, a level that can be
// played.
int Config::ClampPlayLevel(int level) {
    if (level > MAX_LEVEL) return MAX_LEVEL;
    if (level < 1) return 1;
    return level;
}

// ---- Tutorials -------------------------------------------------------------------------

void Config::SetTut_1_Finished() { WriteInt(TUT_1, 1); }
void Config::SetTut_2_Finished() { WriteInt(TUT_2, 1); }
void Config::SetTut_3_Finished() { WriteInt(TUT_3, 1); }
void Config::SetTut_4_Finished() { WriteInt(TUT_4, 1); }

bool Config::GetTut_1_Finished() { return ReadFlag(TUT_1, false); }
// With true as the default, CheckTutorial_2 holds only when the store has this flag as off.
bool Config::GetTut_2_Finished() { return ReadFlag(TUT_2, true); }
bool Config::GetTut_3_Finished() { return ReadFlag(TUT_3, false); }
bool Config::GetTut_4_Finished() { return ReadFlag(TUT_4, false); }

// The level is tested first, so the flag is read from the store only while that level is played.
bool Config::CheckTutorial_1(int playingLevel) { return playingLevel == 1 && !GetTut_1_Finished(); }
bool Config::CheckTutorial_2(int playingLevel) { return playingLevel == 2 && !GetTut_2_Finished(); }
bool Config::CheckTutorial_3(int playingLevel) { return playingLevel == 3 && !GetTut_3_Finished(); }
bool Config::CheckTutorial_4(int playingLevel) { return playingLevel == 4 && !GetTut_4_Finished(); }

void Config::SetTut_Finished(TUT tut) {
    // The enumerator's name is the key, so renaming one would make a finished tutorial read as not
    // finished.
    const std::string_view key = EnumName(tut);
    if (key.empty()) {
        engine::log::Err("Config", "SetTut_Finished: {} is no tutorial; nothing stored", int32_t(tut));
        return;
    }
    WriteInt(key, 1);
}

bool Config::GetTut_Finished(TUT tut) {
    const std::string_view key = EnumName(tut);
    if (key.empty()) {
        engine::log::Err("Config", "GetTut_Finished: {} is no tutorial; not finished", int32_t(tut));
        // SetTut_Finished stores nothing for such a value, so it stays unfinished however often it
        // is set.
        return false;
    }
    return ReadFlag(key, false);
}

// ---- Rate ------------------------------------------------------------------------------

void Config::SetRate() { WriteInt(RATE, 1); }
// False until SetRate has stored its 1; no setter here turns it off again.
bool Config::GetRate() { return ReadFlag(RATE, false); }

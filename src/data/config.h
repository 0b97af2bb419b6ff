#pragma once
// Config: the static holder of the player's data. Persisted progress and settings live in the
// preference store (engine::Prefs()), every setter saves at once; shared in-memory state that
// screens of different scenes hand to each other; the economy's constants and enumerations.
//
// One player action (a purchase, a gift, a win, a spin, ...) is one Config::Transaction: its
// setters change memory at once and the store reaches the disk once, when the action's outermost
// transaction ends, so a kill leaves the whole action or none of it. The actions that change money
// or progress are the functions of data/player_actions.h; the screens and popups call those.
//
// Stored values are outside data: a value of the wrong type or out of its range (a tampered
// save) is ignored with one "Config" error line and the key's default is used.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/config_types.h"
#include "data/level_stars.h"
#include "engine/pref_store.h"
#include "engine/signal.h"

class Config {
public:
    Config() = delete;

    // The shared enumerations, also reachable as Config::GAME_STATE and so on.
    using GAME_STATE = ::GAME_STATE;
    using ITEMHELP_TYPE = ::ITEMHELP_TYPE;
    using SHOPITEM = ::SHOPITEM;
    using TUT = ::TUT;
    using THEME_TYPE = ::THEME_TYPE;
    using COUNTDOWN_TIME_TYPE = ::COUNTDOWN_TIME_TYPE;
    using START_MOVE_TYPE = ::START_MOVE_TYPE;
    using ITEMTILE_STATE = ::ITEMTILE_STATE;

    // ---- Stored keys -------------------------------------------------------------------
    static constexpr std::string_view COIN = "coin";
    static constexpr std::string_view SOUND = "sound";
    static constexpr std::string_view MUSIC = "music";
    static constexpr std::string_view CURR_LEVEL = "CURR_LEVEL";
    static constexpr std::string_view TUT_1 = "tut_1";
    static constexpr std::string_view TUT_2 = "tut_2";
    static constexpr std::string_view TUT_3 = "tut_3";
    static constexpr std::string_view TUT_4 = "tut_4";
    static constexpr std::string_view RATE = "rate";
    // The booster counts are stored under "UNDO", "SUGGEST", "SHUFFLE" and the one-off
    // tutorials under "TUT_NEXTLEVEL_LEVEL1", "TUT_TOUCHSPIN_LEVEL5": the enumerators' names.
    static constexpr std::string_view LEVEL_STAR = "levelStar";
    static constexpr std::string_view CHEST_STAR = "chest_countStar";
    static constexpr std::string_view SPIN_LASTTIME = "spin_lastTime";
    static constexpr std::string_view DAILY_FREECOIN = "daily_freecoin";
    static constexpr std::string_view DAILY_VIDEOCOIN = "daily_videocoin";
    static constexpr std::string_view DAILY_VIDEOCOIN_COUNT = "daily_videocoin_count";
    static constexpr std::string_view DAILY_FREEREVIVE = "daily_freerevive";
    // The rewards drawn for the full star chest, kept until they are collected.
    static constexpr std::string_view CHEST_REWARDS = "chest_rewards";

    // ---- Defaults of a fresh install ----------------------------------------------------
    static constexpr int DEFAULT_COIN = 100;
    static constexpr int DEFAULT_UNDO = 3;
    static constexpr int DEFAULT_SUGGEST = 4;
    static constexpr int DEFAULT_SHUFFLE = 4;

    // ---- The economy --------------------------------------------------------------------
    static constexpr int MAX_LEVEL = 1000;
    static constexpr int COIN_PRICE_ITEM = 100;           // coins for one booster
    static constexpr int PRICE_COIN_REVIVE = 100;         // coins for a revive
    static constexpr float AUTO_TIME_TO_SUGGEST_SHUFFLE = 10.0f;  // seconds without a hint before one is offered
    static constexpr int SPIN_PRICE = 150;                // coins for a paid spin
    static constexpr int TIME_SPIN = 86400;               // seconds from one free spin to the next
    static constexpr int CHEST_STAR_MAX = 15;             // stars that fill the star chest
    static constexpr int DAILY_VIDEOCOIN_MAX = 10;        // coin videos per day
    // Seconds from 1970-01-01 to 2020-01-01 00:00:00 UTC, the origin of GetTimeStamp().
    static constexpr int64_t TIMESTAMP_EPOCH_UNIX = 1577836800;

    // ---- Dealing ------------------------------------------------------------------------
    // Fair deals: the board checks each deal of a level with the solver and deals again (the next
    // draws of the same random source) until it finds a win, for rules::FAIR_DEAL_BUDGET_SECONDS of
    // processor time at most; a machine too slow to find one in that time gets a deal built to have
    // a win. Off: the first deal stands, winnable or not.
    static inline bool FAIR_DEALS = true;

    // ---- Shared in-memory state (not stored) ---------------------------------------------
    static inline THEME_TYPE currTheme = THEME_TYPE::fruits;
    // In-memory coin balance; 0 until LoadPlayerData(). SetCoin keeps it equal to "coin".
    static inline int currCoin = 0;
    static inline bool isSound = true;
    static inline bool isMusic = true;
    // In-memory "CURR_LEVEL": the next level to play.
    static inline int currLevel = 1;
    static inline bool isHackMode = false;
    // In-memory "levelStar".
    static inline LevelStarMap currDic_LevelStars;
    // Raised by SetCoin with the new balance, after currCoin holds it.
    static inline engine::Signal<int> OnChangeCoin;
    // Raised by SetSpin_LastTime.
    static inline engine::Signal<> OnChangeSpin_LastTime;
    // Raised with isSound whenever SetSound or GetSound has set it.
    static inline engine::Signal<bool> OnChangeSound;

    // ---- One action, one save ---------------------------------------------------------------
    // While one lives, the setters below change memory and the store; the store is saved once,
    // when the outermost one ends. Nested ones join the outer one. One left by an exception, or
    // told Rollback(), puts the store back as it was when it began and nothing is saved; the
    // in-memory copies (the balance, the level, the stars, the switches) are read again from it
    // and the balance's listeners hear the balance.
    class Transaction {
    public:
        Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Rollback() { store_.Rollback(); }

    private:
        engine::PrefStore::Transaction store_;
    };

    // ---- Loading ------------------------------------------------------------------------
    // Reads the stored values the loading scene needs, in its order: GetSound(), GetMusic(),
    // currCoin = GetCoin(), GetCurrLevel(), GetLevelStar().
    static void LoadPlayerData();
    // Back to the values of a fresh process: in-memory state, constants, no listeners.
    static void ResetMemory();

    // ---- Coins --------------------------------------------------------------------------
    // The one arithmetic of balances and counts: a + b held to 0 .. INT_MAX (2,147,483,647).
    static int SaturatedSum(int a, int b);
    // Every change of the balance: currCoin + delta, held to 0 .. INT_MAX, through SetCoin.
    static void AddCoin(int delta);
    // Takes price coins when the balance holds them (true); otherwise changes nothing (false).
    [[nodiscard]] static bool SpendCoin(int price);
    // Stores "coin" (held to 0 .. INT_MAX), saves, sets currCoin, then raises OnChangeCoin.
    static void SetCoin(int coinValue);
    // The stored "coin" (default 100); currCoin is not touched.
    static int GetCoin();

    // ---- Boosters -----------------------------------------------------------------------
    // Stored count of the booster (defaults UNDO 3, SUGGEST 4, SHUFFLE 4), read on every call.
    static int GetCount_ItemHelp(ITEMHELP_TYPE type);
    static void SetCount_ItemHelp(ITEMHELP_TYPE type, int count);
    // The count + delta, held to 0 .. INT_MAX.
    static void AddCount_ItemHelp(ITEMHELP_TYPE type, int delta);
    // Credits one reward or purchase: coins through SetCoin, boosters through their count.
    // An unknown kind changes nothing, logs, and returns false.
    static bool BuySuccess_ItemShop(const ConfigItemShopData& data);
    // UNDO -> UNDO, SUGGEST -> SUGGEST, anything else -> SHUFFLE.
    static SHOPITEM ConvertItemHelpTypeToShopItem(ITEMHELP_TYPE type);

    // ---- Sound and music ----------------------------------------------------------------
    // Stores "sound", sets isSound, raises OnChangeSound.
    static void SetSound(bool status);
    // isSound = stored "sound" (default on); raises OnChangeSound.
    static void GetSound();
    static void SetMusic(bool status);
    // isMusic = stored "music" (default on).
    static void GetMusic();

    // ---- Level reached ------------------------------------------------------------------
    // Raises currLevel and "CURR_LEVEL" to level; a smaller or equal level changes nothing.
    static void SetCurrLevel(int level);
    // currLevel = stored "CURR_LEVEL" (default 1), within 1 .. MAX_LEVEL + 1 (past the last level):
    // a stored level above is read as MAX_LEVEL + 1, one below 1 as 1, each with one log line.
    static void GetCurrLevel();
    // A stored or chosen level as a playable one: above MAX_LEVEL gives MAX_LEVEL, below 1 gives 1.
    static int ClampPlayLevel(int level);

    // ---- Tutorials ----------------------------------------------------------------------
    static void SetTut_1_Finished();
    static void SetTut_2_Finished();
    static void SetTut_3_Finished();
    static void SetTut_4_Finished();
    static bool GetTut_1_Finished();  // default not done
    static bool GetTut_2_Finished();  // default done: a fresh install skips the undo tutorial
    static bool GetTut_3_Finished();
    static bool GetTut_4_Finished();
    // Tutorial N is due: the level being played (0: none) is level N and tutorial N is not finished.
    static bool CheckTutorial_1(int playingLevel);
    static bool CheckTutorial_2(int playingLevel);
    static bool CheckTutorial_3(int playingLevel);
    static bool CheckTutorial_4(int playingLevel);
    static void SetTut_Finished(TUT tut);
    static bool GetTut_Finished(TUT tut);

    // ---- Rate ---------------------------------------------------------------------------
    static void SetRate();
    static bool GetRate();

    // ---- Spin clock (UTC seconds) ---------------------------------------------------------
    // The rewards' clock is the trusted clock (data/trusted_clock.h): the cloud save service's
    // time once it has answered this run, else the device clock.
    // Whole seconds from 2020-01-01 00:00:00 UTC to now (negative before it).
    static int64_t GetTimeStamp();
    // Stores now as the last spin, saves, raises OnChangeSpin_LastTime.
    static void SetSpin_LastTime();
    // The stored last spin (default 0). A stamp later than the device clock (the clock was set
    // back) stays as it is: the next free spin waits until TIME_SPIN after it. While the trusted
    // clock is known (the cloud save's service answered) a stamp later than its now counts as now.
    static int64_t GetSpinLastTime();
    // TIME_SPIN seconds or more have passed since the last free spin (the one rule of the spin
    // button and the spin popup).
    static bool CheckSpinAvaiable();
    // Whole seconds until the free spin is due, 0 when it is: read from the stored stamp and
    // the clock at every call, so time away from the game counts. At most TIME_SPIN unless the
    // clock was set back past the last spin.
    static int64_t GetSpinWaitLeft();

    // ---- Star chest ---------------------------------------------------------------------
    // Stores min(countStar, CHEST_STAR_MAX); no lower bound.
    static void SetChestCountStar(int countStar);
    static int GetChestCountStar();
    // The rewards stored with the full chest; empty when none are stored, or when the stored
    // set is not one a chest draws (one "Config" line: the caller draws anew).
    static std::vector<ConfigItemShopData> GetChestRewards();
    static void SetChestRewards(const std::vector<ConfigItemShopData>& rewards);
    // The chest's rewards are collected: none stored.
    static void ClearChestRewards();

    // ---- Level stars --------------------------------------------------------------------
    // Records a result (keeping the best) and rewrites "levelStar".
    static void SetLevelStar(int level, int star);
    // Reloads currDic_LevelStars from "levelStar".
    static void GetLevelStar();
    // Best stars of level, 0 when it has none.
    static int LevelStar(int level);
    // Sum of all recorded stars.
    static int GetCountStars();

    // ---- Daily gifts (local calendar days) -------------------------------------------------
    // A stored day after today (the clock was set back) stays that day: the gift waits until the
    // clock passes it. While the trusted clock is known such a day counts as today.
    // Today's local date as year * 10000 + day of the year (1 January = 1).
    static int GetCurrDayTime();
    static void SetDaily_FreeCoin();
    static int GetDaily_FreeCoin();
    static bool CheckDaily_FreeCoin();
    // Whole seconds until the free coins can be taken, 0 when they can.
    static int64_t GetDaily_FreeCoin_WaitLeft();
    static void SetDaily_VideoCoin();
    static int GetDaily_VideoCoin();
    static bool CheckDaily_VideoCoin();
    // Whole seconds until a coin video can be watched, 0 while one can (or the day's refill is due).
    static int64_t GetDaily_VideoCoin_WaitLeft();
    static int GetDaily_VideoCoin_Count();
    static void SetDaily_VideoCoin_Count(int count);
    // One coin video used: the count goes down by one, never below 0.
    static void SetDaily_VideoCoin_AddCount();
    static void SetDaily_FreeRevive();
    static int GetDaily_FreeRevive();
    // Always true: the revive by video has no daily limit.
    static bool CheckDaily_FreeRevive();
    // Whole seconds from now to the next local midnight, when the daily gifts come back
    // (1 .. one day's length).
    static int64_t GetSecondsToNextDay();
    // Whole seconds from now to the local midnight that ends the day dayCode (at least 1).
    static int64_t GetSecondsToDayAfter(int dayCode);

    // ---- The trusted clock ----------------------------------------------------------------
    // An answer of the cloud save service came with its "Date": the trusted clock learns it, and
    // stamps later than the service's now (written by a wrong device clock) are stored as now,
    // in one write (none when nothing is ahead).
    static void TakeServiceTime(std::string_view httpDate);

    // ---- Formatting ---------------------------------------------------------------------
    // time seconds as "HH:MM:SS", each field at least two digits (3725 -> "01:02:05").
    static std::string FormatTime(int time);

private:
    static bool IsDayCode(int code);
    static int GetDayCode(std::string_view key);
    static void SetDayCode(std::string_view key);
};

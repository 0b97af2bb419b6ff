/*
 * Checks how the player's saved progress behaves through Config's static interface, from coins and
 * boosters to switches, level and tutorial flags, and how raw numbers, names and JSON become typed
 * values. The ConfigTest cases begin with an empty store and reset memory, change values through
 * Config or write raw ones straight to the store, then compare two places: Config's static fields
 * and the stored keys. Relaunch separates the two: it flushes, reopens the folder and resets
 * memory, so what is read next must come from disk. The ConfigTypes cases at the end use no store
 * and need no fixture.
 */
#include "data/config.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <climits>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <variant>

#include "data/config_fixture.h"
#include "board/play_state.h"

namespace {

using Stored = std::variant<int, std::string>;

// Writes a raw value straight to the store, past Config's setters and their checks. This is how a
// test plants a number out of range, or text under a key that should hold a number.
void Store(std::string_view key, const Stored& v) {
    // get_if gives null when the variant holds the other alternative, so a string falls through to
    // the else branch, where std::get cannot throw.
    if (const int* i = std::get_if<int>(&v)) engine::Prefs().SetInt(key, *i);
    else engine::Prefs().SetString(key, std::get<std::string>(v));
}

// Adds nothing to the fixture but the suite name, which SetUp makes part of the test's folder
// name, as in ConfigTest_ClampPlayLevel.
class ConfigTest : public ConfigFixture {};

// ---- Defaults and class initialisation -----------------------------------------------------

TEST_F(ConfigTest, FreshInstallLoadsTheDefaults) {
    EXPECT_EQ(Config::currCoin, 0) << "coins are not read before the loading scene";
    Config::LoadPlayerData();

    // currCoin is the copy in memory and GetCoin reads the store. Both must give 100 although no
    // "coin" key exists yet.
    EXPECT_EQ(Config::currCoin, 100);
    EXPECT_EQ(Config::GetCoin(), 100);
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO), 3);
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST), 4);
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE), 4);
    EXPECT_TRUE(Config::isSound);
    EXPECT_TRUE(Config::isMusic);
    EXPECT_EQ(Config::currLevel, 1);
    EXPECT_FALSE(Config::GetTut_1_Finished());
    // The second tutorial is the exception: with no key stored it counts as finished, while the
    // others count as pending.
    EXPECT_TRUE(Config::GetTut_2_Finished());
    EXPECT_FALSE(Config::GetTut_3_Finished());
    EXPECT_FALSE(Config::GetTut_4_Finished());
    EXPECT_FALSE(Config::GetTut_Finished(TUT::TUT_NEXTLEVEL_LEVEL1));
    EXPECT_FALSE(Config::GetTut_Finished(TUT::TUT_TOUCHSPIN_LEVEL5));
    EXPECT_FALSE(Config::GetRate());
    EXPECT_TRUE(Config::currDic_LevelStars.Empty());
    EXPECT_TRUE(ConfigErrors().empty());
    // Reading writes nothing: a fresh install stays without keys.
    EXPECT_FALSE(engine::Prefs().HasKey("coin"));
}

// Runs without LoadPlayerData, so it sees the state ResetMemory leaves. The constants are pinned
// by value, so a changed price or limit fails here and has to be changed on purpose.
TEST_F(ConfigTest, ClassInitialisationStateAndConstants) {
    EXPECT_EQ(Config::currTheme, THEME_TYPE::fruits);
    EXPECT_EQ(EnumName(Config::currTheme), "fruits");
    EXPECT_EQ(EnumName(THEME_TYPE::test), "test");
    EXPECT_FALSE(Config::isHackMode);
    // A level's play state starts before play, with no lesson on screen and no entrance yet.
    const PlayState play;
    EXPECT_EQ(play.gameState, GAME_STATE::START);
    EXPECT_TRUE(play.listStartMoveType.empty());
    EXPECT_FALSE(play.isShowTut2 || play.isShowTut3 || play.isShowTut4);
    // The highest level that can be played. The saved level may go one higher, to 1001, once the
    // last level is won.
    EXPECT_EQ(Config::MAX_LEVEL, 1000);
    EXPECT_EQ(Config::COIN_PRICE_ITEM, 100);
    EXPECT_EQ(Config::PRICE_COIN_REVIVE, 100);
    EXPECT_FLOAT_EQ(Config::AUTO_TIME_TO_SUGGEST_SHUFFLE, 10.0f);
    EXPECT_EQ(Config::SPIN_PRICE, 150);
    EXPECT_EQ(Config::TIME_SPIN, 86400);
    EXPECT_EQ(Config::CHEST_STAR_MAX, 15);
    EXPECT_EQ(Config::DAILY_VIDEOCOIN_MAX, 10);
}

// ---- Persistence ---------------------------------------------------------------------------

// Every setter must have asked for a save by the time it returns: a second store opened on the
// same folder after the writer is drained sees the value under its exact key.
TEST_F(ConfigTest, EverySetterSavesUnderItsKey) {
    struct Case {
        const char* what;
        std::function<void()> set;
        std::string key;
        int value;
    };
    // The cases share one store and run in order, which works because each has a key of its own.
    // Most values differ from the default, but "tut_2" writes the 1 that an absent key already
    // means, so there the HasKey check is what proves the write.
    const std::vector<Case> cases = {
        {"SetCoin", [] { Config::SetCoin(250); }, "coin", 250},
        {"undo count", [] { Config::SetCount_ItemHelp(ITEMHELP_TYPE::UNDO, 7); }, "UNDO", 7},
        {"hint count", [] { Config::SetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST, 8); }, "SUGGEST", 8},
        {"shuffle count", [] { Config::SetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE, 9); }, "SHUFFLE", 9},
        {"sound off", [] { Config::SetSound(false); }, "sound", 0},
        {"music off", [] { Config::SetMusic(false); }, "music", 0},
        {"level", [] { Config::SetCurrLevel(12); }, "CURR_LEVEL", 12},
        {"tut 1", [] { Config::SetTut_1_Finished(); }, "tut_1", 1},
        {"tut 2", [] { Config::SetTut_2_Finished(); }, "tut_2", 1},
        {"tut 3", [] { Config::SetTut_3_Finished(); }, "tut_3", 1},
        {"tut 4", [] { Config::SetTut_4_Finished(); }, "tut_4", 1},
        {"spin tut", [] { Config::SetTut_Finished(TUT::TUT_TOUCHSPIN_LEVEL5); }, "TUT_TOUCHSPIN_LEVEL5", 1},
        {"next tut", [] { Config::SetTut_Finished(TUT::TUT_NEXTLEVEL_LEVEL1); }, "TUT_NEXTLEVEL_LEVEL1", 1},
        {"rate", [] { Config::SetRate(); }, "rate", 1},
    };
    for (const Case& c : cases) {
        c.set();
        engine::Prefs().Flush();
        // A separate PrefStore has to load the folder's contents itself, so a value that reached
        // only the shared store's memory would not be found.
        engine::PrefStore other;
        ASSERT_TRUE(other.Open(dir));
        EXPECT_TRUE(other.HasKey(c.key)) << c.what;
        // The fallback is a number no case expects, so a missing or unreadable value cannot pass
        // by chance.
        EXPECT_EQ(other.GetInt(c.key, -12345), c.value) << c.what;
        other.Close();
    }
}

TEST_F(ConfigTest, ValuesSurviveARelaunch) {
    Config::LoadPlayerData();
    Config::SetCoin(321);
    // A stored zero must come back as 0. Treating it as "not set" would give the player the
    // default of 3 again.
    Config::SetCount_ItemHelp(ITEMHELP_TYPE::UNDO, 0);
    Config::SetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST, 11);
    Config::SetSound(false);
    Config::SetMusic(true);
    Config::SetCurrLevel(42);
    Config::SetTut_1_Finished();
    Config::SetTut_3_Finished();
    Config::SetRate();

    Relaunch();
    // Memory is back at its starting values, so the 321 coins and level 42 seen after the load can
    // only have come from the store.
    EXPECT_EQ(Config::currCoin, 0);
    EXPECT_EQ(Config::currLevel, 1);
    Config::LoadPlayerData();

    EXPECT_EQ(Config::currCoin, 321);
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO), 0);
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST), 11);
    // The shuffle count was never set, so it still reads as its default after the relaunch, next
    // to two counts that were stored.
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE), 4);
    EXPECT_FALSE(Config::isSound);
    EXPECT_TRUE(Config::isMusic);
    EXPECT_EQ(Config::currLevel, 42);
    EXPECT_TRUE(Config::GetTut_1_Finished());
    EXPECT_TRUE(Config::GetTut_3_Finished());
    EXPECT_FALSE(Config::GetTut_4_Finished());
    EXPECT_TRUE(Config::GetRate());
    // What the setters write must pass the checks made on reading, so an ordinary session leaves
    // no error lines.
    EXPECT_TRUE(ConfigErrors().empty());
}

// ---- Coins ---------------------------------------------------------------------------------

TEST_F(ConfigTest, SetCoinUpdatesMemoryBeforeListenersRun) {
    Config::LoadPlayerData();
    std::vector<std::pair<int, int>> seen;  // (argument, currCoin at the time)
    // The shared pointer stands for the lifetime of a listening object. For the last part of the
    // test to hold, the connection must not keep that object alive itself.
    auto owner = std::make_shared<char>(0);
    Config::OnChangeCoin.Connect(engine::TargetRef{owner.get(), owner},
                                 [&](int coins) { seen.emplace_back(coins, Config::currCoin); });
    Config::SetCoin(250);
    EXPECT_EQ(Config::GetCoin(), 250);
    ASSERT_EQ(seen.size(), 1u);
    // If listeners ran before the balance was updated, the pair would be (250, 100), with the
    // loaded balance still in currCoin.
    EXPECT_EQ(seen[0], std::make_pair(250, 250));

    // A coin counter that is gone is not called any more.
    owner.reset();
    Config::SetCoin(260);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(Config::currCoin, 260);
}

// GetCoin returns the stored number and leaves currCoin alone. The test makes the two differ, 77
// against 5, so that a mix-up shows.
TEST_F(ConfigTest, GetCoinDoesNotTouchTheBalanceInMemory) {
    Config::currCoin = 5;
    engine::Prefs().SetInt("coin", 77);
    EXPECT_EQ(Config::GetCoin(), 77);
    EXPECT_EQ(Config::currCoin, 5);
}

// ---- Boosters ------------------------------------------------------------------------------

TEST_F(ConfigTest, BuySuccessCreditsTheEntryOfItsKind) {
    Config::LoadPlayerData();  // 100 coins, boosters 3 / 4 / 4
    // Nothing is stored under "coin", so GetCoin would still say 100. Crediting 20 must give 130 +
    // 20 = 150; working from the stored side would give 120.
    Config::currCoin = 130;    // the balance in memory is the one credited
    EXPECT_TRUE(Config::BuySuccess_ItemShop({SHOPITEM::COIN, 20, 0}));
    EXPECT_EQ(Config::currCoin, 150);
    EXPECT_EQ(Config::GetCoin(), 150);
    // The counts start from their defaults and grow by the entry's amount: 3 + 2 = 5, 4 + 1 = 5
    // and 4 + 5 = 9.
    EXPECT_TRUE(Config::BuySuccess_ItemShop({SHOPITEM::UNDO, 2, 100}));
    EXPECT_TRUE(Config::BuySuccess_ItemShop({SHOPITEM::SUGGEST, 1, 100}));
    EXPECT_TRUE(Config::BuySuccess_ItemShop({SHOPITEM::SHUFFLE, 5, 100}));
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO), 5);
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST), 5);
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE), 9);
    EXPECT_EQ(Config::currCoin, 150) << "a booster entry's price is not charged here";
}

TEST_F(ConfigTest, BuySuccessWithAnUnknownKindChangesNothing) {
    Config::LoadPlayerData();
    int events = 0;
    Config::OnChangeCoin.Connect([&](int) { ++events; });
    // Valid kinds run from 0 to 3, so 4 and -1 lie just past either end. Each call must return
    // false and log one line, which makes the two lines counted below.
    EXPECT_FALSE(Config::BuySuccess_ItemShop({static_cast<SHOPITEM>(4), 50, 0}));
    EXPECT_FALSE(Config::BuySuccess_ItemShop({static_cast<SHOPITEM>(-1), 50, 0}));
    EXPECT_EQ(events, 0);
    EXPECT_EQ(Config::currCoin, 100);
    EXPECT_FALSE(engine::Prefs().HasKey("coin"));
    EXPECT_FALSE(engine::Prefs().HasKey("4"));
    EXPECT_EQ(ConfigErrors().size(), 2u);
}

TEST_F(ConfigTest, CreditsSaturateInsteadOfWrapping) {
    // Only 5 below the top, so adding 100 in plain int would overflow, which is undefined
    // behaviour in C++. The credit has to stop at INT_MAX.
    Config::currCoin = INT_MAX - 5;
    Config::BuySuccess_ItemShop({SHOPITEM::COIN, 100, 0});
    EXPECT_EQ(Config::currCoin, INT_MAX);
    Config::SetCount_ItemHelp(ITEMHELP_TYPE::UNDO, INT_MAX - 1);
    Config::BuySuccess_ItemShop({SHOPITEM::UNDO, 3, 0});
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO), INT_MAX);
}

// The one arithmetic of the balance and the counts: every change is held to 0 .. INT_MAX.
TEST_F(ConfigTest, EveryCoinAndBoosterChangeSaturatesToTheRangeOfABalance) {
    struct Case {
        int balance, delta, expected;
    };
    // The table covers both ends, an exact landing on zero and an ordinary sum. For {10, -25} the
    // true result is -15, held to 0; for {INT_MAX - 2, 5} it is 3 past the top, held to INT_MAX.
    const Case cases[] = {
        {INT_MAX - 2, 5, INT_MAX},  // a win's claim from near the top
        {INT_MAX, INT_MAX, INT_MAX},
        {10, -25, 0},               // never below zero
        {0, INT_MIN, 0},
        {150, -150, 0},
        {100, 50, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.balance) + " + " + std::to_string(c.delta));
        Config::SetCoin(c.balance);
        Config::AddCoin(c.delta);
        // The balance is checked in memory and in the store, since a limit applied to just one of
        // them would let the two drift apart.
        EXPECT_EQ(Config::currCoin, c.expected);
        EXPECT_EQ(Config::GetCoin(), c.expected);
        // The same rows go through a booster count, so both kinds of amount must follow one rule.
        Config::SetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE, c.balance);
        Config::AddCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE, c.delta);
        EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE), c.expected);
    }
    // A price is taken only when the balance holds it.
    Config::SetCoin(149);
    // One coin short: the call must refuse and leave 149 in place, not take what is there and stop
    // at zero as AddCoin does.
    EXPECT_FALSE(Config::SpendCoin(150));
    EXPECT_EQ(Config::currCoin, 149);
    Config::SetCoin(150);
    // A balance equal to the price is enough, and the purchase leaves exactly 0.
    EXPECT_TRUE(Config::SpendCoin(150));
    EXPECT_EQ(Config::currCoin, 0);
}

TEST_F(ConfigTest, ATransactionSavesAnActionsValuesOnce) {
    const int writes = engine::Prefs().WriteCount();
    {
        // Saves are held back while this object lives and go out together when the inner block
        // ends. It therefore needs a name: an unnamed temporary would be destroyed at the end of
        // its own statement, before the changes.
        const Config::Transaction action;
        Config::SetCoin(250);
        Config::AddCount_ItemHelp(ITEMHELP_TYPE::UNDO, 2);
        Config::SetDaily_FreeCoin();
        EXPECT_EQ(Config::currCoin, 250) << "memory changes at once";
        EXPECT_EQ(engine::Prefs().WriteCount(), writes);
    }
    // Three changes, one write. Comparing with the count taken at the start keeps the writes made
    // by the fixture out of the sum.
    EXPECT_EQ(engine::Prefs().WriteCount(), writes + 1);
    Relaunch();
    EXPECT_EQ(Config::GetCoin(), 250);
    EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO), 5);
    // The value follows from the fixture's pinned clock: its day is the 70th of a leap year (31 +
    // 29 + 10), and 2024 * 10000 + 70 = 20240070. Pinning another day changes this number.
    EXPECT_EQ(Config::GetDaily_FreeCoin(), 20240070);
}

// An action that cannot finish (an exception, or its own Rollback) leaves no trace: the store and
// the in-memory balance are as before, the balance's listeners hear the old balance, nothing is
// saved.
TEST_F(ConfigTest, AnActionRolledBackLeavesTheBalanceAndTheStoreAsTheyWere) {
    Config::SetCoin(300);
    int heard = -1;
    Config::OnChangeCoin.Connect([&heard](int coin) { heard = coin; });
    // The first pass leaves the block by an exception, the second by an explicit Rollback. Both
    // must end in the same state, so the second pass also starts from 300 coins.
    for (bool byException : {true, false}) {
        SCOPED_TRACE(byException ? "exception" : "rollback");
        const int writes = engine::Prefs().WriteCount();
        try {
            // Declared inside the try block, so unwinding destroys it before the handler runs and
            // the checks below see the finished result. Unlike an ordinary end of scope, leaving
            // by an exception must undo the changes.
            Config::Transaction purchase;
            ASSERT_TRUE(Config::SpendCoin(150));
            Config::AddCount_ItemHelp(ITEMHELP_TYPE::UNDO, 1);
            EXPECT_EQ(Config::currCoin, 150);
            if (byException) throw std::runtime_error("the booster cannot be granted");
            // The object still goes out of scope after this call, and its destructor must not save
            // anything then; the write count below checks that.
            purchase.Rollback();
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(Config::currCoin, 300);
        // The listener starts at -1 and was connected after SetCoin(300), so in the first pass 300
        // can only come from a call that announces the restored balance. Without it a coin counter
        // on screen would keep showing the spent amount.
        EXPECT_EQ(heard, 300);
        EXPECT_EQ(Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO), Config::DEFAULT_UNDO);
        EXPECT_EQ(engine::Prefs().WriteCount(), writes);
    }
    // Reading from disk again shows that the 300 saved before the two actions is still what a new
    // process finds.
    Relaunch();
    EXPECT_EQ(Config::GetCoin(), 300);
}

TEST_F(ConfigTest, BoosterOperationsIgnoreAnUnknownBooster) {
    // Boosters are numbered 0 to 2, so 3 is the first invalid one, although the same number is a
    // valid SHOPITEM. The set and the get below each log one line.
    const auto bad = static_cast<ITEMHELP_TYPE>(3);
    Config::SetCount_ItemHelp(bad, 5);
    EXPECT_EQ(Config::GetCount_ItemHelp(bad), 0);
    EXPECT_FALSE(engine::Prefs().HasKey("3"));
    EXPECT_EQ(ConfigErrors().size(), 2u);
}

// The two enumerations are numbered differently because SHOPITEM begins with COIN: SHUFFLE is 2 as
// a booster but 3 as a shop item. A plain cast would turn a shuffle into SUGGEST.
TEST_F(ConfigTest, ConvertItemHelpTypeToShopItem) {
    EXPECT_EQ(Config::ConvertItemHelpTypeToShopItem(ITEMHELP_TYPE::UNDO), SHOPITEM::UNDO);
    EXPECT_EQ(Config::ConvertItemHelpTypeToShopItem(ITEMHELP_TYPE::SUGGEST), SHOPITEM::SUGGEST);
    EXPECT_EQ(Config::ConvertItemHelpTypeToShopItem(ITEMHELP_TYPE::SHUFFLE), SHOPITEM::SHUFFLE);
    // An unknown booster maps to SHUFFLE and is not reported as an error, so callers must check
    // the value themselves if it matters.
    EXPECT_EQ(Config::ConvertItemHelpTypeToShopItem(static_cast<ITEMHELP_TYPE>(9)), SHOPITEM::SHUFFLE);
}

// ---- Sound, music, level -------------------------------------------------------------------

TEST_F(ConfigTest, SoundAndMusicSwitchMemoryAndStore) {
    Config::SetSound(false);
    EXPECT_FALSE(Config::isSound);
    EXPECT_EQ(engine::Prefs().GetInt("sound", -1), 0);
    // Memory is set by hand to the opposite of the stored value, so the check passes only if
    // GetSound reloads the switch from the store into isSound.
    Config::isSound = true;
    Config::GetSound();
    EXPECT_FALSE(Config::isSound);
    Config::SetSound(true);
    EXPECT_EQ(engine::Prefs().GetInt("sound", -1), 1);

    Config::SetMusic(false);
    EXPECT_FALSE(Config::isMusic);
    Config::isMusic = true;
    Config::GetMusic();
    EXPECT_FALSE(Config::isMusic);
    EXPECT_TRUE(Config::isSound) << "the two switches are separate";
}

TEST_F(ConfigTest, SetCurrLevelOnlyRaises) {
    Config::SetCurrLevel(7);
    ASSERT_EQ(Config::currLevel, 7);
    // Covers a lower level, the same level, zero and a negative one. Replaying an old level must
    // not take away progress, in memory or in the store.
    for (int lower : {3, 7, 0, -4}) {
        Config::SetCurrLevel(lower);
        EXPECT_EQ(Config::currLevel, 7) << lower;
        EXPECT_EQ(engine::Prefs().GetInt("CURR_LEVEL", -1), 7) << lower;
    }
    Config::SetCurrLevel(8);
    EXPECT_EQ(engine::Prefs().GetInt("CURR_LEVEL", -1), 8);
}

TEST_F(ConfigTest, WinningTheLastLevelStopsOnePastIt) {
    // 1001 is MAX_LEVEL + 1, the saved level after the last one is won. A larger request must not
    // push it further.
    Config::SetCurrLevel(1001);
    EXPECT_EQ(Config::currLevel, 1001);
    Config::SetCurrLevel(5000);
    EXPECT_EQ(Config::currLevel, 1001);
    EXPECT_EQ(engine::Prefs().GetInt("CURR_LEVEL", -1), 1001);
}

TEST_F(ConfigTest, StoredLevelIsReadWithinTheReachableLevels) {
    struct Case {
        Stored stored;
        int expected;
        bool logged;
    };
    // A number outside 1 to 1001 is moved to the nearest end, so 1002 reads as 1001 and not as the
    // default. Text is not parsed: "12" gives level 1. Both kinds are logged.
    const std::vector<Case> cases = {
        {1, 1, false},     {500, 500, false}, {1000, 1000, false}, {1001, 1001, false},
        {0, 1, true},      {-3, 1, true},     {1002, 1001, true},  {INT_MAX, 1001, true},
        {std::string("12"), 1, true},
    };
    for (const Case& c : cases) {
        lines.clear();
        // Puts currLevel back to 1, so a level read in the previous case cannot pass for this one,
        // and lets each case behave like the first read of a new process.
        Config::ResetMemory();
        Store("CURR_LEVEL", c.stored);
        Config::GetCurrLevel();
        EXPECT_EQ(Config::currLevel, c.expected) << testing::PrintToString(c.stored);
        EXPECT_EQ(ErrorsAbout("CURR_LEVEL"), c.logged ? 1 : 0) << testing::PrintToString(c.stored);
    }
}

// The level to play is held to 1 to 1000, one less at the top than the saved level, so a player
// whose saved level is 1001 plays level 1000.
TEST_F(ConfigTest, ClampPlayLevel) {
    const std::pair<int, int> cases[] = {{0, 1}, {-7, 1}, {1, 1}, {999, 999}, {1000, 1000}, {1001, 1000}, {INT_MAX, 1000}};
    for (auto [in, out] : cases) EXPECT_EQ(Config::ClampPlayLevel(in), out) << in;
}

// ---- Tampered values -----------------------------------------------------------------------

// A stored value the game cannot have written is ignored with one error line and the default
// used; reading it again does not log again.
TEST_F(ConfigTest, TamperedValuesFallBackToTheirDefaults) {
    struct Case {
        std::string key;
        Stored stored;
        std::function<int()> read;
        int expected;
    };
    auto undo = [] { return Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO); };
    auto hint = [] { return Config::GetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST); };
    // The default is on, so the switch is turned off first; otherwise a true already in memory
    // would hide a read that did nothing. The result becomes an int so that one table can hold it
    // beside the counts.
    auto sound = [] { Config::isSound = false; Config::GetSound(); return int(Config::isSound); };
    auto music = [] { Config::isMusic = false; Config::GetMusic(); return int(Config::isMusic); };
    // Each stored value has the wrong type or lies outside its range, and most would give another
    // result if taken at face value. A "tut_1" of 2 is nonzero yet must read as not finished, and
    // the text "0" must not switch the sound off.
    const std::vector<Case> cases = {
        {"coin", -5, [] { return Config::GetCoin(); }, 100},
        {"coin", std::string("9999"), [] { return Config::GetCoin(); }, 100},
        {"UNDO", -1, undo, 3},
        {"SUGGEST", std::string("lots"), hint, 4},
        {"sound", 7, sound, 1},
        {"sound", std::string("0"), sound, 1},
        {"music", -1, music, 1},
        {"tut_1", 2, [] { return int(Config::GetTut_1_Finished()); }, 0},
        {"tut_2", 5, [] { return int(Config::GetTut_2_Finished()); }, 1},
        {"tut_4", std::string("1"), [] { return int(Config::GetTut_4_Finished()); }, 0},
        {"TUT_TOUCHSPIN_LEVEL5", 3, [] { return int(Config::GetTut_Finished(TUT::TUT_TOUCHSPIN_LEVEL5)); }, 0},
        {"rate", 9, [] { return int(Config::GetRate()); }, 0},
    };
    for (const Case& c : cases) {
        const std::string label = c.key + " = " + testing::PrintToString(c.stored);
        // Several cases reuse a key, so the store, Config's memory and the captured lines are all
        // cleared first. Without that, an earlier value or error line could count towards this
        // case.
        engine::Prefs().DeleteAll();
        Config::ResetMemory();
        lines.clear();
        Store(c.key, c.stored);
        EXPECT_EQ(c.read(), c.expected) << label;
        // The repeated read must give the same answer and add no line, which the count of one
        // below depends on.
        EXPECT_EQ(c.read(), c.expected) << label;
        EXPECT_EQ(ErrorsAbout(c.key), 1) << label;
        // A total of one also rules out complaints about keys other than the one tampered with.
        EXPECT_EQ(ConfigErrors().size(), 1u) << label;
    }
}

// Takes the bad balance through the disk and LoadPlayerData, so the default must also reach
// currCoin, and a full load must report the key just once.
TEST_F(ConfigTest, TamperedCoinsLoadAsTheDefaultBalance) {
    engine::Prefs().SetInt("coin", -100000);
    engine::Prefs().Save();
    Relaunch();
    Config::LoadPlayerData();
    EXPECT_EQ(Config::currCoin, 100);
    EXPECT_EQ(ErrorsAbout("coin"), 1);
}

// ---- Tutorials -----------------------------------------------------------------------------

int gLevel = 0;

TEST_F(ConfigTest, TutorialIsDueOnlyOnItsLevelWhileNotFinished) {
    // The lambdas read gLevel when they are called, so the loops below change the level by
    // assigning to it and need not rebuild the table.
    const std::function<bool()> check[] = {[] { return Config::CheckTutorial_1(gLevel); }, [] { return Config::CheckTutorial_2(gLevel); },
                                           [] { return Config::CheckTutorial_3(gLevel); }, [] { return Config::CheckTutorial_4(gLevel); }};
    const std::function<void()> finish[] = {Config::SetTut_1_Finished, Config::SetTut_2_Finished,
                                            Config::SetTut_3_Finished, Config::SetTut_4_Finished};
    // No level played: nothing is due.
    gLevel = 0;
    for (int n = 0; n < 4; ++n) EXPECT_FALSE(check[n]()) << n + 1;

    // An absent "tut_2" means finished, so without this stored 0 the second tutorial would not be
    // due on level 2 and the grid below would fail.
    engine::Prefs().SetInt("tut_2", 0);  // as if the undo tutorial were pending
    // Tutorial n is due on level n and nowhere else. Levels 0 and 5 lie just outside the four, so
    // there no check may return true.
    for (gLevel = 0; gLevel <= 5; ++gLevel)
        for (int n = 0; n < 4; ++n) EXPECT_EQ(check[n](), gLevel == n + 1) << "level " << gLevel << " tut " << n + 1;

    // Each tutorial is finished on its own level, the one place where it was due, so the false
    // that follows can only come from the finished flag.
    for (int n = 0; n < 4; ++n) {
        gLevel = n + 1;
        finish[n]();
        EXPECT_FALSE(check[n]()) << n + 1;
    }
}

TEST_F(ConfigTest, UndoTutorialCountsAsDoneOnAFreshInstall) {
    EXPECT_FALSE(Config::CheckTutorial_2(2));
}

TEST_F(ConfigTest, UnknownTutorialIsNeverStored) {
    // 2 is not a TUT value. The setter must store nothing and the getter must answer false, each
    // with one error line, which gives the two counted below.
    Config::SetTut_Finished(static_cast<TUT>(2));
    EXPECT_FALSE(Config::GetTut_Finished(static_cast<TUT>(2)));
    EXPECT_FALSE(engine::Prefs().HasKey("2"));
    EXPECT_EQ(ConfigErrors().size(), 2u);
}

// ---- Enumerations and records --------------------------------------------------------------

TEST(ConfigTypes, NamesAreTheStoredKeys) {
    // The booster and TUT names serve as keys in the store, so renaming an enumerator would make
    // values that players have already saved unreachable.
    EXPECT_EQ(EnumName(ITEMHELP_TYPE::UNDO), "UNDO");
    EXPECT_EQ(EnumName(ITEMHELP_TYPE::SUGGEST), "SUGGEST");
    EXPECT_EQ(EnumName(ITEMHELP_TYPE::SHUFFLE), "SHUFFLE");
    EXPECT_EQ(EnumName(TUT::TUT_NEXTLEVEL_LEVEL1), "TUT_NEXTLEVEL_LEVEL1");
    EXPECT_EQ(EnumName(TUT::TUT_TOUCHSPIN_LEVEL5), "TUT_TOUCHSPIN_LEVEL5");
    EXPECT_EQ(EnumName(GAME_STATE::REWARD), "REWARD");
    EXPECT_EQ(EnumName(START_MOVE_TYPE::BOTTOM), "BOTTOM");
    EXPECT_EQ(EnumName(ITEMTILE_STATE::MOVE_TO_SLOT), "MOVE_TO_SLOT");
    // A number outside the enumeration gives an empty name, so EnumName can be called on unchecked
    // values, but the result must not be used as a key.
    EXPECT_EQ(EnumName(static_cast<GAME_STATE>(8)), "");
    EXPECT_EQ(EnumName(static_cast<SHOPITEM>(-1)), "");
    EXPECT_EQ(int(Config::GAME_STATE::PLAYING), 1);
    EXPECT_EQ(int(Config::SHOPITEM::SHUFFLE), 3);
}

TEST(ConfigTypes, CheckedConversions) {
    // Each conversion is tried at its last valid number or the one just past it, as with 7 and 8
    // here. An invalid number gives an empty optional, so a caller has to handle it before using
    // the value.
    EXPECT_EQ(GameStateFromInt(7), GAME_STATE::REWARD);
    EXPECT_FALSE(GameStateFromInt(8).has_value());
    EXPECT_FALSE(GameStateFromInt(-1).has_value());
    EXPECT_EQ(ShopItemFromInt(0), SHOPITEM::COIN);
    EXPECT_FALSE(ShopItemFromInt(4).has_value());
    EXPECT_EQ(ItemHelpTypeFromInt(2), ITEMHELP_TYPE::SHUFFLE);
    EXPECT_FALSE(ItemHelpTypeFromInt(3).has_value());
    EXPECT_EQ(StartMoveTypeFromInt(3), START_MOVE_TYPE::BOTTOM);
    EXPECT_FALSE(StartMoveTypeFromInt(4).has_value());
    EXPECT_FALSE(ThemeTypeFromInt(2).has_value());
    EXPECT_EQ(ShopItemFromName("SUGGEST"), SHOPITEM::SUGGEST);
    // Names must match in case as well.
    EXPECT_FALSE(ShopItemFromName("suggest").has_value());
}

TEST(ConfigTypes, ParseShopEntries) {
    using nlohmann::json;
    struct Case {
        const char* text;
        std::optional<ConfigItemShopData> expected;
    };
    // The type is required and may be a number or a name; a missing count or price becomes 0. A
    // field of the wrong type rejects the whole entry. 3000000000 is above INT_MAX (2147483647)
    // and the twenty-digit number is 2^64 - 1, so both must be refused and not cut down to an int.
    const Case cases[] = {
        {R"({"shopItemType":0,"countItem":500,"price":0})", ConfigItemShopData{SHOPITEM::COIN, 500, 0}},
        {R"({"shopItemType":"SHUFFLE","countItem":3,"price":250})", ConfigItemShopData{SHOPITEM::SHUFFLE, 3, 250}},
        {R"({"shopItemType":2})", ConfigItemShopData{SHOPITEM::SUGGEST, 0, 0}},
        {R"({"shopItemType":4,"countItem":1})", std::nullopt},
        {R"({"shopItemType":-1})", std::nullopt},
        {R"({"shopItemType":"GEMS"})", std::nullopt},
        {R"({"countItem":1})", std::nullopt},
        {R"({"shopItemType":1,"countItem":"3"})", std::nullopt},
        {R"({"shopItemType":1,"countItem":3000000000})", std::nullopt},
        {R"({"shopItemType":18446744073709551615})", std::nullopt},
        {R"([1,2,3])", std::nullopt},
    };
    // json::parse throws on malformed text, so the rows are all valid JSON and a nullopt reflects
    // the content of the entry, not its syntax.
    for (const Case& c : cases) EXPECT_EQ(ParseConfigItemShopData(json::parse(c.text), "test"), c.expected) << c.text;
}

}  // namespace

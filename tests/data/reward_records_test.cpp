/*
 * Checks how level stars, the star chest, the spin clock and the daily gifts are stored, read back
 * and judged when the stored value is damaged. Tests set values through Config or write straight
 * into engine::Prefs, then compare what Config reads, the stored text and the error lines
 * collected in lines. These outlast a single case, so loops clear what could carry over. Relaunch
 * stands for a new process; after it the level stars need LoadPlayerData, while spin time and
 * chest rewards are read without it. PinClock sets the device clock, and Advance lets time pass.
 */
#include <gtest/gtest.h>

#include <climits>
#include <variant>

#include "data/config.h"
#include "data/config_fixture.h"
#include "data/level_stars.h"

namespace {

class RewardRecordsTest : public ConfigFixture {
protected:
    // JSON lines the level stars wrote to the debug log.
    int StarLogLines() const {
        int n = 0;
        // A message counts when it starts with a bracket: rfind with position 0 can match only at
        // the front, and the JSON array begins with one.
        for (const auto& [tag, message] : lines)
            if (tag == "Config" && message.rfind("[", 0) == 0) ++n;
        return n;
    }
    std::string StoredStars() const { return engine::Prefs().GetString("levelStar", "<absent>"); }
};

// ---- Fresh install -------------------------------------------------------------------------

TEST_F(RewardRecordsTest, FreshInstall) {
    Config::LoadPlayerData();
    EXPECT_TRUE(Config::currDic_LevelStars.Empty());
    EXPECT_EQ(Config::GetCountStars(), 0);
    EXPECT_EQ(Config::LevelStar(1), 0);
    EXPECT_EQ(Config::GetChestCountStar(), 0);
    // No stored time reads as 0, the start of 2020. That is more than a day before the pinned
    // clock, so the first free spin is due.
    EXPECT_EQ(Config::GetSpinLastTime(), 0);
    EXPECT_TRUE(Config::CheckSpinAvaiable());
    EXPECT_TRUE(Config::CheckDaily_FreeCoin());
    EXPECT_TRUE(Config::CheckDaily_VideoCoin());
    EXPECT_EQ(Config::GetDaily_VideoCoin_Count(), 10);
    EXPECT_TRUE(Config::CheckDaily_FreeRevive());
    EXPECT_TRUE(ConfigErrors().empty());
}

// ---- Level stars ---------------------------------------------------------------------------

TEST_F(RewardRecordsTest, LevelStarsAreWrittenAsAJsonArrayInFirstRecordedOrder) {
    // The star lines go to the debug log, so it is switched on for the count and off again at the
    // end, because the switch belongs to the process and not to the test.
    engine::log::SetEnabled(true);
    Config::SetLevelStar(1, 3);
    Config::SetLevelStar(2, 2);
    Config::SetLevelStar(5, 1);
    EXPECT_EQ(StoredStars(), R"(["1_3","2_2","5_1"])");

    Config::SetLevelStar(1, 1);  // worse: kept
    Config::SetLevelStar(5, 3);  // better: in place
    EXPECT_EQ(StoredStars(), R"(["1_3","2_2","5_3"])");
    EXPECT_EQ(StarLogLines(), 5) << "the text is rewritten and logged on every record";
    EXPECT_EQ(Config::GetCountStars(), 8);
    engine::log::SetEnabled(false);
}

TEST_F(RewardRecordsTest, ABetterResultKeepsTheLevelsPlace) {
    Config::SetLevelStar(5, 3);
    Config::SetLevelStar(9, 1);
    Config::SetLevelStar(5, 2);
    EXPECT_EQ(Config::LevelStar(5), 3);
    EXPECT_EQ(StoredStars(), R"(["5_3","9_1"])");
    Config::SetLevelStar(9, 2);
    EXPECT_EQ(StoredStars(), R"(["5_3","9_2"])");
}

TEST_F(RewardRecordsTest, ZeroStarsAreARecordAndMissingLevelsHaveNone) {
    Config::SetLevelStar(7, 0);
    // LevelStar answers 0 both for a level won with 0 stars and for one with no record, so only
    // Contains tells them apart. Asking for level 8 must not create an entry for it.
    EXPECT_TRUE(Config::currDic_LevelStars.Contains(7));
    EXPECT_EQ(StoredStars(), R"(["7_0"])");
    EXPECT_EQ(Config::LevelStar(8), 0);
    EXPECT_FALSE(Config::currDic_LevelStars.Contains(8));
}

TEST_F(RewardRecordsTest, StarsAboveThreeAreStoredUnchanged) {
    // A negative count is refused, but nothing cuts 9 down to 3, either on writing or on loading.
    Config::SetLevelStar(3, 9);
    EXPECT_EQ(Config::LevelStar(3), 9);
    Relaunch();
    Config::LoadPlayerData();
    EXPECT_EQ(Config::LevelStar(3), 9);
}

TEST_F(RewardRecordsTest, ResultsThatCannotBeWrittenAreRefused) {
    // Levels 0, -2 and 1001 lie outside 1 to 1000, and level 4 comes with a negative count. Each
    // refusal logs one error and leaves the key unwritten.
    for (auto [level, stars] : {std::pair{0, 3}, {-2, 1}, {1001, 2}, {4, -1}}) {
        Config::SetLevelStar(level, stars);
        EXPECT_EQ(Config::LevelStar(level), 0) << level;
    }
    EXPECT_FALSE(engine::Prefs().HasKey("levelStar"));
    EXPECT_EQ(ConfigErrors().size(), 4u);
    Config::SetLevelStar(1000, 2);
    EXPECT_EQ(StoredStars(), R"(["1000_2"])");
}

TEST_F(RewardRecordsTest, LevelStarsSurviveARelaunchInOrder) {
    // Neither rising nor falling by level, so a load that sorted the entries would be noticed.
    for (auto [level, stars] : {std::pair{12, 1}, {3, 3}, {500, 2}, {1, 0}}) Config::SetLevelStar(level, stars);
    Relaunch();
    EXPECT_TRUE(Config::currDic_LevelStars.Empty()) << "nothing is read before loading";
    Config::LoadPlayerData();
    const std::vector<LevelStarMap::Entry> expected = {{12, 1}, {3, 3}, {500, 2}, {1, 0}};
    EXPECT_EQ(Config::currDic_LevelStars.Entries(), expected);
    EXPECT_TRUE(ConfigErrors().empty());
}

// A tampered "levelStar" loses only what is unreadable, with one error line per load.
TEST_F(RewardRecordsTest, TamperedLevelStarsAreSkipped) {
    struct Case {
        // An int here is stored with SetInt, to try a key holding the wrong type; a string goes in
        // with SetString.
        std::variant<int, std::string> stored;
        std::vector<LevelStarMap::Entry> expected;
    };
    // The good entry 2_2 stands beside bad ones to show that the rest survives. A level given
    // twice keeps its first place and its better result: 2_1, 4_2, 2_3 load as level 2 with 3
    // stars, then level 4 with 2.
    const std::vector<Case> cases = {
        {std::string("not json"), {}},
        {std::string(""), {}},
        {std::string(R"({"1":3})"), {}},
        {std::string(R"("1_3")"), {}},
        {std::string(R"(["1_3")"), {}},
        {13, {}},
        {std::string(R"([1,"2_2"])"), {{2, 2}}},
        {std::string(R"(["1-3","2_2"])"), {{2, 2}}},
        {std::string(R"(["1_","_3","a_3","1_b","2_2"])"), {{2, 2}}},
        {std::string(R"(["-1_3","1_-3","+1_3"," 1_3","1_3 ","2_2"])"), {{2, 2}}},
        {std::string(R"(["1_3_1","2_2"])"), {{2, 2}}},
        {std::string(R"(["0_3","1001_3","2_2"])"), {{2, 2}}},
        {std::string(R"(["1_99999999999","99999999999_1","2_2"])"), {{2, 2}}},
        {std::string(R"(["2_1","4_2","2_3"])"), {{2, 3}, {4, 2}}},
        {std::string(R"(["2_3","2_1"])"), {{2, 3}}},
        {std::string(R"([["1_3"],null,{},"2_2"])"), {{2, 2}}},
    };
    for (const Case& c : cases) {
        const std::string label = testing::PrintToString(c.stored);
        // The cases share one store and one Config, so both are emptied along with the lines;
        // otherwise stars or errors of the case before would be counted here.
        engine::Prefs().DeleteAll();
        Config::ResetMemory();
        lines.clear();
        if (const int* i = std::get_if<int>(&c.stored)) engine::Prefs().SetInt("levelStar", *i);
        else engine::Prefs().SetString("levelStar", std::get<std::string>(c.stored));
        Config::LoadPlayerData();
        EXPECT_EQ(Config::currDic_LevelStars.Entries(), c.expected) << label;
        // One line per load, however many entries are bad: the text with four broken entries
        // before 2_2 still gives one.
        EXPECT_EQ(ErrorsAbout("levelStar"), 1) << label;
        EXPECT_EQ(ConfigErrors().size(), 1u) << label;
    }
}

TEST_F(RewardRecordsTest, ANewResultRepairsATamperedText) {
    engine::Prefs().SetString("levelStar", R"(["3_2","oops",7])");
    Config::LoadPlayerData();
    // Loading kept 3_2 and dropped the other two. Recording a result writes the whole text anew
    // from memory, so the unreadable entries disappear with it.
    Config::SetLevelStar(4, 1);
    EXPECT_EQ(StoredStars(), R"(["3_2","4_1"])");
}

TEST(LevelStars, EncodeDecodeRoundTrip) {
    LevelStarMap map;
    EXPECT_EQ(EncodeLevelStars(map), "[]");
    // Runs 1000, 993 and so on down to 6, with 0 to 3 stars in turn. Falling levels show that the
    // order is kept and not sorted, and level 1000 sits on the limit given to the decoder.
    for (int level = 1000; level >= 1; level -= 7) map.Set(level, level % 4);
    const std::string text = EncodeLevelStars(map);
    LevelStarMap back;
    const LevelStarsDecodeReport report = DecodeLevelStars(text, 1000, back);
    EXPECT_TRUE(report.Clean());
    EXPECT_EQ(back.Entries(), map.Entries());
    EXPECT_EQ(text.find(' '), std::string::npos);
}

TEST(LevelStars, SumDoesNotWrap) {
    LevelStarMap map;
    map.Set(1, INT_MAX);
    map.Set(2, INT_MAX);
    EXPECT_EQ(map.Sum(), INT_MAX);
}

// ---- Star chest ----------------------------------------------------------------------------

TEST_F(RewardRecordsTest, ChestCountIsCappedAbove) {
    // The setter limits only the upper side: 16 is stored as 15, but -2 goes in as it is and is
    // dealt with on reading, as the next test shows.
    const std::pair<int, int> cases[] = {{0, 0}, {7, 7}, {15, 15}, {16, 15}, {20, 15}, {-2, -2}};
    for (auto [set, stored] : cases) {
        Config::SetChestCountStar(set);
        EXPECT_EQ(engine::Prefs().GetInt("chest_countStar", 999), stored) << set;
    }
    Config::SetChestCountStar(9);
    EXPECT_EQ(Config::GetChestCountStar(), 9);
}

TEST_F(RewardRecordsTest, ChestCountOutsideItsRangeReadsAsEmpty) {
    for (int stored : {-2, 16, INT_MAX}) {
        Config::ResetMemory();
        lines.clear();
        engine::Prefs().SetInt("chest_countStar", stored);
        EXPECT_EQ(Config::GetChestCountStar(), 0) << stored;
        EXPECT_EQ(ErrorsAbout("chest_countStar"), 1) << stored;
    }
}

TEST_F(RewardRecordsTest, ChestRewardsAreStoredWithTheChestUntilCleared) {
    EXPECT_TRUE(Config::GetChestRewards().empty()) << "none on a fresh install";
    // Only kind and count go into the stored text, not the price, so the sets compare equal after
    // the relaunch because the prices here are 0.
    const std::vector<ConfigItemShopData> drawn{{SHOPITEM::COIN, 75, 0}, {SHOPITEM::SUGGEST, 2, 0}, {SHOPITEM::SHUFFLE, 1, 0}};
    Config::SetChestRewards(drawn);
    EXPECT_EQ(engine::Prefs().GetString("chest_rewards"), "COIN_75,SUGGEST_2,SHUFFLE_1");
    Relaunch();
    EXPECT_EQ(Config::GetChestRewards(), drawn);
    Config::ClearChestRewards();
    // The key is removed and not set to an empty text, because an empty text is reported as an
    // error, as the next test shows.
    EXPECT_FALSE(engine::Prefs().HasKey("chest_rewards"));
    EXPECT_TRUE(Config::GetChestRewards().empty());
}

// A stored set a chest cannot draw is refused with one line, and the chest draws anew.
TEST_F(RewardRecordsTest, TamperedChestRewardsAreRefused) {
    // A valid set starts with 50 to 99 coins, followed by undo, suggest and shuffle in that order,
    // where any may be left out but none repeated. COIN_60,SHUFFLE_1,UNDO_1 fails on order alone.
    const char* cases[] = {
        "",                             // empty
        "COIN_1000000",                 // more coins than a chest gives
        "COIN_49",                      // fewer
        "SUGGEST_1",                    // no coins first
        "COIN_60,SHUFFLE_1,UNDO_1",     // out of the draw's order
        "COIN_60,UNDO_1,UNDO_1",        // a kind twice
        "COIN_60,UNDO_2",               // two undos
        "COIN_60,SUGGEST_0",            // a reward of nothing
        "COIN_60,",                     // a trailing comma
        "COIN_-60",                     // a sign
        "COIN_6x",                      // not a number
        "GOLD_60",                      // no such kind
        "COIN60",                       // no separator
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        Config::ResetMemory();
        lines.clear();
        engine::Prefs().SetString("chest_rewards", text);
        EXPECT_TRUE(Config::GetChestRewards().empty());
        EXPECT_EQ(ErrorsAbout("chest_rewards"), 1);
    }
    // No ResetMemory comes before these two reads, so GetChestRewards has to look at the store
    // again and not repeat the last refusal.
    engine::Prefs().SetInt("chest_rewards", 5);
    EXPECT_TRUE(Config::GetChestRewards().empty()) << "an integer is no set of rewards";
    engine::Prefs().SetString("chest_rewards", "COIN_99,UNDO_1,SUGGEST_1,SHUFFLE_1");
    EXPECT_EQ(Config::GetChestRewards().size(), 4u) << "the largest draw is taken";
}

// ---- Spin clock ----------------------------------------------------------------------------

TEST_F(RewardRecordsTest, TimeStampCountsUtcSecondsFrom2020) {
    // For the last row, 2020 to 2023 have 1461 days and 10 March 2024 is 69 days after New Year,
    // so 1530 * 86400 + 43200 seconds for noon is 132235200. A moment before 2020 counts below
    // zero.
    const std::pair<const char*, int64_t> cases[] = {
        {"2020-01-01T00:00:00", 0},
        {"2020-01-02T00:00:00", 86400},
        {"2019-12-31T23:59:59", -1},
        {"2024-03-10T12:00:00", 132235200},
    };
    for (auto [when, expected] : cases) {
        PinClock(when);
        EXPECT_EQ(Config::GetTimeStamp(), expected) << when;
    }
    // The fraction of a second is dropped.
    PinClock("2020-01-02T00:00:00");
    engine::device_clock::Advance(0.999);
    EXPECT_EQ(Config::GetTimeStamp(), 86400);
}

TEST_F(RewardRecordsTest, TimeStampIgnoresTheLocalZone) {
    // In a POSIX zone text the sign is reversed, so ICT-7 is seven hours ahead of UTC; tzset makes
    // the C library take it over. PinClock reads its text as local time.
    setenv("TZ", "ICT-7", 1);
    tzset();
    PinClock("2020-01-02T07:00:00");  // 00:00 UTC
    EXPECT_EQ(Config::GetTimeStamp(), 86400);
}

TEST_F(RewardRecordsTest, FreeSpinReturnsADayAfterTheLastSpin) {
    int events = 0;
    int64_t seenStored = -1;
    Config::OnChangeSpin_LastTime.Connect([&] {
        ++events;
        // Read inside the handler, so the order of storing and notifying is tested; seenStored
        // starts at -1, which is not the time stored here.
        seenStored = Config::GetSpinLastTime();
    });
    Config::SetSpin_LastTime();
    const int64_t spun = Config::GetTimeStamp();
    EXPECT_EQ(events, 1);
    EXPECT_EQ(seenStored, spun) << "the event comes after the time is stored";
    EXPECT_EQ(engine::Prefs().GetString("spin_lastTime"), std::to_string(spun));
    EXPECT_FALSE(Config::CheckSpinAvaiable());

    engine::device_clock::Advance(86399);
    EXPECT_FALSE(Config::CheckSpinAvaiable());
    // The last second, frame by frame: due once the whole day has passed, the moment the spin
    // button's countdown reaches zero (the button and the popup share this one rule).
    for (int frame = 1; frame < 60; ++frame) {
        engine::device_clock::Advance(1.0 / 60.0);
        EXPECT_FALSE(Config::CheckSpinAvaiable()) << frame;
    }
    // One day in total: 86399 seconds, 59 frames and this last one. The extra 1e-4 makes up for
    // rounding in the sum of sixtieths, which could otherwise end just short.
    engine::device_clock::Advance(1.0 / 60.0 + 1e-4);
    EXPECT_TRUE(Config::CheckSpinAvaiable());
}

TEST_F(RewardRecordsTest, SpinTimeSurvivesARelaunch) {
    Config::SetSpin_LastTime();
    const int64_t spun = Config::GetTimeStamp();
    Relaunch();
    EXPECT_EQ(Config::GetSpinLastTime(), spun);
    EXPECT_FALSE(Config::CheckSpinAvaiable());
}

// A spin stamped ahead of the clock (the clock set forward for the spin, then back) stays a spin
// of that moment: the next free spin comes a day after it, however far back the clock went, so
// no clock trip brings it sooner. Once the service's clock is known the stamp was written by a
// wrong clock: its Date stores the stamp as now, and the device clock then moves nothing.
TEST_F(RewardRecordsTest, ASpinStampedAheadOfTheClockWaitsForItsStampUntilTheServicesClockIsKnown) {
    struct Case {
        const char* spun;
        const char* back;
        const char* serviceDate;  // the true time: the clock set back was right
    };
    const Case cases[] = {
        {"2100-06-01T12:00:00", "2026-06-01T12:00:00", "Mon, 01 Jun 2026 12:00:00 GMT"},  // 74 years
        {"2026-06-02T12:00:00", "2026-06-01T12:00:00", "Mon, 01 Jun 2026 12:00:00 GMT"},  // one day
        {"2026-06-01T12:00:30", "2026-06-01T12:00:00", "Mon, 01 Jun 2026 12:00:00 GMT"},  // half a minute
    };
    for (const Case& c : cases) {
        // Emptying store and memory also has to drop the service's time taken by the case before,
        // or PinClock would not move the time here.
        engine::Prefs().DeleteAll();
        Config::ResetMemory();
        PinClock(c.spun);
        Config::SetSpin_LastTime();
        const int64_t stamp = Config::GetTimeStamp();
        PinClock(c.back);
        lines.clear();
        EXPECT_EQ(Config::GetSpinLastTime(), stamp) << "kept: " << c.spun;
        // The wait runs to a day after the stamp. For the spin one day ahead that is 86400 + 86400
        // = 172800 seconds, for the half minute 86430.
        EXPECT_EQ(Config::GetSpinWaitLeft(), stamp + Config::TIME_SPIN - Config::GetTimeStamp()) << c.spun;
        EXPECT_FALSE(Config::CheckSpinAvaiable()) << c.spun;
        EXPECT_TRUE(ConfigErrors().empty()) << "a clock set back is no tampering";

        // The service answers: its now is the clock set back.
        Config::TakeServiceTime(c.serviceDate);
        EXPECT_EQ(Config::GetSpinWaitLeft(), Config::TIME_SPIN) << "the wait runs from now: " << c.spun;
        EXPECT_EQ(engine::Prefs().GetString("spin_lastTime"), std::to_string(Config::GetTimeStamp())) << "stored so";
        EXPECT_EQ(ErrorsAbout("spin_lastTime"), 1) << "one line says so";
        PinClock(c.spun);  // the device clock forward again: the service's time does not follow
        EXPECT_EQ(Config::GetSpinWaitLeft(), Config::TIME_SPIN) << c.spun;
        // Setting the clock and letting time pass differ here: the jump by PinClock is ignored,
        // while Advance brings the wait from 86400 down to 1.
        engine::device_clock::Advance(Config::TIME_SPIN - 1);  // time passing does
        EXPECT_EQ(Config::GetSpinWaitLeft(), 1);
        EXPECT_FALSE(Config::CheckSpinAvaiable());
        engine::device_clock::Advance(1);
        EXPECT_TRUE(Config::CheckSpinAvaiable()) << c.spun;
    }
}

// Without the service's clock the stamp keeps the spin closed until a day after it.
TEST_F(RewardRecordsTest, ASpinStampedAheadOfTheClockIsDueADayAfterItsStamp) {
    PinClock("2026-06-02T12:00:00");
    Config::SetSpin_LastTime();
    PinClock("2026-06-01T12:00:00");
    EXPECT_EQ(Config::GetSpinWaitLeft(), 2 * Config::TIME_SPIN);
    engine::device_clock::Advance(2 * Config::TIME_SPIN - 1);
    EXPECT_FALSE(Config::CheckSpinAvaiable());
    engine::device_clock::Advance(1);
    EXPECT_TRUE(Config::CheckSpinAvaiable());
}

TEST_F(RewardRecordsTest, SpinTimeThatIsNoDecimalIntegerCountsAsNeverSpun) {
    struct Case {
        std::variant<int, std::string> stored;
        int64_t expected;
        bool logged;
    };
    // Accepted is an optional minus followed by digits, so -0 is plain 0 and leaves no error. The
    // two ends of int64_t are refused although they would fit the type; adding a day to the
    // largest would overflow.
    const std::vector<Case> cases = {
        {std::string("0"), 0, false},
        {std::string("132235200"), 132235200, false},
        {std::string("-86400"), -86400, false},
        {std::string("-0"), 0, false},
        {std::string(""), 0, true},
        {std::string("abc"), 0, true},
        {std::string("12abc"), 0, true},
        {std::string(" 12"), 0, true},
        {std::string("12 "), 0, true},
        {std::string("+12"), 0, true},
        {std::string("1e5"), 0, true},
        {std::string("-"), 0, true},
        {std::string("99999999999999999999"), 0, true},
        {std::string("9223372036854775807"), 0, true},
        {std::string("-9223372036854775808"), 0, true},
        {12345, 0, true},
    };
    for (const Case& c : cases) {
        const std::string label = testing::PrintToString(c.stored);
        engine::Prefs().DeleteAll();
        Config::ResetMemory();
        lines.clear();
        if (const int* i = std::get_if<int>(&c.stored)) engine::Prefs().SetInt("spin_lastTime", *i);
        else engine::Prefs().SetString("spin_lastTime", std::get<std::string>(c.stored));
        EXPECT_EQ(Config::GetSpinLastTime(), c.expected) << label;
        // The pinned clock reads 132235200, so the stamp of that same value is not due yet. 0,
        // -86400 and the refused values, which read as 0, lie more than a day back and are due.
        EXPECT_EQ(Config::CheckSpinAvaiable(), c.expected + 86400 < Config::GetTimeStamp()) << label;
        EXPECT_EQ(ErrorsAbout("spin_lastTime"), c.logged ? 1 : 0) << label;
    }
}

// ---- Daily gifts ---------------------------------------------------------------------------

TEST_F(RewardRecordsTest, DayCodeIsYearTimesTenThousandPlusDayOfYear) {
    // 31 days of January and 5 make 36 for 5 February. The leap day shows on 1 March: day 61 in
    // 2024, day 60 in 2023.
    const std::pair<const char*, int> cases[] = {
        {"2024-02-05T10:00:00", 20240036}, {"2024-12-31T23:59:59", 20240366}, {"2025-01-01T00:00:00", 20250001},
        {"2023-12-31T12:00:00", 20230365}, {"2024-03-01T00:00:00", 20240061}, {"2023-03-01T00:00:00", 20230060},
    };
    for (auto [when, code] : cases) {
        PinClock(when);
        EXPECT_EQ(Config::GetCurrDayTime(), code) << when;
    }
}

TEST_F(RewardRecordsTest, DayCodeFollowsTheLocalZone) {
    setenv("TZ", "ICT-7", 1);
    tzset();
    PinClock("2024-03-10T23:59:00");  // 16:59 UTC
    Config::SetDaily_FreeCoin();
    EXPECT_FALSE(Config::CheckDaily_FreeCoin());
    engine::device_clock::Advance(60);  // local midnight, still 10 March in UTC
    EXPECT_EQ(Config::GetCurrDayTime(), 20240071);
    EXPECT_TRUE(Config::CheckDaily_FreeCoin());
}

TEST_F(RewardRecordsTest, AGiftTakenOnNewYearsEveReturnsAtMidnight) {
    PinClock("2024-12-31T23:59:00");
    Config::SetDaily_FreeCoin();
    EXPECT_EQ(Config::GetDaily_FreeCoin(), 20240366);
    EXPECT_FALSE(Config::CheckDaily_FreeCoin());
    // 59 * 60 frames of a sixtieth make 59 seconds, up to 23:59:59. The 61 frames after that are
    // one more than a second needs, so rounding cannot leave the clock before midnight.
    for (int frame = 0; frame < 59 * 60; ++frame) engine::device_clock::Advance(1.0 / 60.0);
    EXPECT_FALSE(Config::CheckDaily_FreeCoin()) << "23:59:59 is still the same day";
    for (int frame = 0; frame < 61; ++frame) engine::device_clock::Advance(1.0 / 60.0);
    // The code jumps from 20240366 to 20250001, so codes can be ordered but not subtracted to
    // count days.
    EXPECT_EQ(Config::GetCurrDayTime(), 20250001);
    EXPECT_TRUE(Config::CheckDaily_FreeCoin());
}

// A day stored after today means the clock was set back: the gifts stay closed until the clock
// passes that day, so no clock trip pays twice. Once the service's clock is known the day was
// written by a wrong clock: its Date stores it as today, and the gifts come back at the next
// midnight of the service's time, which the device clock does not move.
TEST_F(RewardRecordsTest, ClockSetBackKeepsTheGiftsClosedUntilItPassesTheirDayOrTheServiceSpeaks) {
    struct Case {
        const char* taken;
        const char* back;
        const char* serviceDate;  // the true time: the clock set back was right
        const char* lastClosed;   // without the service
        const char* open;
    };
    const Case cases[] = {
        {"2025-01-01T09:00:00", "2024-12-31T09:00:00", "Tue, 31 Dec 2024 09:00:00 GMT", "2025-01-01T23:59:59",
         "2025-01-02T00:00:00"},
        {"2025-01-01T09:00:00", "2024-06-01T09:00:00", "Sat, 01 Jun 2024 09:00:00 GMT", "2025-01-01T23:59:59",
         "2025-01-02T00:00:00"},
        {"2100-07-01T12:00:00", "2026-07-01T12:00:00", "Wed, 01 Jul 2026 12:00:00 GMT", "2100-07-01T23:59:59",
         "2100-07-02T00:00:00"},
    };
    for (const Case& c : cases) {
        engine::Prefs().DeleteAll();
        Config::ResetMemory();
        PinClock(c.taken);
        const int takenDay = Config::GetCurrDayTime();
        Config::SetDaily_FreeCoin();
        Config::SetDaily_VideoCoin();
        Config::SetDaily_VideoCoin_Count(0);
        PinClock(c.back);
        lines.clear();
        EXPECT_FALSE(Config::CheckDaily_FreeCoin()) << c.back;
        EXPECT_FALSE(Config::CheckDaily_VideoCoin()) << c.back;
        EXPECT_EQ(Config::GetDaily_FreeCoin(), takenDay) << "kept";
        EXPECT_TRUE(ConfigErrors().empty()) << "a clock set back is no tampering";
        PinClock(c.lastClosed);
        EXPECT_FALSE(Config::CheckDaily_FreeCoin()) << c.lastClosed;
        EXPECT_EQ(Config::GetDaily_FreeCoin_WaitLeft(), 1) << c.lastClosed;
        EXPECT_EQ(Config::GetDaily_VideoCoin_WaitLeft(), 1) << c.lastClosed;
        PinClock(c.open);
        EXPECT_TRUE(Config::CheckDaily_FreeCoin()) << c.open;
        EXPECT_TRUE(Config::CheckDaily_VideoCoin()) << c.open;

        // The same clock set back, and the service answers.
        PinClock(c.back);
        // Taken before the service answers; its Date falls on the same day, so this is the day the
        // stored one must be replaced with.
        const int today = Config::GetCurrDayTime();
        Config::TakeServiceTime(c.serviceDate);
        EXPECT_EQ(engine::Prefs().GetInt("daily_freecoin"), today) << "stored as today";
        EXPECT_EQ(engine::Prefs().GetInt("daily_videocoin"), today);
        EXPECT_EQ(ErrorsAbout("daily_freecoin"), 1) << "one line says so";
        EXPECT_FALSE(Config::CheckDaily_FreeCoin()) << "taken today";
        PinClock(c.open);  // the device clock forward: the service's day does not follow
        EXPECT_FALSE(Config::CheckDaily_FreeCoin()) << c.open;
        EXPECT_EQ(Config::GetCurrDayTime(), today);
        // Advance moves the service's time too, so passing the seconds left until midnight is what
        // opens the gifts again.
        engine::device_clock::Advance(double(Config::GetSecondsToNextDay()));  // a night passes
        EXPECT_TRUE(Config::CheckDaily_FreeCoin()) << c.back;
        EXPECT_TRUE(Config::CheckDaily_VideoCoin()) << c.back;
    }
}

TEST_F(RewardRecordsTest, CoinVideosAreRefilledDailyAndCountDownToZero) {
    ASSERT_TRUE(Config::CheckDaily_VideoCoin());
    Config::SetDaily_VideoCoin();
    Config::SetDaily_VideoCoin_Count(Config::DAILY_VIDEOCOIN_MAX);
    for (int used = 1; used <= 10; ++used) {
        // Despite its name this takes one away: after the first call 9 are left, after the tenth
        // 0. The eleventh call below must stay at 0 and not store -1.
        Config::SetDaily_VideoCoin_AddCount();
        EXPECT_EQ(Config::GetDaily_VideoCoin_Count(), 10 - used);
    }
    Config::SetDaily_VideoCoin_AddCount();
    EXPECT_EQ(Config::GetDaily_VideoCoin_Count(), 0);
    EXPECT_EQ(engine::Prefs().GetInt("daily_videocoin_count", -1), 0);
    EXPECT_FALSE(Config::CheckDaily_VideoCoin());

    PinClock("2024-03-11T00:00:00");
    EXPECT_TRUE(Config::CheckDaily_VideoCoin());
    EXPECT_EQ(Config::GetDaily_VideoCoin_Count(), 0) << "the shop refills it, not the day change";
}

TEST_F(RewardRecordsTest, ReviveByVideoHasNoDailyLimit) {
    Config::SetDaily_FreeRevive();
    EXPECT_EQ(Config::GetDaily_FreeRevive(), 20240070);
    EXPECT_EQ(engine::Prefs().GetInt("daily_freerevive", -1), 20240070);
    EXPECT_TRUE(Config::CheckDaily_FreeRevive());
}

TEST_F(RewardRecordsTest, DailyRecordsAreSavedAtOnce) {
    Config::SetDaily_FreeCoin();
    Config::SetDaily_VideoCoin();
    Config::SetDaily_VideoCoin_Count(4);
    Config::SetChestCountStar(6);
    Config::SetLevelStar(2, 3);
    Config::SetSpin_LastTime();
    // A second store opened on the same folder has none of the first one's memory, so what it
    // reads was on the disk. Flush has to come before Open.
    engine::Prefs().Flush();
    engine::PrefStore other;
    ASSERT_TRUE(other.Open(dir));
    EXPECT_EQ(other.GetInt("daily_freecoin"), 20240070);
    EXPECT_EQ(other.GetInt("daily_videocoin"), 20240070);
    EXPECT_EQ(other.GetInt("daily_videocoin_count"), 4);
    EXPECT_EQ(other.GetInt("chest_countStar"), 6);
    EXPECT_EQ(other.GetString("levelStar"), R"(["2_3"])");
    EXPECT_EQ(other.GetString("spin_lastTime"), "132235200");
}

TEST_F(RewardRecordsTest, TamperedDailyRecordsFallBack) {
    struct Case {
        std::string key;
        std::variant<int, std::string> stored;
        std::function<int()> read;
        int expected;
    };
    auto freeCoin = [] { return Config::GetDaily_FreeCoin(); };
    auto count = [] { return Config::GetDaily_VideoCoin_Count(); };
    // A day is refused when its last four digits are no day of a year, as with 1234 or 0000. 5 and
    // 367 carry no year, and text in an integer's place is refused as well. A bad count falls back
    // to the full 10, as on a fresh install, and not to 0.
    const std::vector<Case> cases = {
        {"daily_freecoin", 20241234, freeCoin, 0},
        {"daily_freecoin", 20240000, freeCoin, 0},
        {"daily_freecoin", -20240070, freeCoin, 0},
        {"daily_freecoin", std::string("20240070"), freeCoin, 0},
        {"daily_videocoin", 5, [] { return Config::GetDaily_VideoCoin(); }, 0},
        {"daily_freerevive", 367, [] { return Config::GetDaily_FreeRevive(); }, 0},
        {"daily_videocoin_count", 11, count, 10},
        {"daily_videocoin_count", -1, count, 10},
        {"daily_videocoin_count", std::string("3"), count, 10},
    };
    for (const Case& c : cases) {
        const std::string label = c.key + " = " + testing::PrintToString(c.stored);
        engine::Prefs().DeleteAll();
        Config::ResetMemory();
        lines.clear();
        if (const int* i = std::get_if<int>(&c.stored)) engine::Prefs().SetInt(c.key, *i);
        else engine::Prefs().SetString(c.key, std::get<std::string>(c.stored));
        EXPECT_EQ(c.read(), c.expected) << label;
        // The second read gives the same fallback but must not add another error line.
        EXPECT_EQ(c.read(), c.expected) << label;
        EXPECT_EQ(ErrorsAbout(c.key), 1) << label;
    }
    // A far-future but well-formed day is a clock set back, not tampering: it stays, quietly.
    engine::Prefs().SetInt("daily_freecoin", 20990001);
    lines.clear();
    EXPECT_EQ(Config::GetDaily_FreeCoin(), 20990001);
    EXPECT_FALSE(Config::CheckDaily_FreeCoin());
    EXPECT_EQ(ErrorsAbout("daily_freecoin"), 0);
}

// ---- Formatting ----------------------------------------------------------------------------

TEST(FormatTime, HoursMinutesSecondsWithTwoDigitsAtLeast) {
    // 3725 is 1 hour, 2 minutes and 5 seconds. Division in C++ rounds toward zero, so for -3725
    // each part carries its own minus. Hours are not cut at 24 or at two digits. INT_MIN has no
    // positive counterpart in int, so it could not be formatted by negating it first.
    const std::pair<int, const char*> cases[] = {
        {0, "00:00:00"},          {59, "00:00:59"},          {60, "00:01:00"},
        {3725, "01:02:05"},       {86399, "23:59:59"},       {86400, "24:00:00"},
        {360000, "100:00:00"},    {-1, "00:00:-01"},         {-3725, "-01:-02:-05"},
        {INT_MAX, "596523:14:07"}, {INT_MIN, "-596523:-14:-08"},
    };
    for (auto [t, text] : cases) EXPECT_EQ(Config::FormatTime(t), text) << t;
}

}  // namespace

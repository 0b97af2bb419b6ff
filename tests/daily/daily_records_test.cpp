// The daily puzzle's records: what a win records and pays, the streak, catch-up days, a clock set
// back, and a damaged stored value.
#include <gtest/gtest.h>

#include "../data/config_fixture.h"
#include "data/daily_records.h"
#include "engine/civil_date.h"
#include "engine/pref_store.h"

namespace {

using engine::CivilDate;

// The parsed value is dereferenced unchecked, so this helper may only be given literals known to
// be real dates in the form 2026-03-10.
CivilDate D(const char* text) { return *engine::ParseCivilDate(text); }

// Adds nothing to the config fixture; it only gives these tests a suite name of their own, and
// Relaunch, lines and ErrorsAbout used below come with the fixture.
class DailyRecords : public ConfigFixture {};

// One win after another: the day it is played on, the day whose board it is, and what it must give.
struct Step {
    const char* today;
    // Equal to today for an ordinary win and earlier than today for a catch-up, which is the only
    // difference between the two kinds of step.
    const char* day;
    int seconds;
    int coins;         // paid by this win
    bool booster;      // the streak's booster paid
    int streak;        // shown after the win
};

struct Story {
    const char* name;
    // Played in order on one store that is not reset between them, so each expectation depends on
    // the steps before it.
    std::vector<Step> steps;
};

TEST_F(DailyRecords, EachWinPaysTheDaysRewardOnceAndKeepsTheStreakAsPlayed) {
    // In the catch-up story the win of the 8th gives a streak of 1. On the 10th the board of the
    // 9th is solved, yet the streak shown is 0, because the 9th was not won on its own day. The
    // win of the 10th then starts again at 1 instead of reaching 3. In the story of the clock set
    // back, the 9th pays nothing after the 10th was paid, and the streak stays at 1.
    const std::vector<Story> stories = {
        {"three days in a row", {{"2026-03-08", "2026-03-08", 90, 100, false, 1},
                                 {"2026-03-09", "2026-03-09", 80, 100, false, 2},
                                 {"2026-03-10", "2026-03-10", 70, 100, false, 3}}},
        {"a second win the same day pays nothing", {{"2026-03-08", "2026-03-08", 90, 100, false, 1},
                                                     {"2026-03-08", "2026-03-08", 60, 0, false, 1}}},
        {"a missed day starts the streak again", {{"2026-03-08", "2026-03-08", 90, 100, false, 1},
                                                  {"2026-03-09", "2026-03-09", 90, 100, false, 2},
                                                  {"2026-03-11", "2026-03-11", 90, 100, false, 1}}},
        {"a catch-up pays nothing and mends no streak", {{"2026-03-08", "2026-03-08", 90, 100, false, 1},
                                                         {"2026-03-10", "2026-03-09", 90, 0, false, 0},
                                                         {"2026-03-10", "2026-03-10", 90, 100, false, 1}}},
        {"a clock set back pays nothing again", {{"2026-03-10", "2026-03-10", 90, 100, false, 1},
                                                 {"2026-03-09", "2026-03-09", 90, 0, false, 1}}},
        {"every seventh day of a streak adds a booster", {{"2026-03-01", "2026-03-01", 50, 100, false, 1},
                                                          {"2026-03-02", "2026-03-02", 50, 100, false, 2},
                                                          {"2026-03-03", "2026-03-03", 50, 100, false, 3},
                                                          {"2026-03-04", "2026-03-04", 50, 100, false, 4},
                                                          {"2026-03-05", "2026-03-05", 50, 100, false, 5},
                                                          {"2026-03-06", "2026-03-06", 50, 100, false, 6},
                                                          {"2026-03-07", "2026-03-07", 50, 100, true, 7},
                                                          {"2026-03-08", "2026-03-08", 50, 100, false, 8}}},
    };
    for (const Story& story : stories) {
        SCOPED_TRACE(story.name);
        // The store is emptied before Config drops its memory and loads again, so a story starts
        // with neither the coins nor the records of the one before.
        engine::Prefs().DeleteAll();
        Config::ResetMemory();
        Config::LoadPlayerData();
        // Read after loading instead of assumed to be zero, so the running sum holds whatever
        // balance a new player starts with.
        int coins = Config::currCoin;
        for (const Step& step : story.steps) {
            SCOPED_TRACE(std::string(step.today) + " playing " + step.day);
            // Counted anew for each step, because even a win that pays nothing must save exactly
            // once. Result, coins and streak therefore land in the store together or not at all.
            const int writes = engine::Prefs().WriteCount();
            const daily::WinOutcome won = daily::RecordWin(D(step.day), D(step.today), step.seconds, 0);
            EXPECT_EQ(engine::Prefs().WriteCount(), writes + 1) << "one win, one save";
            EXPECT_EQ(won.coins, step.coins);
            EXPECT_EQ(won.booster.has_value(), step.booster);
            EXPECT_EQ(won.streak, step.streak);
            coins += step.coins;
            EXPECT_EQ(Config::currCoin, coins);
            // Holds for every step, the unpaid ones too: a catch-up pays nothing but still marks
            // its day as solved.
            EXPECT_TRUE(daily::Solved(daily::Load(), D(step.day)));
        }
    }
}

TEST_F(DailyRecords, TheBestTimeIsKeptAndTheStoredLevelIsNotTouched) {
    Config::LoadPlayerData();
    // A level other than the default and a copy of the stars text are taken before the wins, so
    // that the last two checks would notice a daily win written into the normal progress.
    Config::SetCurrLevel(12);
    const std::string stars = engine::Prefs().GetString(Config::LEVEL_STAR, "");
    // The first win of a day is a new best whatever its time; later ones must be faster, so 120
    // after 95 is not and 61 is.
    EXPECT_TRUE(daily::RecordWin(D("2026-03-10"), D("2026-03-10"), 95, 2).newBest);
    EXPECT_FALSE(daily::RecordWin(D("2026-03-10"), D("2026-03-10"), 120, 0).newBest);
    const daily::WinOutcome faster = daily::RecordWin(D("2026-03-10"), D("2026-03-10"), 61, 1);
    EXPECT_TRUE(faster.newBest);
    // The faster win replaces the entry as a whole: the second number is the 1 of the 61 second
    // win, not the 2 that came with 95 seconds.
    EXPECT_EQ(faster.best, (daily::DayResult{61, 1, true}));
    Relaunch();
    EXPECT_EQ(daily::Load().days.at(D("2026-03-10")), (daily::DayResult{61, 1, true}));
    EXPECT_EQ(engine::Prefs().GetInt(Config::CURR_LEVEL, 0), 12);
    EXPECT_EQ(engine::Prefs().GetString(Config::LEVEL_STAR, ""), stars);
}

TEST_F(DailyRecords, OnlyTodayAndTheThirtyDaysBeforeCanBePlayed) {
    const CivilDate today = D("2026-03-10");
    // Both edges of the window are tried. Thirty days before March 10 is February 8, as 10 days
    // lead back to February 28 and 20 more to the 8th, so February 7 is one day too old. Tomorrow
    // is refused, and so is the same day and month a year later.
    const struct {
        const char* day;
        bool playable;
    } cases[] = {{"2026-03-10", true}, {"2026-03-09", true}, {"2026-02-08", true},
                 {"2026-02-07", false}, {"2026-03-11", false}, {"2027-03-10", false}};
    for (const auto& c : cases) EXPECT_EQ(daily::CanPlay(D(c.day), today), c.playable) << c.day;
}

TEST_F(DailyRecords, TheStoredValueStaysSmallAndADamagedOneKeepsWhatCanBeRead) {
    Config::LoadPlayerData();
    CivilDate day = D("2026-01-01");
    // The loop leaves day one past the last win: 400 wins from 2026-01-01 end on 2027-02-04 and
    // day stands on the 5th, hence the step back by one in the streak check below.
    for (int i = 0; i < 400; ++i, day = engine::AddDays(day, 1)) daily::RecordWin(day, day, 3599, 3);
    const std::string stored = engine::Prefs().GetString(daily::KEY, "");
    EXPECT_LT(stored.size(), 2500u) << "only the days near the newest are kept";
    EXPECT_EQ(daily::Load().days.size(), size_t(daily::kKeptDays));
    // The streak must outlast the trimming of the days. It is stored as a number with its end
    // date, so it can say 400 although far fewer days are left to count.
    EXPECT_EQ(daily::StreakOn(daily::Load(), engine::AddDays(day, -1)), 400);

    // The last field is how many days survive the load. In the mixed case only 2026-03-10 does:
    // February 31 does not exist and "x" is no date, but neither takes the good entry down with
    // it.
    const struct {
        const char* name;
        const char* text;
        size_t days;
    } damaged[] = {
        {"not JSON", "{\"days\": [", 0},
        {"not an object", "[1, 2]", 0},
        {"one bad day among good ones", R"({"days": {"2026-03-10": [60, 0, 1], "2026-02-31": [1, 0, 1], "x": 5}, "streak": 1, "streakEnd": "2026-03-10"})", 1},
        {"a negative time", R"({"days": {"2026-03-10": [-5, 0, 1]}})", 0},
        {"nested too deep", R"({"days": {"2026-03-10": [[[[[[1]]]]], 0, 1]}})", 0},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        engine::Prefs().SetString(daily::KEY, d.text);
        // Drops what was captured for the case before, so that the count below covers this load
        // alone.
        lines.clear();
        const daily::Records r = daily::Load();
        EXPECT_EQ(r.days.size(), d.days);
        EXPECT_LE(ErrorsAbout(daily::KEY), 1) << "one line for a damaged value";
        // A win on a damaged record still records and pays.
        const int coins = Config::currCoin;
        // April 1 is in none of the damaged texts, so this is a first win and pays in full. Coins
        // are compared as a difference because Config is not reset between the cases.
        EXPECT_EQ(daily::RecordWin(D("2026-04-01"), D("2026-04-01"), 30, 0).coins, 100);
        EXPECT_EQ(Config::currCoin, coins + 100);
    }
}

}  // namespace

// The daily puzzle played through the automation interface as a player plays it: the same board
// for every seed, a win from the menu's daily button (the day's reward once, the streak across days,
// a catch-up day without reward, the stored level untouched), and the way back to the calendar.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "engine/civil_date.h"
#include "daily_play.h"
#include "game_process.h"
#include "rules/daily_board.h"
#include "rules/level_asset.h"

namespace e2e {
namespace {

using nlohmann::json;

class DailyE2E : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::path(::testing::TempDir()) / ("tiletrio_daily_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static bool Contains(const json& list, const std::string& value) {
        for (const json& v : list)
            if (v == value) return true;
        return false;
    }
    // The kinds on the board, by tile name.
    static std::map<std::string, int> Kinds(const json& s) {
        std::map<std::string, int> out;
        for (const json& t : s["board"]["tiles"]) out[t["name"].get<std::string>()] = t["kind"].get<int>();
        return out;
    }
    static void SolveDay(GameProcess& game, const std::string& date) { daily_play::SolveDay(game, date); }
    // From the menu: the daily button, a day of the calendar (0: today's) and its play button.
    static void PlayFromMenu(GameProcess& game, int day = 0) {
        game.Send("until menu.levelText != \"\" 5");
        game.Send("wait 1.2");
        game.Send("tap btnDaily");
        game.Send("until popups contains \"DailyPopup\" 2");
        game.Send("wait 0.6");
        if (day) {
            game.Send(fmt::format("tap DailyPopup/popup/grid/Day{}", day));
            game.Send("wait 0.3");
        }
        game.Send("tap DailyPopup/popup/btnPlay");
        game.Send("until scene == \"Play\" 3");
        game.Send("until gameState == \"PLAYING\" 10");
    }
    std::filesystem::path dir;
};

TEST_F(DailyE2E, TheDateAloneDealsTheBoard) {
    std::map<std::string, int> first;
    for (int seed : {1, 977}) {
        GameProcess game(dir / std::to_string(seed), seed, {"--scene", "Play", "--daily", "2027-01-13"});
        game.Send("until gameState == \"PLAYING\" 10");
        const json s = game.State();
        EXPECT_EQ(s["daily"]["playing"], "2027-01-13");
        EXPECT_EQ(s["level"], rules::DailyBoardFor(*engine::ParseCivilDate("2027-01-13")).level);
        if (first.empty()) first = Kinds(s);
        else EXPECT_EQ(Kinds(s), first) << "seed " << seed;
    }
    // The deal the rules make for the day, tile for tile.
    const rules::DailyBoard board = rules::DailyBoardFor(*engine::ParseCivilDate("2027-01-13"));
    LevelLoadResult loaded = LoadLevelAssetFromFile(LevelFilePath(TILETRIO_ASSET_DIR, board.level));
    ASSERT_TRUE(loaded.asset);
    const auto kinds = rules::KindsOfDeal(rules::DealDaily(board, *loaded.asset).kindIndex, loaded.asset->listItemDataOnMaps);
    ASSERT_EQ(first.size(), kinds.size());
    for (const auto& [name, kind] : first) EXPECT_EQ(kind, int(kinds[size_t(std::stoi(name))])) << "tile " << name;
    // The next day is another board.
    GameProcess next(dir / "next", 1, {"--scene", "Play", "--daily", "2027-01-14"});
    next.Send("until gameState == \"PLAYING\" 10");
    EXPECT_NE(Kinds(next.State()), first);
}

// The pause popup's Restart plays the same day's board again, not the stored level.
TEST_F(DailyE2E, RestartFromThePausePlaysTheSameDayAgain) {
    GameProcess game(dir, 3, {"--scene", "Play", "--daily", "2027-01-13"});
    game.Send("until gameState == \"PLAYING\" 10");
    const json before = game.State();
    game.Send("tap btnPause");
    game.Send("wait 1");
    game.Send("tap btnRestart");
    game.Send("wait 0.5");
    game.Send("until gameState == \"PLAYING\" 10");
    const json after = game.State();
    EXPECT_EQ(after["daily"]["playing"], "2027-01-13");
    EXPECT_EQ(after["level"], before["level"]);
    EXPECT_EQ(Kinds(after), Kinds(before));
    EXPECT_EQ(after["popups"], json::array());
}

TEST_F(DailyE2E, AWinRecordsTheDayPaysOnceAndKeepsTheStreak) {
    const auto start = [&](const char* clock) {
        return std::make_unique<GameProcess>(dir, 5, std::vector<std::string>{"--scene", "Menu", "--clock", clock});
    };
    {
        auto game = start("2027-01-13T10:00:00");
        PlayFromMenu(*game);
        json s = game->State();
        ASSERT_EQ(s["daily"]["playing"], "2027-01-13");
        EXPECT_EQ(s["daily"]["today"]["solved"], false);
        SolveDay(*game, "2027-01-13");
        game->Send("until popups contains \"DailyWinPopup\" 3");
        s = game->State();
        EXPECT_EQ(s["coins"], 200) << "the day's 100 coins";
        EXPECT_EQ(s["daily"]["today"]["solved"], true);
        EXPECT_EQ(s["daily"]["streak"], 1);
        EXPECT_EQ(s["prefs"]["values"].value("CURR_LEVEL", 1), 1) << "the levels' progress is not the daily's";
        EXPECT_FALSE(s["prefs"]["values"].contains("levelStar"));
        // Back to the calendar, and today's board again: no second reward.
        game->Send("wait 1");
        game->Send("tap DailyWinPopup/popup/btnCalendar");
        game->Send("until popups contains \"DailyPopup\" 3");
        s = game->State();
        EXPECT_EQ(s["scene"], "Menu");
        EXPECT_TRUE(Contains(s["daily"]["solved"], "2027-01-13"));
        game->Send("wait 0.6");
        game->Send("tap DailyPopup/popup/btnPlay");
        game->Send("until scene == \"Play\" 3");
        SolveDay(*game, "2027-01-13");
        EXPECT_EQ(game->State()["coins"], 200);
    }
    {
        // The next day goes on with the streak; the day after next is missed.
        auto game = start("2027-01-14T09:00:00");
        PlayFromMenu(*game);
        SolveDay(*game, "2027-01-14");
        json s = game->State();
        EXPECT_EQ(s["coins"], 300);
        EXPECT_EQ(s["daily"]["streak"], 2);
    }
    {
        auto game = start("2027-01-16T09:00:00");
        game->Send("until menu.levelText != \"\" 5");
        EXPECT_EQ(game->State()["daily"]["streak"], 0) << "a missed day ends the streak";
        // The missed day, caught up from the calendar: solved, no reward, no streak mended.
        PlayFromMenu(*game, 15);
        EXPECT_EQ(game->State()["daily"]["playing"], "2027-01-15");
        SolveDay(*game, "2027-01-15");
        json s = game->State();
        EXPECT_EQ(s["coins"], 300);
        EXPECT_TRUE(Contains(s["daily"]["solved"], "2027-01-15"));
        EXPECT_EQ(s["daily"]["streak"], 0);
        EXPECT_EQ(s["prefs"]["values"].value("CURR_LEVEL", 1), 1);
    }
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The pictures of docs/daily.md: a streak built over the days before, then the menu, the board,
// the win and the calendar of the day.
TEST_F(DailyE2E, PicturesForTheDocs) {
    const char* out = std::getenv("TILETRIO_DOC_SHOTS");
    if (!out) GTEST_SKIP() << "set TILETRIO_DOC_SHOTS to a folder to draw the pictures";
    const std::filesystem::path shots(out);
    const auto day = [&](const std::string& date, const std::string& picturePrefix) {
        GameProcess game(dir, 5, {"--scene", "Menu", "--clock", date + "T10:00:00"});
        game.Send("until menu.levelText != \"\" 5");
        game.Send("wait 2");
        if (!picturePrefix.empty()) game.Send("screenshot " + (shots / (picturePrefix + "_menu.png")).string());
        game.Send("tap btnDaily");
        game.Send("until popups contains \"DailyPopup\" 2");
        game.Send("wait 1");
        game.Send("tap DailyPopup/popup/btnPlay");
        game.Send("until gameState == \"PLAYING\" 10");
        game.Send("wait 1");
        if (!picturePrefix.empty()) game.Send("screenshot " + (shots / (picturePrefix + "_board.png")).string());
        daily_play::SolveDay(game, date);
        game.Send("until popups contains \"DailyWinPopup\" 3");
        game.Send("wait 1.5");
        if (!picturePrefix.empty()) game.Send("screenshot " + (shots / (picturePrefix + "_win.png")).string());
        game.Send("tap DailyWinPopup/popup/btnCalendar");
        game.Send("until popups contains \"DailyPopup\" 3");
        game.Send("wait 1.5");
        if (!picturePrefix.empty()) game.Send("screenshot " + (shots / (picturePrefix + "_calendar.png")).string());
        game.Send("tap DailyPopup/popup/btnClose");
        game.Send("wait 1.5");
        if (!picturePrefix.empty()) game.Send("screenshot " + (shots / (picturePrefix + "_menu_solved.png")).string());
    };
    for (const char* d : {"2027-01-08", "2027-01-09", "2027-01-11", "2027-01-12", "2027-01-13"}) day(d, "");
    day("2027-01-14", "daily");
    for (const char* d : {"2027-01-27", "2027-01-28", "2027-01-29", "2027-01-30"}) day(d, "");
    day("2027-01-31", "daily_month_end");
}

}  // namespace
}  // namespace e2e

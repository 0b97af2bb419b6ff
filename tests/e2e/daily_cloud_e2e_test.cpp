// The daily puzzle with the cloud save on, two real game processes and the real service on each
// database: both solve the same day and each sees two players and its own place; a result made
// while the service was away goes up when the game finds it again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "e2e/daily_play.h"
#include "e2e/game_process.h"
#include "engine/civil_date.h"
#include "support/backends.h"
#include "support/service_process.h"

namespace {

using e2e::GameProcess;
using nlohmann::json;
namespace fs = std::filesystem;

// Today by the real clock in UTC: the service takes results of its own day (give or take one).
std::string Today() {
    return engine::FormatCivilDate(engine::CivilFromDays(std::int64_t(std::time(nullptr)) / 86400));
}

void SwitchCloudOn(GameProcess& game) {
    game.Send("until scene == \"Menu\" 5");
    game.Send("wait 1.2");
    game.Send("tap btnSetting");
    game.Send("wait 1");
    game.Send("tap btnCloud");
    game.Send("until popups contains \"CloudPopup\" 2");
    game.Send("wait 0.8");
    game.Send("tap btnSwitch");
    game.Send("until cloud.status == \"SYNCED\" 3");
    game.Send("tap CloudPopup/popup/btnClose");
    game.Send("until popups == [] 2");
    game.Send("wait 0.5");
}

// The day's figures once they came with this many players (null when they never did within 5 s).
json FiguresWith(GameProcess& game, int players) {
    for (int i = 0; i < 50; ++i) {
        const json s = game.State();
        if (s.is_discarded()) return nullptr;
        const json& f = s["daily"]["figures"];
        if (f.is_object() && f["players"] == players) return f;
        game.Send("wait 0.1");
    }
    return nullptr;
}

void SolveToday(GameProcess& game, const std::string& today) {
    game.Send("tap btnDaily");
    game.Send("until popups contains \"DailyPopup\" 2");
    game.Send("wait 0.6");
    game.Send("tap DailyPopup/popup/btnPlay");
    game.Send("until gameState == \"PLAYING\" 10");
    e2e::daily_play::SolveDay(game, today);
}

class DailyCloudE2E : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        dir = fs::temp_directory_path() / ("tiletrio-daily-cloud-" + std::to_string(::getpid()) + "-" + GetParam());
        fs::remove_all(dir);
        fs::create_directories(dir);
        db = cloud_test::NewDatabaseUrl(GetParam(), "daily_e2e");
        ASSERT_FALSE(db.empty());
    }
    void TearDown() override { fs::remove_all(dir); }
    void StartService(cloud_test::ServiceProcess& service) {
        std::string error;
        // Both games talk from one address: no limit of a phone's pace.
        ASSERT_TRUE(service.Start(CLOUD_BINARY, {"--db", db, "--rate", "100000"}, error)) << error;
        setenv("TILETRIO_CLOUD_ADDRESS", ("http://127.0.0.1:" + std::to_string(service.Port())).c_str(), 1);
    }
    fs::path dir;
    std::string db;
};

TEST_P(DailyCloudE2E, TwoPlayersSolveTheSameDayAndEachSeesTheFigures) {
    const std::string today = Today();
    const std::vector<std::string> flags = {"--scene", "Menu", "--clock", today + "T10:00:00"};
    {
        cloud_test::ServiceProcess service;
        StartService(service);
        GameProcess first(dir / "first", 7, flags);
        SwitchCloudOn(first);
        SolveToday(first, today);
        const json alone = FiguresWith(first, 1);
        ASSERT_TRUE(alone.is_object()) << "the figures of a day with one player";
        EXPECT_EQ(alone["you"]["fasterThan"], 1.0);
        json s = first.State();
        EXPECT_EQ(s["daily"]["pending"], 0);

        // The second player's phone loses the service before its win.
        GameProcess second(dir / "second", 8, flags);
        SwitchCloudOn(second);
        ASSERT_EQ(second.State()["cloud"]["status"], "SYNCED");  // every command above has run
        service.Kill();
        SolveToday(second, today);
        second.Send("wait 3");
        s = second.State();
        EXPECT_EQ(s["daily"]["pending"], 1) << "the result waits";
        EXPECT_EQ(s["daily"]["figures"], nullptr);
    }
    // The service back (on another port), the second player's game started again: the result goes up.
    cloud_test::ServiceProcess service;
    StartService(service);
    GameProcess second(dir / "second", 8, flags);
    second.Send("until daily.pending == 0 10");
    second.Send("wait 0.5");
    second.Send("tap btnDaily");
    const json mine = FiguresWith(second, 2);
    ASSERT_TRUE(mine.is_object()) << "the second result went up";
    GameProcess first(dir / "first", 7, flags);
    first.Send("until scene == \"Menu\" 5");
    first.Send("wait 1.2");
    first.Send("tap btnDaily");
    const json theirs = FiguresWith(first, 2);
    ASSERT_TRUE(theirs.is_object());
    // One was faster: each sees its own place, and the median is the faster time.
    const int a = theirs["you"]["seconds"], b = mine["you"]["seconds"];
    EXPECT_EQ(theirs["medianSeconds"], std::min(a, b));
    EXPECT_EQ(theirs["you"]["fasterThan"], a < b ? 1.0 : 0.0);
    EXPECT_EQ(mine["you"]["fasterThan"], b < a ? 1.0 : 0.0);

    // A third player's win shows the figures of three in its win popup, then in the calendar.
    GameProcess third(dir / "third", 9, flags);
    SwitchCloudOn(third);
    SolveToday(third, today);
    const json three = FiguresWith(third, 3);
    ASSERT_TRUE(three.is_object());
    EXPECT_TRUE(third.State()["popups"].dump().find("DailyWinPopup") != std::string::npos);
    if (const char* shots = std::getenv("TILETRIO_DOC_SHOTS"); shots && GetParam() == "sqlite") {
        third.Send("wait 1.5");
        third.Send("screenshot " + (fs::path(shots) / "daily_win_figures.png").string());
        third.Send("tap DailyWinPopup/popup/btnCalendar");
        third.Send("until popups contains \"DailyPopup\" 3");
        third.Send("wait 1.5");
        third.Send("screenshot " + (fs::path(shots) / "daily_calendar_figures.png").string());
        third.State();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DailyCloudE2E, testing::Values(std::string("sqlite"), std::string("postgresql")),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace

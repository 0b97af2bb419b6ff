// A damaged save never stops the game: the real binary starts on a corrupt file and on
// tampered values, plays, and keeps what it could not read aside.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/game_process.h"
#include "engine/pref_store.h"
#include "support/run_program.h"

namespace {
namespace fs = std::filesystem;

class TamperedSave : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("tiletrio_tampered_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    bool HasFileStartingWith(const std::string& prefix) const {
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind(prefix, 0) == 0) return true;
        return false;
    }

    fs::path dir;
};

TEST_F(TamperedSave, UnreadableFileIsKeptAsideAndTheGameStartsFresh) {
    std::ofstream(dir / "prefs.json") << "{\"format\":1,\"checksum\":\"00\",\"values\":{\"coin\":{\"i\":99999}";
    {
        e2e::GameProcess game(dir, 3, {});
        ASSERT_TRUE(game.IsRunning());
        // Through the loading scene to the menu, and from its play button into the game.
        game.Send("until scene == \"Menu\" 5");
        game.Send("wait 1.2");
        auto menu = game.State();
        ASSERT_TRUE(menu.is_object());
        EXPECT_EQ(menu["menu"]["levelText"], "Level: 1");
        game.Send("tap btnPlay");
        game.Send("until gameState == \"PLAYING\" 10");
        auto s = game.State();
        ASSERT_TRUE(s.is_object());
        EXPECT_EQ(s["scene"], "Play");
        EXPECT_EQ(s["level"], 1);
        EXPECT_EQ(s["gameState"], "PLAYING");
        EXPECT_NE(s["coins"], 99999);
    }
    EXPECT_TRUE(HasFileStartingWith("prefs.json.corrupt"));
}

TEST_F(TamperedSave, TamperedValuesFallBackToTheirDefaults) {
    {
        engine::PrefStore store;
        ASSERT_TRUE(store.Open(dir));
        store.SetString("levelStar", "{\"1_3\": not an array");
        store.SetString("spin_lastTime", "12ab");
        store.SetInt("coin", -50);
        store.SetInt("UNDO", -3);
        store.SetInt("CURR_LEVEL", 5000);
        ASSERT_TRUE(store.SaveNow());
    }
    e2e::GameProcess game(dir, 3, {});
    ASSERT_TRUE(game.IsRunning());
    game.Send("until scene == \"Menu\" 5");
    game.Send("wait 1.2");
    ASSERT_TRUE(game.State().is_object());
    game.Send("tap btnPlay");
    game.Send("until gameState == \"PLAYING\" 10");
    auto s = game.State();
    ASSERT_TRUE(s.is_object());
    // A stored level past the last one plays the last one.
    EXPECT_EQ(s["level"], 1000);
    EXPECT_EQ(s["gameState"], "PLAYING");
    EXPECT_GE(s["coins"].get<int>(), 0);
    EXPECT_GE(s["boosters"]["UNDO"].get<int>(), 0);
}

// A stored value nested a hundred thousand deep once overflowed the stack at every launch
// (printing it for the log line), and the file was valid, so it was never set aside.
TEST_F(TamperedSave, ADeeplyNestedStoredValueIsRefusedAndTheGameStarts) {
    {
        engine::PrefStore store;
        ASSERT_TRUE(store.Open(dir));
        store.SetString("levelStar", "[\"1_3\"," + std::string(100000, '[') + std::string(100000, ']') + "]");
        store.SetInt("coin", 4321);
        ASSERT_TRUE(store.SaveNow());
    }
    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        e2e::GameProcess game(dir, 3, {});
        ASSERT_TRUE(game.IsRunning());
        game.Send("until scene == \"Menu\" 5");
        game.Send("wait 1.2");
        game.Send("tap btnPlay");
        game.Send("until gameState == \"PLAYING\" 10");
        auto s = game.State();
        ASSERT_TRUE(s.is_object()) << "the game did not start";
        EXPECT_EQ(s["scene"], "Play");
        EXPECT_EQ(s["gameState"], "PLAYING");
        EXPECT_EQ(s["coins"], 4321);  // the other values are kept
    }
}

// A FIFO where the store file belongs once blocked the start forever, before any window or
// script ran.
TEST_F(TamperedSave, AFifoInPlaceOfTheStoreIsSetAsideAndTheGameStarts) {
    ASSERT_EQ(::mkfifo((dir / "prefs.json").c_str(), 0644), 0);
    const fs::path script = dir / "script.txt", out = dir / "out.txt", err = dir / "err.txt";
    std::ofstream(script) << "wait 3\nstate\nquit\n";
    const int code = test_support::RunProgram(
        {"/usr/bin/timeout", "60", TILETRIO_BINARY, "--headless", "--log", "--data-dir", dir.string(), "--seed", "3",
         "--script", script.string()},
        {"/dev/null", out.string(), err.string()});
    ASSERT_NE(code, 124) << "the game hung on the FIFO";
    EXPECT_EQ(code, 0);
    std::ifstream o(out);
    std::string line;
    ASSERT_TRUE(std::getline(o, line));
    const auto s = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(s.is_object()) << line;
    EXPECT_EQ(s["scene"], "Menu") << "the launch did not reach the menu";
    EXPECT_TRUE(HasFileStartingWith("prefs.json.corrupt"));
    EXPECT_FALSE(fs::is_fifo(dir / "prefs.json"));
    std::ifstream e(err);
    const std::string log((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("not a regular file"), std::string::npos) << log.substr(0, 2000);
}

}  // namespace

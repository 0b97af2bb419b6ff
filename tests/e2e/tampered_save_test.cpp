// A damaged save never stops the game: the real binary starts on a corrupt file and on
// tampered values, plays, and keeps what it could not read aside.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/game_process.h"
#include "engine/pref_store.h"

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
        game.Send("wait 3");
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
    game.Send("wait 3");
    auto s = game.State();
    ASSERT_TRUE(s.is_object());
    // A stored level past the last one plays the last one.
    EXPECT_EQ(s["level"], 1000);
    EXPECT_EQ(s["gameState"], "PLAYING");
    EXPECT_GE(s["coins"].get<int>(), 0);
    EXPECT_GE(s["boosters"]["UNDO"].get<int>(), 0);
}

}  // namespace

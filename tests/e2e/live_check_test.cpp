// The live check (tools/live_check.py) plays levels 1 to 3 of the real game, headless, with its
// lessons, checking the board's rules after every step; both its greedy play and its quick mixed
// play must end every level with no broken rule. Keeps the check working as the game changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace e2e {
namespace {

// Full path of python3 on PATH, or empty.
std::string FindPython() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path p = std::filesystem::path(dir.empty() ? "." : dir) / "python3";
        if (::access(p.c_str(), X_OK) == 0) return p.string();
    }
    return {};
}

// Runs python3 with the arguments (no shell), its output into the log file; the exit status.
int RunPython(const std::string& python, std::vector<std::string> args, const std::filesystem::path& log) {
    args.insert(args.begin(), python);
    test_support::Streams io;
    io.out = log.string();
    io.errToOut = true;
    return test_support::RunProgram(std::move(args), io);
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LiveCheck : public ::testing::Test {
protected:
    void SetUp() override {
        python = FindPython();
        if (python.empty()) GTEST_SKIP() << "python3 is not on PATH";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::path(::testing::TempDir()) /
              ("tiletrio_live_check_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    // Plays levels 1-3 with the extra arguments; returns the bot's exit status.
    int Play(std::vector<std::string> extra) {
        std::vector<std::string> args{std::string(TILETRIO_SOURCE_DIR) + "/tools/live_check.py",
                                      "--binary", TILETRIO_BINARY, "--levels", "1-3", "--jobs", "3",
                                      "--csv", (dir / "bot.csv").string(), "--keep", (dir / "failed").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunPython(python, args, dir / "bot.log");
    }

    std::string python;
    std::filesystem::path dir;
};

TEST_F(LiveCheck, GreedyPlayWinsTheLessonLevelsWithEveryRuleHeld) {
    ASSERT_EQ(Play({}), 0) << ReadFile(dir / "bot.log");
    const std::string csv = ReadFile(dir / "bot.csv");
    for (const char* row : {"\n1,WIN,", "\n2,WIN,", "\n3,WIN,"})
        EXPECT_NE(csv.find(row), std::string::npos) << row << " missing in\n" << csv;
}

TEST_F(LiveCheck, QuickMixedPlayEndsEveryLevelWithEveryRuleHeld) {
    for (const char* seedBase : {"0", "500"}) {
        SCOPED_TRACE(seedBase);
        EXPECT_EQ(Play({"--chaos", "--seed-base", seedBase}), 0) << ReadFile(dir / "bot.log");
    }
}

}  // namespace
}  // namespace e2e

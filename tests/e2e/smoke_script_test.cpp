// The shipped smoke script runs headless against the first level and exits 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {
namespace fs = std::filesystem;

// Starts the game binary headless on level 1 with a fixed seed, feeds it the script file, and
// hands back the exit code, which the test wants to be 0. The picture is looked for in the working
// directory, not the data folder, so the test deletes a stale one first.
int RunScript(const fs::path& script, const fs::path& dataDir) {
    std::vector<std::string> args{TILETRIO_BINARY, "--headless", "--data-dir", dataDir.string(), "--seed", "7",
                                  "--scene", "Play", "--level", "1", "--script", script.string()};
    test_support::Streams io;
    io.out = "/dev/null";
    return test_support::RunProgram(args, io);
}

TEST(SmokeScript, OpeningOfLevelOneRunsToItsEndAndKeepsAPicture) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("tiletrio_smoke_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::remove("smoke-opening.png");
    EXPECT_EQ(RunScript(fs::path(TILETRIO_SOURCE_DIR) / "scripts/smoke.script", dir), 0);
    ASSERT_TRUE(fs::exists("smoke-opening.png"));
    // A file that merely exists could still be empty or cut short.
    EXPECT_GT(fs::file_size("smoke-opening.png"), 10000u);
    fs::remove_all(dir);
}

}  // namespace

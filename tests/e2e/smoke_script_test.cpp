// The shipped smoke script runs headless against the first level and exits 0.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {
namespace fs = std::filesystem;

int RunScript(const fs::path& script, const fs::path& dataDir) {
    std::vector<std::string> args{TILETRIO_BINARY, "--headless", "--data-dir", dataDir.string(), "--seed", "7",
                                  "--scene", "Play", "--level", "1", "--script", script.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SmokeScript, OpeningOfLevelOneRunsToItsEndAndKeepsAPicture) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("tiletrio_smoke_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::remove("smoke-opening.png");
    EXPECT_EQ(RunScript(fs::path(TILETRIO_SOURCE_DIR) / "scripts/smoke.script", dir), 0);
    ASSERT_TRUE(fs::exists("smoke-opening.png"));
    EXPECT_GT(fs::file_size("smoke-opening.png"), 10000u);
    fs::remove_all(dir);
}

}  // namespace

// Tiled itself opens our level maps: exported again by the editor (headless), they read back to the
// same level. Skipped where the `tiled` program is not installed.
#include <gtest/gtest.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "rules/level_asset.h"
#include "rules/level_validate.h"
#include "support/run_program.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    std::string dirs = path;
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty()) {
            const fs::path candidate = fs::path(dir) / program;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return std::nullopt;
}

// Runs a program with an argument vector (no shell), a headless Qt, and its settings kept in
// scratch (so the editor's own configuration is left alone); returns its exit status.
int RunProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& scratch) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        if (kv.rfind("QT_QPA_PLATFORM=", 0) != 0 && kv.rfind("XDG_CONFIG_HOME=", 0) != 0 && kv.rfind("XDG_RUNTIME_DIR=", 0) != 0)
            env.push_back(kv);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("XDG_CONFIG_HOME=" + (scratch / "config").string());
    env.push_back("XDG_RUNTIME_DIR=" + (scratch / "runtime").string());
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    test_support::Streams io;
    io.in = "/dev/null";
    return test_support::RunProgram(std::move(argv), io, &env);
}

}  // namespace

TEST(TiledExport, EditorExportReadsBackToTheSameLevel) {
    const auto tiled = FindOnPath("tiled");
    if (!tiled) GTEST_SKIP() << "tiled is not on PATH";

    const fs::path assets = TILETRIO_ASSET_DIR;
    const fs::path out = fs::temp_directory_path() / ("tiletrio_tiled_export_" + std::to_string(getpid()));
    fs::create_directories(out / "runtime");
    fs::permissions(out / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    for (int level : {1, 2, 5, 333, 1000}) {
        const fs::path in = LevelFilePath(assets, level);
        const fs::path exported = out / ("Level" + std::to_string(level) + ".json");
        ASSERT_EQ(RunProgram(*tiled, {"--export-map", "json", in.string(), exported.string()}, out), 0) << "tiled failed on " << in;

        const LevelLoadResult ours = LoadLevelAssetFromFile(in);
        const LevelLoadResult theirs = LoadLevelAssetFromFile(exported);
        ASSERT_TRUE(ours.IsValid()) << ours.error;
        ASSERT_TRUE(theirs.IsValid()) << theirs.error;
        EXPECT_EQ(*theirs.asset, *ours.asset) << "level " << level;

        // The places in reading order, with their board positions, match one for one.
        const auto a = LevelTileRects(*ours.asset, level == 1), b = LevelTileRects(*theirs.asset, level == 1);
        ASSERT_EQ(a.size(), b.size()) << "level " << level;
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].floor, b[i].floor);
            EXPECT_EQ(a[i].cell, b[i].cell);
            EXPECT_FLOAT_EQ(a[i].center.x, b[i].center.x);
            EXPECT_FLOAT_EQ(a[i].center.y, b[i].center.y);
        }
    }
    std::error_code ec;
    fs::remove_all(out, ec);
}

// The real game with one damaged font, tile picture, button animation or sound: a level played,
// paused, restarted and paused again (every text drawn at its sizes, every button pressed, the
// pictures let go and read again with the scene) gives one line on standard error, naming the
// file, and the game plays on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_program.h"

namespace {
namespace fs = std::filesystem;

const fs::path kAssets = fs::path(TILETRIO_SOURCE_DIR) / "assets";

// An asset folder of links to the shipped one, with real folders down to `damaged`, so that
// this one file can be replaced.
void MirrorAssets(const fs::path& to, const fs::path& damaged) {
    fs::path from = kAssets, at = to;
    fs::create_directories(at);
    for (auto part = damaged.begin(); part != damaged.end(); ++part) {
        for (auto& e : fs::directory_iterator(from))
            if (e.path().filename() != *part) fs::create_symlink(e.path(), at / e.path().filename());
        from /= *part;
        at /= *part;
        if (std::next(part) != damaged.end()) fs::create_directory(at);
    }
}

std::string Garbage(size_t n) {
    std::mt19937 gen(7);
    std::string s(n, '\0');
    for (char& c : s) c = char(gen() & 0xff);
    return s;
}

TEST(DamagedAssets, OneLineForTheFileAndTheGamePlaysOn) {
    struct Case {
        const char* file;
        size_t garbageBytes;
    };
    // Level 2 deals kinds 9, 12 and 15 with seed 3; the pause popup opens with sfx_popup.
    const Case cases[] = {{"Font/Comfortaa-Bold.ttf", 50u << 20},
                          {"Sprite/fruits/9.png", 3000},
                          {"Anim/button_press.json", 3000},
                          {"Sound/sfx_popup.ogg", 3000}};
    const fs::path dir = fs::path(::testing::TempDir()) / ("tiletrio_damaged_assets_" + std::to_string(getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove_all(dir);
        MirrorAssets(dir / "assets", c.file);
        std::ofstream(dir / "assets" / c.file, std::ios::binary) << Garbage(c.garbageBytes);
        std::ofstream(dir / "script.txt") << "wait 4\nscreenshot " << (dir / "a.png").string()
                                          << "\ntap btnPause\nwait 1\nscreenshot " << (dir / "b.png").string()
                                          << "\ntap btnRestart\nwait 4\nscreenshot " << (dir / "c.png").string()
                                          << "\ntap btnPause\nwait 1\nscreenshot " << (dir / "d.png").string()
                                          << "\ntap btnClose\nwait 1\nstate\nquit\n";
        fs::create_directories(dir / "data");
        std::vector<std::string> env = {"TILETRIO_ASSETS=" + (dir / "assets").string(), "SDL_VIDEODRIVER=offscreen",
                                        "SDL_AUDIODRIVER=dummy"};
        for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "PATH", "HOME"})
            if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
        const fs::path out = dir / "out.txt", err = dir / "err.txt";
        const int code = test_support::RunProgram(
            {"/usr/bin/timeout", "120", TILETRIO_BINARY, "--headless", "--data-dir", (dir / "data").string(), "--seed",
             "3", "--scene", "Play", "--level", "2", "--script", (dir / "script.txt").string()},
            {"/dev/null", out.string(), err.string()}, &env);
        std::ifstream e(err);
        std::vector<std::string> lines;
        std::string all;
        for (std::string line; std::getline(e, line);) lines.push_back(line), all += line + "\n";
        EXPECT_EQ(code, 0) << all;
        ASSERT_EQ(lines.size(), 1u) << all;
        EXPECT_NE(lines[0].find(fs::path(c.file).stem().string()), std::string::npos) << lines[0];
        std::ifstream o(out);
        std::string state;
        ASSERT_TRUE(std::getline(o, state));
        const auto s = nlohmann::json::parse(state);
        EXPECT_EQ(s["gameState"], "PLAYING");
        EXPECT_EQ(s["level"], 2);
    }
    fs::remove_all(dir);
}

}  // namespace

// The pictures of docs/screens.md, drawn by the game itself through its automation interface with
// the banner up: a fresh player, or one whose store is seeded (the largest balance, 1998 stars).
// Skipped unless TILETRIO_DOC_SHOTS names the folder to write them to:
//
//   TILETRIO_DOC_SHOTS=docs/screens ctest --preset default -R ScreenPictures
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>

#include "e2e/board_play.h"
#include "e2e/game_process.h"
#include "engine/pref_store.h"

namespace {

namespace fs = std::filesystem;

// Draws one picture per table row, each with a game of its own on a fresh folder. A row passes
// through fixed stages: seed fills the store, the game starts with the row's flags, play runs if
// there is one, the steps are sent, and the screenshot is taken last. The seed must be saved
// before the launch, and the steps end where the picture should freeze, often in the middle of an
// animation. The clock and the number given to GameProcess are the same for all rows.
struct Picture {
    // Also names the row's data folder, so two rows must not share it.
    const char* file;
    std::vector<std::string> flags;
    // Null for a fresh player: the store is then not touched before the launch.
    std::function<void(engine::PrefStore&)> seed;
    std::vector<std::string> steps;  // script lines before the screenshot
    std::function<void(e2e::GameProcess&)> play = nullptr;  // played before the steps
};

// Plays the level to its win, the way a player taps free tiles.
void Win(e2e::GameProcess& game) {
    // The row that uses Win does not start with kPlay, so the ads are set here.
    game.Send("ads fill");
    game.Send("until gameState == \"PLAYING\" 10");
    std::vector<nlohmann::json> events;
    // A failed ASSERT returns from Win alone; the test then still sends the row's steps.
    ASSERT_EQ(e2e::board_play::PlayOut(game, events), "WIN");
    game.Send("until popups contains \"WinPopup2\" 5");
}

void SeedLargestBalance(engine::PrefStore& p) { p.SetInt("coin", INT_MAX); }

// 666 levels won with three stars each: 1998 stars, level 667 to play.
void SeedStars1998(engine::PrefStore& p) {
    // Builds a JSON array as text: level 1 adds "1_3" without a comma, level 2 adds ,"2_3" and so
    // on, and the closing bracket comes at the save. 666 entries of 3 stars make 1998.
    std::string list = "[";
    for (int level = 1; level <= 666; ++level) list += (level > 1 ? ",\"" : "\"") + std::to_string(level) + "_3\"";
    p.SetString("levelStar", list + "]");
    p.SetInt("CURR_LEVEL", 667);
}

// The smallest progress: level 1 won with a single star and level 2 to play, which leaves Level9
// locked for the picture of a locked tap.
void SeedOneStar(engine::PrefStore& p) {
    p.SetString("levelStar", "[\"1_1\"]");
    p.SetInt("CURR_LEVEL", 2);
}

const std::vector<std::string> kPlay = {"ads fill", "wait 3"};

// Takes a by value, so the shared kPlay and levelMap lists stay as they are.
std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> PlayLevel(int level) { return {"--scene", "Play", "--level", std::to_string(level)}; }

}  // namespace

TEST(ScreenPictures, TheScreensOfTheDocsWithTheBannerUp) {
    const char* out = std::getenv("TILETRIO_DOC_SHOTS");
    // Skips before any folder is made or game started, so an ordinary test run costs nothing here.
    if (!out) GTEST_SKIP() << "set TILETRIO_DOC_SHOTS to a folder to draw the pictures";
    const std::vector<std::string> menu = {"--scene", "Menu"};
    const std::vector<std::string> levelMap = {"ads fill", "wait 1.2", "tap btnLevel", "wait 1.5"};
    // Rows may leave out play, which then defaults to null; only the win picture sets it.
    const Picture pictures[] = {
        {"play_level28_banner.png", PlayLevel(28), nullptr, kPlay},
        {"play_level137_banner.png", PlayLevel(137), nullptr, kPlay},
        {"play_level930_banner.png", PlayLevel(930), nullptr, kPlay},
        {"lesson_level3.png", PlayLevel(3), nullptr, kPlay},
        {"lesson_level4.png", PlayLevel(4), nullptr, kPlay},
        {"spin_turning.png", PlayLevel(28), [](engine::PrefStore& p) { p.SetInt("coin", 1000); },
         Then(kPlay, {"tap btnWatchVideo", "wait 2.5", "tap SpinPopup/popup/btnCoin", "wait 2.2"})},
        {"level_map_1_star.png", menu, SeedOneStar, levelMap},
        {"level_map_1998_stars.png", menu, SeedStars1998, levelMap},
        {"level_map_locked_tap.png", menu, SeedOneStar, Then(levelMap, {"scroll scrollLevels 400", "wait 0.3", "tap Level9", "wait 0.3"})},
        {"cloud_typing.png", menu, nullptr,
         {"ads fill", "wait 1.2", "tap btnSetting", "wait 1", "tap btnCloud", "until popups contains \"CloudPopup\" 2", "wait 0.8",
          "tap btnEnterCode", "wait 0.3", "type K7QM-4X", "wait 0.5"}},
        {"free_booster_popup.png", PlayLevel(28), [](engine::PrefStore& p) { p.SetInt("UNDO", 0); p.SetInt("coin", 0); },
         Then(kPlay, {"tap btnUndo", "wait 2"})},
        {"buy_booster_popup.png", PlayLevel(28), [](engine::PrefStore& p) { p.SetInt("UNDO", 0); },
         Then(kPlay, {"tap btnUndo", "wait 2"})},
        {"win_claim_in_flight.png", PlayLevel(8), nullptr, {"wait 1.5", "tap btnClaim", "wait 0.8"}, Win},
        {"chest_claim_in_flight.png", menu, [](engine::PrefStore& p) { p.SetInt("chest_countStar", 15); },
         {"ads fill", "wait 1.2", "tap btnChest", "until popups contains \"ChestPopup\" 2", "wait 4",
          "tap ChestPopup/popup/btnWatchAds", "until ads.rewardEarned == true 20", "tap btnCloseAd", "wait 0.45"}},
        {"menu_coins_max.png", menu, SeedLargestBalance, {"ads fill", "wait 1.5"}},
        {"play_coins_max.png", PlayLevel(28), SeedLargestBalance, kPlay},
    };
    const fs::path root = fs::temp_directory_path() / ("tiletrio_pictures_" + std::to_string(getpid()));
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.file);
        const fs::path dir = root / p.file;
        fs::create_directories(dir);
        if (p.seed) {
            // The store goes out of scope before the game opens the same folder.
            engine::PrefStore store;
            ASSERT_TRUE(store.Open(dir));
            p.seed(store);
            ASSERT_TRUE(store.SaveNow());
        }
        std::vector<std::string> flags = {"--clock", "2026-03-01T12:00:00"};
        flags.insert(flags.end(), p.flags.begin(), p.flags.end());
        e2e::GameProcess game(dir, 7, flags);
        ASSERT_TRUE(game.IsRunning());
        if (p.play) p.play(game);
        for (const std::string& line : p.steps) game.Send(line);
        const std::string shot = (fs::path(out) / p.file).string();
        // The JSON dump puts the path in quotes and escapes it, so a path with blanks stays one
        // word of the command.
        game.Send("screenshot " + nlohmann::json(shot).dump());
        // Commands are handled in order, so an answer to this state means the screenshot line is
        // done and the file can be looked for.
        EXPECT_TRUE(game.State().is_object()) << "the game ran to the picture";
        EXPECT_TRUE(fs::exists(shot));
    }
    fs::remove_all(root);
}

// The real game, headless, played through its automation interface the way a person plays:
// read the state, tap free tiles by name, step the clock, check what happened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "board_play.h"
#include "game_process.h"

namespace e2e {
namespace {

using nlohmann::json;
using namespace board_play;

// Each test starts the game on its own empty data directory, sends it text commands that tap and
// advance time, and checks the JSON state it reports. A command's outcome is not looked at where
// it is sent, so an `until` that runs out shows up only in the checks after it. The tests name a
// seed and mostly jump straight to a level; the first goes through the menu and launches twice on
// one directory to see what was stored. Helpers at file scope search the object tree for things
// that the state checks here do not cover.
class PlayE2E : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart, and the test name does
        // the same for tests within one program.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::path(::testing::TempDir()) /
              ("tiletrio_e2e_" + std::to_string(::getpid()) + "_" + info->name());
        // Process ids get reused, so a directory left by an earlier run could carry stored
        // progress into a test that expects a new player.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }


    std::filesystem::path dir;
};

// The first game sits in an inner block so that its object is destroyed before the second starts
// on the same directory. Nothing is tapped after the win, so level 2 in the second launch must
// come from what the win itself stored.
TEST_F(PlayE2E, LevelOneWithItsTutorialIsWonAndTheStoredLevelRises) {
    {
        GameProcess game(dir, 7, {});
        ASSERT_TRUE(game.IsRunning());
        game.Send("until scene == \"Menu\" 5");
        game.Send("wait 1.2");
        game.Send("tap btnPlay");
        game.Send("until scene == \"Play\" 5");
        game.Send("until gameState == \"PLAYING\" 10");
        json s = game.State();
        ASSERT_FALSE(s.is_discarded()) << "play never started";
        EXPECT_EQ(s["level"], 1);
        EXPECT_TRUE(Contains(s["sounds"], "showBoard"));
        EXPECT_TRUE(Contains(s["sounds"], "showView"));
        // Covered tiles cannot be taken.
        for (const json& t : s["board"]["tiles"])
            if (t["covered"].get<bool>()) {
                EXPECT_FALSE(t["touchable"].get<bool>()) << t.dump();
            }

        // The lesson: only its three tiles (floor 1, cells (0,0), (-1,0), (-2,0)) react.
        std::vector<std::string> lesson;
        // Takes the first free tile outside the lesson. It stays empty when the lesson's tiles are
        // the only free ones, and the check that other tiles do not react is then skipped.
        std::string other;
        for (const json& t : FreeTiles(s)) {
            const json& c = t["cell"];
            const bool isLesson = t["floor"] == 1 && c[1] == 0 && (c[0] == 0 || c[0] == -1 || c[0] == -2);
            if (!isLesson && other.empty()) other = t["name"];
        }
        // The outer loop runs over x so that the taps go 0, -1, -2, whatever order the state lists
        // the tiles in. The size check below catches a cell that is missing or listed twice.
        for (int x : {0, -1, -2})
            for (const json& t : s["board"]["tiles"])
                if (t["floor"] == 1 && t["cell"][0] == x && t["cell"][1] == 0) lesson.push_back(t["name"]);
        ASSERT_EQ(lesson.size(), 3u);
        if (!other.empty()) {
            game.Send("tap " + other);
            game.Send("wait 0.5");
            EXPECT_EQ(game.State()["tray"].size(), 0u) << "a tile outside the lesson was taken";
        }
        for (const std::string& name : lesson) {
            game.Send("tap " + name);
            game.Send("wait 0.6");
        }
        // Three tiles were taken, so an empty tray means they matched and were cleared.
        s = game.State();
        EXPECT_EQ(s["tray"].size(), 0u) << "the lesson's triple was not cleared";
        EXPECT_TRUE(Contains(s["sounds"], "block_click"));
        EXPECT_TRUE(Contains(s["sounds"], "free_block"));
        EXPECT_EQ(s["stars"]["score"], 100.0);

        std::vector<json> events;
        EXPECT_EQ(PlayOut(game, events), "WIN");
        const json* win = FindEvent(events, "LogLevelWin");
        ASSERT_NE(win, nullptr);
        EXPECT_EQ((*win)["data"]["level"], "1");
        // Until the win popup exists the finished level waits in its end state.
        game.Send("wait 3");
        EXPECT_EQ(game.State()["gameState"], "WIN");
    }
    GameProcess again(dir, 7, {});
    again.Send("until scene == \"Menu\" 5");
    again.Send("wait 1.2");
    again.Send("tap btnPlay");
    again.Send("until gameState == \"PLAYING\" 15");
    json s = again.State();
    ASSERT_FALSE(s.is_discarded());
    EXPECT_EQ(s["level"], 2);
    const json* levelGame = nullptr;
    // The events are copied into a vector for the search; keep it alive for as long as the found
    // event is used.
    std::vector<json> events(s["events"].begin(), s["events"].end());
    levelGame = FindEvent(events, "Level_Game");
    ASSERT_NE(levelGame, nullptr);
    EXPECT_EQ((*levelGame)["data"]["UserLevel"], "2");
}

// Seven tiles are taken with no kind reaching three, so nothing clears and the tray holds exactly
// seven. The state is read 0.5 s after the last tap, when play must still be on, and the loss then
// has up to 1.5 s more to arrive.
TEST_F(PlayE2E, FillingTheTrayLosesTheLevelOneSecondLater) {
    GameProcess game(dir, 3, {"--scene", "Play", "--level", "30"});
    game.Send("until gameState == \"PLAYING\" 10");
    for (int i = 0; i < 7; ++i) {
        json s = game.State();
        ASSERT_FALSE(s.is_discarded());
        const auto tray = TrayKinds(s);
        std::string pick;
        // Starts above any count that can be accepted, so the first usable tile is always taken.
        // With one tile of kind 4 and two of kind 7 in the tray, a free 7 is skipped, a free 4 is
        // picked at 1, and a later free 9 replaces it at 0. Nothing beats 0, so the first such
        // tile stays.
        int bestInTray = 3;
        for (const json& t : FreeTiles(s)) {  // a kind not yet in the tray, else one with a single tile
            const int k = t["kind"].get<int>();
            const int inTray = tray.count(k) ? tray.at(k) : 0;
            if (inTray < bestInTray && inTray < 2) {
                bestInTray = inTray;
                pick = t["name"];
            }
        }
        ASSERT_FALSE(pick.empty()) << "no tile that keeps the tray without a triple";
        game.Send("tap " + pick);
        // Every landing starts a one-second loss check; let each finish before the next take,
        // so the check that finds the full tray is the one of the seventh landing.
        game.Send(i < 6 ? "wait 1.5" : "wait 0.5");
    }
    // Events are gathered from both states, before and after the loss, so the search covers
    // everything either one reported.
    std::vector<json> events;
    json s = game.State();
    for (const json& e : s["events"]) events.push_back(e);
    EXPECT_EQ(s["tray"].size(), 7u);
    EXPECT_EQ(s["gameState"], "PLAYING") << "the loss must wait a second after the tray filled";
    game.Send("until gameState == \"LOSE\" 1.5");
    s = game.State();
    ASSERT_FALSE(s.is_discarded()) << "the loss was not reported";
    for (const json& e : s["events"]) events.push_back(e);
    EXPECT_TRUE(FindEvent(events, "LogLevelLose") != nullptr);
    const json* lose = FindEvent(events, "LogLevelLose");
    ASSERT_NE(lose, nullptr);
    EXPECT_EQ((*lose)["data"]["level"], "30");
    // Until the lose popup exists the level waits in its end state.
    game.Send("wait 2");
    EXPECT_EQ(game.State()["gameState"], "LOSE");
}

// Only one tile is taken before the undo, too few for a triple, so the empty tray can only mean
// that the tile went back.
TEST_F(PlayE2E, BoostersWorkOnTheBoardThroughTheirButtons) {
    GameProcess game(dir, 5, {"--scene", "Play", "--level", "9"});
    game.Send("until gameState == \"PLAYING\" 10");
    json s = game.State();
    ASSERT_FALSE(s.is_discarded());
    game.Send("tap " + PickForTriple(s));
    game.Send("wait 0.6");
    game.Send("tap btnUndo");
    game.Send("wait 0.8");
    s = game.State();
    EXPECT_EQ(s["tray"].size(), 0u);
    EXPECT_EQ(s["boosters"]["UNDO"], 2);
    std::vector<json> events(s["events"].begin(), s["events"].end());
    const json* use = FindEvent(events, "LogUsePowerUp");
    ASSERT_NE(use, nullptr);
    EXPECT_EQ((*use)["data"]["type"], "Undo");
    EXPECT_EQ((*use)["data"]["level"], "9");
    game.Send("tap btnShuffle");
    game.Send("wait 1");
    s = game.State();
    EXPECT_EQ(s["boosters"]["SHUFFLE"], 3);
    EXPECT_EQ(s["gameState"], "PLAYING");
    // Pause opens its popup; its close button plays on once the panel has hidden.
    game.Send("tap btnPause");
    game.Send("wait 1");  // the popup's blocker drops once its panel has shown
    s = game.State();
    EXPECT_EQ(s["gameState"], "PAUSE");
    EXPECT_EQ(s["popups"], json::array({"PausePopup2"}));
    game.Send("tap btnClose");
    game.Send("wait 0.6");
    s = game.State();
    EXPECT_EQ(s["gameState"], "PLAYING");
    EXPECT_EQ(s["popups"], json::array());
}

// Whether the object tree holds an active object of that name under active parents.
bool ActiveInTree(const json& node, const std::string& name) {
    // The object check must come first, because `value` throws on anything else. A node without an
    // `active` field counts as inactive, and an inactive node ends its whole branch: an active
    // child below it is not found.
    if (!node.is_object() || !node.value("active", false)) return false;
    if (node.value("name", "") == name) return true;
    for (const json& c : node.value("children", json::array()))
        if (ActiveInTree(c, name)) return true;
    return false;
}
bool TreeHas(GameProcess& game, const std::string& name) {
    // Parsing with exceptions off turns an unreadable reply into a discarded value, which the
    // search reports as not found. Each call asks for a new tree, so the answer belongs to the
    // moment of the call.
    return ActiveInTree(json::parse(game.Ask("tree"), nullptr, false), name);
}

// During the lesson neither a tap on a free tile nor 20 s of waiting may change the tray or the
// score. Using the hint button then has to remove both lesson objects and leave the level in play.
TEST_F(PlayE2E, HintLessonOfLevelThreeLetsOnlyTheHintButtonOn) {
    GameProcess game(dir, 4, {"--scene", "Play", "--level", "3"});
    game.Send("until gameState == \"PLAYING\" 10");
    json s = game.State();
    ASSERT_FALSE(s.is_discarded());
    EXPECT_TRUE(TreeHas(game, "tut3Obj"));
    EXPECT_TRUE(TreeHas(game, "handGuild"));
    const std::vector<json> free = FreeTiles(s);
    ASSERT_FALSE(free.empty());
    game.Send("tap " + free.front()["name"].get<std::string>());
    game.Send("wait 20");
    s = game.State();
    EXPECT_EQ(s["tray"].size(), 0u) << "a tile was taken during the lesson";
    EXPECT_EQ(s["stars"]["score"], 100.0) << "the score drained during the lesson";
    game.Send("tap btnSuggest");
    game.Send("wait 1.5");
    s = game.State();
    EXPECT_EQ(s["boosters"]["SUGGEST"], 3);
    std::vector<json> events(s["events"].begin(), s["events"].end());
    const json* use = FindEvent(events, "LogUsePowerUp");
    ASSERT_NE(use, nullptr);
    // The event calls this booster Hint, while the state counts it under SUGGEST.
    EXPECT_EQ((*use)["data"]["type"], "Hint");
    EXPECT_FALSE(TreeHas(game, "tut3Obj"));
    EXPECT_FALSE(TreeHas(game, "handGuild"));
    EXPECT_EQ(s["gameState"], "PLAYING");
}

// The two waits bracket the limit: no hand at 9.8 s, a hand at 10.1 s. A change to the idle time
// has to move both.
TEST_F(PlayE2E, IdleHandPointsAfterTenSecondsAndATakeRemovesIt) {
    GameProcess game(dir, 6, {"--scene", "Play", "--level", "6"});
    game.Send("until gameState == \"PLAYING\" 10");
    game.Send("wait 9.8");
    EXPECT_FALSE(TreeHas(game, "handGuild"));
    game.Send("wait 0.3");
    EXPECT_TRUE(TreeHas(game, "handGuild"));
    const json s = game.State();
    ASSERT_FALSE(s.is_discarded());
    game.Send("tap " + PickForTriple(s));
    game.Send("wait 0.1");
    EXPECT_FALSE(TreeHas(game, "handGuild"));
}

// The state text is compared at seven points: once at the start, after each of five taps, and
// after a long wait. Any value in the state that differs between runs, such as a real time or a
// path, would fail this test.
TEST_F(PlayE2E, SameSeedAndScriptGiveIdenticalStates) {
    auto run = [&](const std::filesystem::path& d) {
        GameProcess game(d, 11, {"--scene", "Play", "--level", "12"});
        std::string out;
        game.Send("until gameState == \"PLAYING\" 10");
        out += game.Ask("state") + "\n";
        for (const char* tile : {"30", "31", "32", "20", "21"}) {
            game.Send(std::string("tap ") + tile);
            game.Send("wait 0.7");
            out += game.Ask("state") + "\n";
        }
        // With no input for 20 s, whatever changes by time alone is compared too.
        game.Send("wait 20");
        out += game.Ask("state") + "\n";
        return out;
    };
    // Separate directories keep the second run from starting on data the first one stored.
    const std::string a = run(dir / "a");
    const std::string b = run(dir / "b");
    // Two runs that returned only empty replies would also be equal, as seven line breaks each, so
    // the text must have real length before the comparison means anything.
    EXPECT_GT(a.size(), 1000u);
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace e2e

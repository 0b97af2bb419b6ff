#pragma once
// Boards for tests: small layouts built in code (or a real level), a recording stand-in for the
// game screen and the sound player, a fresh player store, and a clock stepped frame by frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "board/board_host.h"
#include "board/game_level_manager.h"
#include "board/play_state.h"
#include "board/item_tile.h"
#include "board/item_tile_check_collision.h"
#include "board/item_tile_slot.h"
#include "board/level_board.h"
#include "data/config.h"
#include "engine/app.h"
#include "engine/app_time.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pref_store.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "engine/tween_manager.h"

#include "support/frame_steps.h"

namespace board_test {

constexpr float kFrame = 1.0f / 60.0f;

// Records every call of the board, with the frame it came in.
class RecordingHost : public BoardHost {
public:
    struct Call {
        // Tests match this text exactly. It may carry an argument, as in "voice2" or "LoadFailed:"
        // followed by the error.
        std::string name;
        uint64_t frame;
    };
    std::vector<Call> calls;
    // The play state the game screen would own, handed to the board with this host.
    PlayState play;
    int& level = play.level;
    bool playTest = false;
    // The board this host was handed to.
    engine::WeakRef<GameLevelManager> board;

    // The stamp is the same counter tests read through FrameCount, so the two can be subtracted to
    // get a delay in frames.
    void Note(std::string name) { calls.push_back({std::move(name), engine::app_time::FrameCount()}); }
    int Count(const std::string& name) const {
        int n = 0;
        for (const Call& c : calls) n += c.name == name;
        return n;
    }
    // Frame of the first call of that name, or -1.
    int64_t FrameOf(const std::string& name) const {
        for (const Call& c : calls)
            if (c.name == name) return int64_t(c.frame);
        // The -1 is why the result is signed although frames are stored unsigned.
        return -1;
    }
    std::vector<uint64_t> FramesOf(const std::string& name) const {
        std::vector<uint64_t> out;
        for (const Call& c : calls)
            if (c.name == name) out.push_back(c.frame);
        return out;
    }

    int Level() override { return level; }
    bool IsPlayTest() override { return playTest; }
    bool LessonDue(int lesson) override {
        return lesson == 1 ? Config::CheckTutorial_1(level) : lesson == 2 && Config::CheckTutorial_2(level);
    }
    // As the game screen does: play starts, and the first tutorial shows its hand.
    void SetStartPlayingGame() override {
        Note("SetStartPlayingGame");
        play.gameState = GAME_STATE::PLAYING;
        if (Config::CheckTutorial_1(level)) ShowTut1();
    }
    void SetGameWin() override { Note("SetGameWin"); }
    void SetGameLose() override { Note("SetGameLose"); }
    void SetSuggestSuccess() override { Note("SetSuggestSuccess"); }
    void ShowTut1() override {
        Note("ShowTut1");
        if (GameLevelManager* b = board.Get()) b->ShowTut1_HandGuild();
    }
    void HideTut1() override {
        Note("HideTut1");
        Config::SetTut_1_Finished();
    }
    void ShowTut2() override { Note("ShowTut2"); }
    void HideTut_HandGuide() override { Note("HideTut_HandGuide"); }
    void AddScore() override { Note("AddScore"); }
    void OnBoardLoadFailed(const std::string& error) override { Note("LoadFailed:" + error); }
    void PlaySound_BlockClick() override { Note("block_click"); }
    void PlaySound_Wind() override { Note("sfx_wind"); }
    void PlaySound_BlockMoveFinish() override { Note("blockMoveFinish"); }
    void PlaySound_FreeBlock() override { Note("free_block"); }
    void PlaySound_Voice(int index) override { Note("voice" + std::to_string(index)); }
    void PlaySound_NoMoreMove() override { Note("no_more_move"); }
    void PlaySound_Clear() override { Note("blockClear"); }
    void PlaySound_ShowBoard() override { Note("showBoard"); }
};

// One floor of a layout: its offset in board units and its occupied cells.
struct FloorLayout {
    engine::Vec2 offset;
    std::vector<CellPos> cells;
};

inline LevelAsset MakeAsset(const std::vector<FloorLayout>& floors, std::vector<ITEM_TYPE> kinds = {ITEM_1, ITEM_2, ITEM_3}) {
    LevelAsset a;
    a.listItemDataOnMaps = std::move(kinds);
    for (size_t f = 0; f < floors.size(); ++f) {
        // The box starts as the single cell (0, 0) and only grows, so a floor without cells still
        // gets a 1 by 1 grid. Upper bounds lie one past the last cell: cells (0, 0), (-2, -1) and
        // (1, 1) give x from -2 to 2 and y from -1 to 2.
        int32_t x0 = 0, x1 = 1, y0 = 0, y1 = 1;
        for (const CellPos& c : floors[f].cells) {
            x0 = std::min(x0, c.x);
            x1 = std::max(x1, c.x + 1);
            y0 = std::min(y0, c.y);
            y1 = std::max(y1, c.y + 1);
        }
        LevelFloor lf;
        lf.name = "floor" + std::to_string(f);
        lf.offset = floors[f].offset;
        lf.grid = FloorGrid::Create(x0, x1, y0, y1);
        for (const CellPos& c : floors[f].cells) lf.grid.SetTile(c.x, c.y, true);
        a.floors.push_back(std::move(lf));
    }
    return a;
}

// A row of n cells (0, y) .. (n - 1, y).
inline std::vector<CellPos> Row(int n, int y = 0, int x0 = 0) {
    // x0 shifts the row: Row(3, 0, -1) gives x = -1, 0, 1. A count of zero gives an empty row.
    std::vector<CellPos> out;
    for (int i = 0; i < n; ++i) out.push_back({x0 + i, y});
    return out;
}

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEnabled(false);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = std::filesystem::path(::testing::TempDir()) / ("tiletrio_board_" + std::to_string(::getpid())) / name;
        std::filesystem::remove_all(dir);
        ASSERT_TRUE(engine::Prefs().Open(dir));
        engine::Prefs().DeleteAll();
        Config::ResetMemory();
        Config::currTheme = THEME_TYPE::test;
        engine::app_time::Reset();
        engine::Routines().Clear();
        engine::Tweens().Clear();
        engine::GetInput().Reset();
        engine::random::Seed(12345);
        auto& scenes = engine::App::Get().Scenes();
        scenes.Register("BoardTest", [](engine::Scene&) {});
        scenes.LoadScene("BoardTest");
        scenes.EndOfFrame();
        scene = scenes.Active();
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override {
        auto& scenes = engine::App::Get().Scenes();
        scenes.Register("Empty", [](engine::Scene&) {});
        scenes.LoadScene("Empty");
        scenes.EndOfFrame();
        engine::Routines().Clear();
        engine::Tweens().Clear();
        engine::GetInput().Reset();
        EXPECT_EQ(host.board.Get(), nullptr) << "the board outlived its scene";
        Config::ResetMemory();
        engine::Prefs().Close();
        std::filesystem::remove_all(dir);
    }

    void Step(int frames = 1) { test_support::StepFrames(frames); }
    // Rounds up to whole frames; the small subtraction stops float error just above a whole number
    // from adding one. 0.35 s gives 21 frames, 0.48 s is 28.8 and gives 29, and 0 s gives 0.
    static int Frames(float seconds) { return int(std::ceil(seconds * 60.0f - 1e-3f)); }
    void StepSeconds(float seconds) { Step(Frames(seconds)); }

    // Hands a board this test's host and play state, as the game screen hands it its own.
    void Hand(GameLevelManager* b) {
        b->SetHost(host, host.play);
        host.board = b;
    }
    // Builds the board of a layout for the given level; its start step runs in the next frame.
    GameLevelManager* Build(const LevelAsset& asset, int level = 2) {
        host.level = level;
        engine::Node* root = CreateLevelBoard(*scene, asset);
        board = root->GetComponent<GameLevelManager>();
        Hand(board);
        return board;
    }
    // Builds and plays the entrance until play starts.
    GameLevelManager* BuildAndPlay(const LevelAsset& asset, int level = 2) {
        Build(asset, level);
        for (int i = 0; i < 600 && host.Count("SetStartPlayingGame") == 0; ++i) Step();
        EXPECT_EQ(host.play.gameState, GAME_STATE::PLAYING);
        return board;
    }

    std::vector<ItemTile*> Tiles() const {
        std::vector<ItemTile*> out;
        board->FloorTiles(out);
        return out;
    }
    // Every tile, on the board or in the tray, by creation name.
    ItemTile* TileNamed(const std::string& name) const {
        std::vector<ItemTile*> all;
        board->GetNode()->GetComponentsInChildren(all);
        // Tiles under the template's own parent are passed over, so the template is not returned
        // even if its name matches. No match gives null.
        for (ItemTile* t : all)
            if (t->GetNode()->Name() == name && t->GetNode()->Parent() != board->itemTileTemplate->Parent()) return t;
        return nullptr;
    }
    void SetKind(ItemTile* t, ITEM_TYPE kind) const { board->DealKind(t, kind); }
    // Kinds of the tray, left to right.
    std::vector<int> TrayKinds() const {
        std::vector<int> out;
        for (ItemTileSlot* s : board->TraySlots()) out.push_back(int(s->itemTile->itemData->itemType));
        return out;
    }
    std::vector<std::string> TrayNames() const {
        std::vector<std::string> out;
        for (ItemTileSlot* s : board->TraySlots()) out.push_back(s->itemTile->GetNode()->Name());
        return out;
    }
    // Takes a tile by tap; it then flies for 0.3 s.
    void Take(ItemTile* t) { t->TakeOnTap(); }
    void TakeAndLand(ItemTile* t) {
        // 21 frames, a little more than the 0.3 s flight, so the tile has arrived on return.
        Take(t);
        StepSeconds(0.35f);
    }

    RecordingHost host;
    engine::Scene* scene = nullptr;
    // Owned by its node in the scene. Once a test destroys that node, the pointer must not be used
    // until the next Build.
    GameLevelManager* board = nullptr;
    std::filesystem::path dir;
};

}  // namespace board_test

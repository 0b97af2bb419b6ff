// The rules model against the live game: levels of every size (one or more of every hundred) are
// opened in the real game screen, and after the entrance and after each of a series of taps,
// boosters and revives (played frame by frame until the board is at rest) the free tiles, board
// order and kinds, tray, undo history and result of a model played alongside must equal what the
// live board shows (its tiles' nodes, touch areas and the screen's game state) and its own rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../screen/play_fixture.h"
#include "board/game_level_manager.h"
#include "board/item_tile.h"
#include "board/item_tile_slot.h"
#include "popups/lose_popup2.h"
#include "rules/level_asset.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/sprite_renderer.h"
#include "rules/board_rules.h"
#include "support/game_screen_now.h"
#include "bot_player.h"

namespace {

using rules::BoardResult;

// What both sides show of a board at rest.
struct Snapshot {
    std::vector<int> board;  // tiles on the floors, in board order
    std::vector<int> kinds;  // their kinds, in the same order
    std::vector<int> free;   // free tiles, in board order
    std::vector<int> tray;   // left to right
    std::vector<int> undo;   // oldest take first
    BoardResult result = BoardResult::PLAYING;
    bool operator==(const Snapshot&) const = default;
};

std::string Show(const std::vector<int>& v) {
    std::string s;
    for (int x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
    return "[" + s + "]";
}
std::string Show(const Snapshot& s) {
    return "board " + Show(s.board) + "\n kinds " + Show(s.kinds) + "\n free " + Show(s.free) + "\n tray " + Show(s.tray) +
           "\n undo " + Show(s.undo) + "\n result " + std::to_string(int(s.result));
}

int NameOf(const ItemTile* t) { return std::stoi(t->GetNode()->Name()); }

Snapshot LiveSnapshot(const GameLevelManager& live) {
    Snapshot s;
    std::vector<ItemTile*> tiles;
    live.FloorTiles(tiles);
    for (const ItemTile* t : tiles) {
        s.board.push_back(NameOf(t));
        s.kinds.push_back(int(t->itemData->itemType));
        if (t->IsTouchable()) s.free.push_back(NameOf(t));
    }
    for (const ItemTileSlot* slot : live.TraySlots()) s.tray.push_back(NameOf(slot->itemTile));
    for (const ItemTileSlot* slot : live.UndoSlots()) s.undo.push_back(NameOf(slot->itemTile));
    s.result = test_support::PlayNow().gameState == GAME_STATE::WIN ? BoardResult::WIN
               : test_support::PlayNow().gameState == GAME_STATE::LOSE ? BoardResult::LOSE
                                                       : BoardResult::PLAYING;
    return s;
}

Snapshot ModelSnapshot(const rules::BoardRules& model) {
    Snapshot s;
    model.CollectBoardTiles(s.board);
    for (int t : s.board) s.kinds.push_back(int(model.Kind(t)));
    model.FreeTiles(s.free);
    s.tray = model.listItemSlots();
    s.undo = model.listCheckUndo_ItemTileSlots();
    s.result = model.Result();
    return s;
}

int Draw(int lo, int hi) { return engine::random::Range(lo, hi); }

enum class Action { TAP, UNDO, HINT, SHUFFLE, REVIVE };

struct Case {
    int level;
    int actions;       // actions played at most (the level may end sooner)
    bool playToLose;   // taps chosen to fill the tray, then a revive
};

// A level opened in the real game screen with a model of its deal beside it.
class LiveBoardTest : public screen_test::PlayFixture {
protected:
    // Steps until every flight, landing, uncover and the win or loss check are over.
    void Settle() { StepSeconds(1.7f); }

    // Opens the level, plays its entrance, and makes the model: the level file's layout with the
    // kinds the live board dealt. byName: the live tiles by their names.
    void OpenWithModel(int level) {
        const LevelLoadResult asset = LoadLevelAssetFromFile(LevelFilePath(engine::Resources().AssetDir(), level));
        ASSERT_TRUE(asset.IsValid()) << asset.error;

        OpenLevel(level);
        StepUntilPlaying();
        Settle();
        live = test_support::BoardNow();
        ASSERT_NE(live, nullptr);

        layout = rules::MakeBoardLayout(*asset.asset, level == 1);
        ASSERT_EQ(size_t(layout.Count()), live->listItemTileDatas.size());
        for (size_t i = 0; i < live->listItemTileDatas.size(); ++i) {
            EXPECT_EQ(layout.places[i].floorIndex, live->listItemTileDatas[i].floorIndex) << i;
            EXPECT_EQ(layout.places[i].posTile, live->listItemTileDatas[i].posTile) << i;
        }
        kinds.assign(size_t(layout.Count()), ITEM_1);
        std::vector<ItemTile*> tiles;
        live->FloorTiles(tiles);
        ASSERT_EQ(tiles.size(), size_t(layout.Count()));
        for (ItemTile* t : tiles) {
            kinds[size_t(NameOf(t))] = t->itemData->itemType;
            byName[NameOf(t)] = t;
        }
    }

    GameLevelManager* live = nullptr;
    rules::BoardLayout layout;
    std::vector<ITEM_TYPE> kinds;
    std::map<int, ItemTile*> byName;

    // The tiles on screen follow the model played alongside, and so does the live board's own rules state.
    void Check(const rules::BoardRules& model, const GameLevelManager& shown, const std::string& after) {
        const Snapshot want = LiveSnapshot(shown), got = ModelSnapshot(model);
        ASSERT_EQ(got, want) << "after " << after << "\nmodel: " << Show(got) << "\nlive:  " << Show(want);
        ASSERT_NE(shown.Rules(), nullptr);
        const Snapshot own = ModelSnapshot(*shown.Rules());
        ASSERT_EQ(own, got) << "after " << after << "\nthe board's rules: " << Show(own) << "\nmodel: " << Show(got);
    }
};

class RulesModelLive : public LiveBoardTest, public ::testing::WithParamInterface<Case> {
protected:
    // The tile to tap: one that finishes or builds a triple (or, playing to lose, one of a kind
    // not yet in the tray); ties by a counter so the series varies.
    int ChooseTap(const rules::BoardRules& model, bool toLose, int step) const {
        std::vector<int> free;
        model.FreeTiles(free);
        if (free.empty()) return -1;
        int best = free[size_t(step) % free.size()], bestScore = -1;
        for (size_t i = 0; i < free.size(); ++i) {
            const int t = free[(i + size_t(step)) % free.size()];
            const int c = model.CountItemTileSlot_Have_ItemData(model.Kind(t));
            const int score = toLose ? (c == 0 ? 2 : c == 1 ? 1 : 0) : c;
            if (score > bestScore) bestScore = score, best = t;
        }
        return best;
    }
};

TEST_P(RulesModelLive, FreeTilesTrayAndResultFollowTheLiveBoard) {
    const Case c = GetParam();
    // The model's layout is the level file's; the kinds are the ones the live board dealt.
    OpenWithModel(c.level);
    if (HasFatalFailure()) return;
    rules::BoardRules model(layout, kinds);
    Check(model, *live, "the entrance");

    // The level-1 lesson takes its three tiles first.
    std::vector<int> lesson;
    for (const ItemTile* t : live->listItemTileTutorials) lesson.push_back(NameOf(t));

    static constexpr Action kBoosters[] = {Action::SHUFFLE, Action::HINT, Action::UNDO};
    int boosters = 0, revives = 0;
    std::map<Action, int> played;
    for (int step = 0; step < c.actions; ++step) {
        if (model.Result() == BoardResult::WIN) break;
        Action action = Action::TAP;
        if (model.Result() == BoardResult::LOSE) {
            if (revives++ > 0) break;  // one revive an attempt
            action = Action::REVIVE;
        } else if (lesson.empty() && step % 5 == 4) {
            action = kBoosters[size_t(boosters++) % std::size(kBoosters)];
        }
        std::string what;
        ++played[action];
        switch (action) {
            case Action::TAP: {
                const int t = !lesson.empty() ? lesson.front() : ChooseTap(model, c.playToLose && revives == 0, step);
                if (!lesson.empty()) lesson.erase(lesson.begin());
                ASSERT_GE(t, 0);
                ASSERT_TRUE(model.SetTouchItemTile(t)) << "tile " << t << " is not free in the model";
                byName.at(t)->TakeOnTap();
                what = "a tap on " + std::to_string(t);
                break;
            }
            case Action::UNDO:
                model.SetUndo();
                live->UndoLastTake();
                what = "Undo";
                break;
            case Action::HINT:
                model.SetSuggest();
                live->UseHint();
                what = "the hint";
                break;
            case Action::SHUFFLE: {
                // Both draw the same numbers: the model from a copy of the game's generator.
                const std::mt19937_64 saved = engine::random::Generator();
                model.SetShuffle(Draw);
                engine::random::Generator() = saved;
                live->ShuffleBoard();
                what = "Shuffle";
                break;
            }
            case Action::REVIVE: {
                const std::mt19937_64 saved = engine::random::Generator();
                model.Revive(Draw);
                engine::random::Generator() = saved;
                live->ReviveAfterLoss();
                StepSeconds(0.3f);
                test_support::ScreenNow()->Flow().SetRevive_Success();
                // The lose popup leaves as its panel's hide ends after a revive: play resumes.
                if (auto* lose = PopupHost::Current()->Get<LosePopup2>()) lose->GetNode()->SetActive(false);
                what = "a revive";
                break;
            }
        }
        Settle();
        Check(model, *live, what + " (action " + std::to_string(step) + ")");
        if (HasFatalFailure()) return;
    }
    if (c.level != 1) {
        for (Action a : {Action::TAP, Action::UNDO, Action::HINT, Action::SHUFFLE}) EXPECT_GE(played[a], 1) << "action " << int(a);
    }
    if (c.playToLose) {
        EXPECT_GE(revives, 1) << "the series never lost the level";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, RulesModelLive,
                         // One level or more of every hundred, small boards to the largest; every other
                         // one played into a loss and a revive.
                         ::testing::Values(Case{1, 40, false}, Case{12, 80, false}, Case{99, 45, true}, Case{150, 45, false},
                                           Case{250, 45, true}, Case{300, 45, true}, Case{350, 45, false},
                                           Case{450, 45, true}, Case{550, 45, false}, Case{600, 45, false},
                                           Case{650, 45, true}, Case{750, 45, false}, Case{850, 45, true},
                                           Case{930, 45, true}, Case{950, 45, false}, Case{1000, 45, false}),
                         [](const ::testing::TestParamInfo<Case>& param) { return "Level" + std::to_string(param.param.level); });

// ---------------------------------------------------------------- bot games

// Whole games of the level bot (tools/level_bot, no boosters) on a copy of the deal, replayed tap
// by tap on the live board as fast as its tray lets a player go. In every frame of play the board
// counts a tile covered exactly when the model does, and no touch area is on over a tile the
// model calls covered, so no tap can take one; once a take has played
// out (its uncovers' 0.1 s included) the touchable tiles are the model's free tiles and the
// shadowed ones its covered tiles. Every few takes one that builds no triple is undone while it
// flies and tapped again once it is back: a tile comes back over others while the game goes on.
struct BotGame {
    int level;
    uint64_t seed;
};

class BotGamesLive : public LiveBoardTest, public ::testing::WithParamInterface<BotGame> {
protected:
    // A frame of play: the board counts a tile covered exactly when the model does, and a tap
    // reaches only tiles the model has free.
    void StepChecked(const rules::BoardRules& model, int frames, const std::string& during) {
        for (int i = 0; i < frames; ++i) {
            Step();
            std::vector<ItemTile*> tiles;
            live->FloorTiles(tiles);
            for (const ItemTile* t : tiles) {
                ASSERT_EQ(t->IsUnderAnother(), model.IsCovered(NameOf(t)))
                    << "tile " << NameOf(t) << " in frame " << i + 1 << " of " << during;
                ASSERT_FALSE(t->IsTouchable() && !model.IsFree(NameOf(t)))
                    << "tile " << NameOf(t) << " can be tapped in frame " << i + 1 << " of " << during
                    << ", which the model has covered";
            }
        }
    }
    // Whether a tile is on its way to the tray or back to its floor.
    bool TileInFlight() const {
        std::vector<ItemTile*> tiles;
        live->FloorTiles(tiles);
        for (const ItemTile* t : tiles)
            if (t->itemTileState != ITEMTILE_STATE::FLOOR) return true;
        return live->IsTileFlyingToTray();
    }
    // Plays frames until no tile is in flight and the uncovers are over.
    void PlayOut(const rules::BoardRules& model, const std::string& during) {
        for (int frames = 0; frames < 120 && (frames < kUncoverFrames || TileInFlight()); ++frames) {
            StepChecked(model, 1, during);
            if (HasFatalFailure()) return;
        }
    }
    // At rest: touchable exactly when free, shadowed exactly when covered.
    void ExpectFreeTouchableCoveredShadowed(const rules::BoardRules& model, const std::string& after) {
        std::vector<ItemTile*> tiles;
        live->FloorTiles(tiles);
        std::vector<int> touchable, shadowed, free, covered;
        for (const ItemTile* t : tiles) {
            if (t->IsTouchable()) touchable.push_back(NameOf(t));
            if (t->shadow->IsEnabled()) shadowed.push_back(NameOf(t));
            if (model.IsFree(NameOf(t))) free.push_back(NameOf(t));
            if (model.IsCovered(NameOf(t))) covered.push_back(NameOf(t));
        }
        ASSERT_EQ(touchable, free) << "after " << after;
        ASSERT_EQ(shadowed, covered) << "after " << after;
    }
    void Tap(rules::BoardRules& model, int t) {
        ASSERT_TRUE(model.SetTouchItemTile(t)) << "tile " << t << " is not free in the model";
        byName.at(t)->TakeOnTap();
    }

    // The uncover: seen from the next frame, 0.1 s later; a frame either way.
    static constexpr int kUncoverFrames = 1 + 6 + 1;
    static constexpr int kUndoEvery = 6;
    // Past the uncovers, short of the flight's 0.3 s.
    static constexpr int kUndoInFlightFrames = kUncoverFrames + 4;
};

TEST_P(BotGamesLive, TheTouchableTilesAreTheModelsFreeTilesAfterEveryStep) {
    const BotGame g = GetParam();
    // The same deal whichever tests ran before in this process.
    engine::random::Generator().seed(g.seed);
    OpenWithModel(g.level);
    if (HasFatalFailure()) return;
    // The bot's first won game of a few seeds, or its longest.
    level_bot::GameOutcome game;
    for (uint64_t seed = g.seed; seed < g.seed + 16 && game.result != BoardResult::WIN; ++seed) {
        rules::BoardRules botBoard(layout, kinds);
        level_bot::GameOutcome played = level_bot::PlayBoard(botBoard, {}, seed);
        if (played.result == BoardResult::WIN || played.takes.size() > game.takes.size()) game = std::move(played);
    }
    ASSERT_NE(game.result, BoardResult::PLAYING) << "the bot's game has an end";

    rules::BoardRules model(layout, kinds);
    ExpectFreeTouchableCoveredShadowed(model, "the entrance");
    int undone = 0;
    size_t nextUndo = kUndoEvery;
    for (size_t i = 0; i < game.takes.size(); ++i) {
        const int t = game.takes[i];
        const std::string what = "take " + std::to_string(i) + " (tile " + std::to_string(t) + ")";
        const bool undo = i >= nextUndo && model.CountItemTileSlot_Have_ItemData(model.Kind(t)) == 0 &&
                          model.listItemSlots().size() + 1 < size_t(rules::SLOT_COUNT);
        Tap(model, t);
        if (HasFatalFailure()) return;
        if (undo) {
            // Every other Undo comes while the tile still flies, once the tiles under it are free
            // again; the others once it has landed.
            if (undone % 2 == 0)
                StepChecked(model, kUndoInFlightFrames, what + " on its way to the tray");
            else
                PlayOut(model, what);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(model.SetUndo());
            live->UndoLastTake();
            ++undone;
            nextUndo = i + kUndoEvery;
            PlayOut(model, "Undo of " + what);
            if (HasFatalFailure()) return;
            ExpectFreeTouchableCoveredShadowed(model, "Undo of " + what);
            if (HasFatalFailure()) return;
            Tap(model, t);
            if (HasFatalFailure()) return;
        }
        PlayOut(model, what);
        if (HasFatalFailure()) return;
        ExpectFreeTouchableCoveredShadowed(model, what);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(model.Result(), game.result);
    EXPECT_GE(undone, 2) << "of " << game.takes.size() << " takes";
    Settle();
    Check(model, *live, "the bot's last take");
}

INSTANTIATE_TEST_SUITE_P(Levels, BotGamesLive,
                         // One level of every hundred that the bot wins without boosters
                         // (docs/level_bot.csv), so that the games are played to the empty board,
                         // and level 1000, the largest board.
                         ::testing::Values(BotGame{93, 1}, BotGame{179, 2}, BotGame{294, 3}, BotGame{309, 4}, BotGame{437, 5},
                                           BotGame{518, 6}, BotGame{641, 7}, BotGame{731, 8}, BotGame{849, 9},
                                           BotGame{986, 10}, BotGame{1000, 11}),
                         [](const ::testing::TestParamInfo<BotGame>& param) { return "Level" + std::to_string(param.param.level); });

}  // namespace

#pragma once
// Solving the daily puzzle through the automation interface: the day's deal made by the rules (the
// deal the game must have dealt), the solver's order of takes for it, and a tap for each take.
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "engine/civil_date.h"
#include "game_process.h"
#include "rules/board_solver.h"
#include "rules/daily_board.h"
#include "rules/level_asset.h"

namespace e2e::daily_play {

// Plays the day's board out from the start of play to the win.
inline void SolveDay(GameProcess& game, const std::string& date) {
    const rules::DailyBoard board = rules::DailyBoardFor(*engine::ParseCivilDate(date));
    LevelLoadResult loaded = LoadLevelAssetFromFile(LevelFilePath(TILETRIO_ASSET_DIR, board.level));
    ASSERT_TRUE(loaded.asset) << loaded.error;
    const rules::FairDealResult deal = rules::DealDaily(board, *loaded.asset);
    ASSERT_TRUE(deal.winFound);
    const rules::BoardLayout layout = rules::MakeBoardLayout(*loaded.asset, false);
    const rules::SolverResult win =
        rules::SolveBoard(layout, rules::KindsOfDeal(deal.kindIndex, loaded.asset->listItemDataOnMaps));
    ASSERT_TRUE(win.won);
    game.Send("until gameState == \"PLAYING\" 10");
    for (int tile : win.moves) {
        game.Send(fmt::format("tap {}", tile));
        game.Send("wait 0.45");
    }
    game.Send("until gameState == \"WIN\" 5");
    ASSERT_EQ(game.State()["gameState"], "WIN") << "level " << board.level << " of " << date;
}

}  // namespace e2e::daily_play

#pragma once
// Builds the board object of one level the way the level asset lays it out: the board root
// (scale and position from the asset) with its GameLevelManager, the floor grids, one parent
// per floor at its offset, the tile template (pictures in an objGroup, a touch area, a cover-tap
// area and a cover checker), and the tray (row, background, slot parent, slot template).
//
//   engine::Node* levelGame = CreateLevelBoard(scene, asset);
//   GameLevelManager* board = levelGame->GetComponent<GameLevelManager>();
//   board->SetHost(host, playState);                            // before the next frame
//   board->InitSlotPosition(trayAnchor);
//
//   LevelBoardResult r = LoadLevelBoard(scene, level);          // reads the level file first
//   if (!r.IsValid()) { /* r.error was logged; go on to a playable level */ }
#include <string>
#include <string_view>

#include "rules/level_asset.h"

namespace engine {
class Node;
class Scene;
}
class GameLevelManager;

struct LevelBoardResult {
    engine::Node* levelGame = nullptr;  // the board object
    GameLevelManager* board = nullptr;
    std::string error;  // why no board was made; empty when board is set
    bool IsValid() const { return board != nullptr; }
};

// The board object of an already read level as a new root of the scene, named rootName; the
// caller keeps its GameLevelManager and hands it its host. The board's start step runs on the
// next frame.
engine::Node* CreateLevelBoard(engine::Scene& scene, const LevelAsset& asset, std::string_view rootName = "LevelGame");

// Reads "NewLevel/Level" + level from the asset folder and builds its board. A missing or unreadable
// level, or one whose place count is not a multiple of 3 (it could never be cleared), makes no board:
// the error is logged and returned.
[[nodiscard]] LevelBoardResult LoadLevelBoard(engine::Scene& scene, int level);

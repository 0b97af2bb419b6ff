#include "board/level_board.h"

#include <fmt/format.h>

#include <algorithm>

#include "board/game_level_manager.h"
#include "board/item_tile.h"
#include "board/item_tile_check_collision.h"
#include "board/item_tile_cover_tap.h"
#include "board/item_tile_slot.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"

using engine::Node;
using engine::Vec2;

namespace {

constexpr float kTile = ItemTile::TILE_SIZE;

// Tray picture: 1020 x 190 px with a place pitch of 140 px, shown so one pitch is one tile.
constexpr float kTrayPxToUnits = kTile / 140.0f;

Node* BuildTileTemplate(Node* parent) {
    Node* tileNode = parent->AddChild("ItemTile");
    tileNode->SetActive(false);
    tileNode->AddComponent<engine::TouchArea>(Vec2{kTile, kTile});
    auto* tile = tileNode->AddComponent<ItemTile>();

    Node* group = tileNode->AddChild("objGroup");
    tile->objGroup = group;
    // The cast shadow: a blurred silhouette 1.4 tiles wide, a little below and right of the tile,
    // so each floor throws a soft band on the one beneath and the floors can be counted.
    Node* dropNode = group->AddChild("dropShadow");
    dropNode->SetLocalPosition({kTile * 0.02f, -kTile * 0.05f, 0});
    tile->dropShadow = dropNode->AddComponent<engine::SpriteRenderer>("UI/Tile/tile_drop_shadow");
    tile->dropShadow->SetSize({kTile * 1.4f, kTile * 1.4f});
    tile->dropShadow->SetSortingOrder(ItemTile::DROP_SHADOW_ORDER);
    Node* bgNode = group->AddChild("bg");
    tile->bg = bgNode->AddComponent<engine::SpriteRenderer>("UI/Tile/tile_bg");
    tile->bg->SetSize({kTile, kTile});
    // The icon sits on the tile's face, a little above the lip of the background picture.
    Node* iconNode = group->AddChild("icon");
    iconNode->SetLocalPosition({0, kTile * 8.0f / 200.0f, 0});
    tile->icon = iconNode->AddComponent<engine::SpriteRenderer>();
    tile->icon->SetSize({kTile * 0.8f, kTile * 0.8f});
    Node* shadowNode = group->AddChild("shadow");
    tile->shadow = shadowNode->AddComponent<engine::SpriteRenderer>("UI/Tile/tile_shadow");
    tile->shadow->SetSize({kTile, kTile});
    tile->shadow->SetEnabled(false);

    // Off while the tile's own area is on; a covered tile's visible part still answers a tap.
    Node* coverTapNode = tileNode->AddChild("coverTap");
    tile->coverTapArea = coverTapNode->AddComponent<engine::TouchArea>(Vec2{kTile, kTile});
    tile->coverTapArea->SetEnabled(false);
    coverTapNode->AddComponent<ItemTileCoverTap>()->itemTile = tile;

    // The cover checker: the tile counts on the board's cover from its landing on its floor.
    Node* checkNode = tileNode->AddChild("ItemTileCheckCollision");
    auto* checker = checkNode->AddComponent<ItemTileCheckCollision>();
    checker->itemTile = tile;
    tile->itemTileCheckCollision = checker;
    return tileNode;
}

}  // namespace

Node* CreateLevelBoard(engine::Scene& scene, const LevelAsset& asset, std::string_view rootName) {
    Node* root = scene.CreateRoot(std::string(rootName));
    root->SetLocalScale({asset.boardScale, asset.boardScale, 1});
    root->SetLocalPosition({asset.boardPosition.x, asset.boardPosition.y, 0});

    Node* tileMapGroup = root->AddChild("tileMapGroup");
    std::vector<Node*> floors;
    // Floor nodes are collected in the asset's order, and listTileMaps is filled in that order
    // below, so entry f of both lists means the same floor.
    for (size_t f = 0; f < asset.floors.size(); ++f) {
        Node* floor = root->AddChild("Floor" + std::to_string(f));
        floor->SetLocalPosition({asset.floors[f].offset.x, asset.floors[f].offset.y, 0});
        floors.push_back(floor);
    }

    // Both templates hang under the root, so they go when the board is destroyed.
    Node* templates = root->AddChild("Templates");
    templates->SetActive(false);
    Node* tileTemplate = BuildTileTemplate(templates);
    Node* slotTemplate = templates->AddChild("ItemTileSlot");
    slotTemplate->SetActive(false);
    slotTemplate->AddComponent<ItemTileSlot>();
    // Clones of an inactive template come out inactive; the board switches each one on.
    tileTemplate->SetActive(false);

    Node* row = root->AddChild("SlotRow");
    Node* slotBG = row->AddChild("slotBG");
    auto* trayPicture = slotBG->AddComponent<engine::SpriteRenderer>("UI/Game/tray_bg");
    // At 1.2 units a tile the picture comes out about 8.74 by 1.63 units, and places 0 to 6, from
    // -3.6 to 3.6, lie centred on it.
    trayPicture->SetSize({1020.0f * kTrayPxToUnits, 190.0f * kTrayPxToUnits});
    trayPicture->SetSortingLayer("Default");
    Node* slotParent = row->AddChild("slotParentTranform");

    auto* board = root->AddComponent<GameLevelManager>();
    board->configLevelGame = asset.configLevelGame;
    // A kind without item data is skipped, so this list can be shorter than the asset's.
    for (ITEM_TYPE kind : asset.listItemDataOnMaps)
        if (const ItemData* d = GameLevelManager::ItemDataOf(kind)) board->listItemDataOnMaps.push_back(d);
    board->itemTileTemplate = tileTemplate;
    board->tileMapGroup = tileMapGroup;
    for (const LevelFloor& f : asset.floors) board->listTileMaps.push_back(f.grid);
    board->listFloors = floors;
    board->slotBG = slotBG;
    // A board scale of 1.3 gives a tray scale of 1, and 0.8 gives 0.8: the tray follows a board
    // made smaller but not one made larger.
    board->trayScale = std::min(asset.boardScale, 1.0f);
    board->itemTileSlotTemplate = slotTemplate;
    board->slotParentTranform = slotParent;
    // Sets capacity alone: the list is still empty, and filling it up to this count moves no
    // element.
    const size_t places = size_t(asset.CountPlaces()) + 3;
    board->listItemTileDatas.reserve(places);
    return root;
}

LevelBoardResult LoadLevelBoard(engine::Scene& scene, int level) {
    LevelBoardResult out;
    const auto path = LevelFilePath(engine::Resources().AssetDir(), level);
    LevelLoadResult r = LoadLevelAssetFromFile(path);
    if (!r.IsValid()) {
        out.error = fmt::format("level {}: {}", level, r.error.empty() ? "cannot be read" : r.error);
        engine::log::Err("Board", "{}", out.error);
        return out;
    }
    const int places = r.asset->CountPlaces();
    if (!rules::PlacesClearInTriples(places)) {
        out.error = fmt::format("level {}: {} places, not a multiple of 3; the board could never be cleared", level, places);
        engine::log::Err("Board", "{}", out.error);
        return out;
    }
    out.levelGame = CreateLevelBoard(scene, *r.asset, "Level" + std::to_string(level));
    out.board = out.levelGame->GetComponent<GameLevelManager>();
    return out;
}

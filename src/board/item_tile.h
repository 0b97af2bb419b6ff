#pragma once
// One tile of the board: background, kind icon and shadow on one floor. It flies in, learns
// from its cover checker when higher tiles lie on it, turns a tap into a take, and plays its
// flight, clear, undo and shuffle animations.
#include <functional>

#include "rules/item_data.h"
#include "rules/item_tile_data.h"
#include "data/config_types.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "board/tile_events.h"

namespace engine {
class SpriteRenderer;
}
class ItemTileCheckCollision;

class ItemTile : public engine::ComponentBase<ItemTile>, public engine::PointerHandler {
public:
    // Side of one cell in board units.
    static constexpr float TILE_SIZE = 1.2f;

    // ---- template parts
    engine::SpriteRenderer* bg = nullptr;
    engine::SpriteRenderer* icon = nullptr;
    engine::SpriteRenderer* shadow = nullptr;
    // The soft shadow the tile casts on what lies beneath it: it travels with the tile's layer but
    // always draws under every tile of that layer, so it darkens only lower floors and the sky.
    engine::SpriteRenderer* dropShadow = nullptr;
    static constexpr int DROP_SHADOW_ORDER = -10000;
    // The three pictures; scale and rotation animations act on it, moves on the tile itself.
    engine::Node* objGroup = nullptr;
    ItemTileCheckCollision* itemTileCheckCollision = nullptr;
    // The board the tile lies on hears of its taps and landings, and decides; life is the board's
    // life token, so a tile whose board is gone reports to nobody.
    void SetBoard(TileEvents& events, engine::TargetRef life);
    // The board the tile reports to, or null when it has none or its board is gone.
    TileEvents* Board() const { return boardLife_.IsAlive() ? events_ : nullptr; }

    // ---- place data
    int32_t indexOnMap = 0;
    int32_t indexShowTile = 0;
    int32_t floorIndex = 0;
    CellPos posTile;
    const ItemData* itemData = nullptr;
    float pZ = 0;

    engine::TouchArea* touchCollider2D = nullptr;
    // On exactly while touchCollider2D is off: a tap on a covered tile nudges it (NudgeCovered).
    engine::TouchArea* coverTapArea = nullptr;
    ITEMTILE_STATE itemTileState = ITEMTILE_STATE::START;
    bool _isCheckTouchCount = false;
    bool isMouseDown = false;
    engine::SequenceHandle moveToSlot_Sequence;
    engine::SequenceHandle match_Sequence;
    engine::SequenceHandle moveUndo_Sequence;
    engine::SequenceHandle moveShuffle_Sequence;
    bool isTileTutorial = false;

    // ---- setup and entrance
    void InitTile(int32_t _indexShow, int32_t _indexOnMap, int32_t _floorIndex, CellPos _posTile,
                  const ItemData* _itemData);
    void ShowTile();
    void SetItemTileTut();
    // The tile's cell on its floor (1.2·x, 1.2·y, pZ).
    engine::Vec3 CellLocalPosition() const;

    // ---- touch, shadow, layers
    void SetTouch_Available(bool isTouchAvailable);
    void SetShadow_Available(bool isShadowAvailable);
    // 0.1 s later: touch on and shadow hidden, unless the tile was covered again meanwhile.
    engine::Routine SetTouch_Available_IEnumerator();
    void StartDelayedUncover();
    void SetLayer_Floor();
    void SetOrderLayer_Floor();
    void SetLayer_Move();
    void SetLayer_Hover();
    void SetOrderLayer_Move(int indexSlot);
    // A tap: reported to the board, which takes the tile into the tray when the rules allow.
    void TakeOnTap();
    // The tile's part of a take: off its floor (touch and shadow off, the flight's layer), on its
    // way to the tray; its board switches its cover checker off.
    void LeaveFloorForTray();
    // Whether its board counts a higher tile on it (the shadow and the touch follow it).
    bool IsUnderAnother() const;
    // The answer to a tap on a covered tile in play: a short sideways shake; nothing else changes.
    void NudgeCovered();
    static constexpr float NUDGE_SECONDS = 0.3f;
    bool IsTouchable() const;

    // ---- tray
    void SetMoveToSlot(int indexSlot);
    void SetItemTile_Match3(std::function<void()> itemTileSlot_Match3_CallBack);

    // ---- boosters
    void SetItemTile_Undo();
    void SetItemTile_Undo_Now();
    void SetItemTile_Undo_Finished();
    void SetItemTile_Shuffle(const ItemData* _itemData);
    void SetItemTile_Shuffle_ChangeItemData();
    void SetItemTileSuggest();

    // ---- engine
    void Awake() override;
    void Update(float dt) override;
    void OnCloned(const engine::CloneMap& map) override;
    void OnPointerDown(engine::Vec2 screenRef) override;
    void OnPointerUp(engine::Vec2 screenRef) override;
    void OnPointerClick(engine::Vec2 screenRef) override;
    void OnPointerEnter(engine::Vec2 screenRef) override;
    void OnPointerExit(engine::Vec2 screenRef) override;

private:
    void SetLayerAll(int layerIndex);
    void SetOrderAll(int order);
    void StartHover();
    void EndHover();
    bool PlayOn() const;
    void StopPositionAnimations();
    void ShowIcon();

    engine::TweenHandle moveStart_Tween;  // entrance flight
    engine::TweenHandle hover_Tween;
    engine::TweenHandle nudge_Tween;
    TileEvents* events_ = nullptr;
    engine::TargetRef boardLife_;
    // Set when the pointer's release reported this press's tap, so its click does not again.
    bool tapReported_ = false;
};

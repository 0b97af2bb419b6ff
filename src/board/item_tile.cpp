#include "board/item_tile.h"

#include <cmath>
#include <string>

#include "data/config.h"
#include "engine/log.h"
#include "engine/node_tweens.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/sorting_layers.h"
#include "engine/sprite_renderer.h"
#include "engine/tween_manager.h"

using engine::Ease;
using engine::Vec3;

namespace {

struct Layers {
    int hover = engine::SortingLayerIndex("Hover");
    int move = engine::SortingLayerIndex("Move");
    int tut = engine::SortingLayerIndex("Tut");
    int tutHover = engine::SortingLayerIndex("TutHover");
    int tutMove = engine::SortingLayerIndex("TutMove");
};
// Built on the first call rather than at program start, so the names are looked up once, when a
// tile first needs a layer.
const Layers& L() {
    static const Layers layers;
    return layers;
}

// Layer names count from 1 while floors count from 0: floor 0 uses "Floor1".
int FloorLayer(int floorIndex) {
    // Looked up once per floor; floors past the project's layers fall back (and say so once).
    static int cache[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // An index outside the cache is looked up on every call; floor 16 asks for "Floor17".
    if (floorIndex < 0 || floorIndex >= 16) return engine::SortingLayerIndex("Floor" + std::to_string(floorIndex + 1));
    int& c = cache[floorIndex];
    if (c < 0) c = engine::SortingLayerIndex("Floor" + std::to_string(floorIndex + 1));
    return c;
}

// The tilt of a tile picked up or cleared: a random angle in [10, 15] degrees.
float RandomTilt() { return engine::random::Range(10.0f, 15.0f); }

// Whether a tile just moved between the board and the tray (which keep the world size) has come
// out at another size than 1 under its new parent.
bool NeedsScaleBack(const engine::Node* node) {
    // The tolerance keeps tiny rounding left by a change of parent from starting a pointless scale
    // animation.
    const Vec3 s = node->LocalScale();
    return std::fabs(s.x - 1.0f) > 1e-4f || std::fabs(s.y - 1.0f) > 1e-4f;
}

}  // namespace

// ------------------------------------------------------------------ engine

void ItemTile::Awake() { touchCollider2D = GetNode()->GetComponent<engine::TouchArea>(); }

// A clone starts with the template's pointers. Each one is turned into the clone's own part here;
// otherwise the clone would move and recolour the template's pictures. A new part pointer needs
// its line here too.
void ItemTile::OnCloned(const engine::CloneMap& map) {
    bg = map.Remap(bg);
    icon = map.Remap(icon);
    shadow = map.Remap(shadow);
    dropShadow = map.Remap(dropShadow);
    objGroup = map.Remap(objGroup);
    itemTileCheckCollision = map.Remap(itemTileCheckCollision);
    touchCollider2D = map.Remap(touchCollider2D);
    coverTapArea = map.Remap(coverTapArea);
}

// Ends a hover when the last finger lifts, even if no pointer event reaches this tile. The flag
// remembers that a finger was down, so the check runs once per release and not on every idle
// frame.
void ItemTile::Update(float) {
    if (engine::GetInput().FingerCount() > 0) {
        _isCheckTouchCount = true;
    } else if (_isCheckTouchCount) {
        _isCheckTouchCount = false;
        if (bg && bg->SortingLayer() == L().hover) EndHover();
    }
}

// ------------------------------------------------------------------ setup and entrance

void ItemTile::InitTile(int32_t _indexShow, int32_t _indexOnMap, int32_t _floorIndex, CellPos _posTile,
                        const ItemData* _itemData) {
    indexShowTile = _indexShow;
    indexOnMap = _indexOnMap;
    floorIndex = _floorIndex;
    posTile = _posTile;
    itemData = _itemData;
    // Places read later (higher floors) sit nearer the viewer.
    pZ = 800.0f - float(indexOnMap);
    // The fields above must be set first: the icon reads the kind, the order and layer read the
    // cell and floor, and the entrance reads the cell, pZ and floor.
    ShowIcon();
    SetOrderLayer_Floor();
    SetLayer_Floor();
    ShowTile();
}

// The entrance and both ways of undoing end at this point, so a tile returns to exactly the place
// it left. Cell (2, -3) gives x = 2.4 and y = -3.6. The result is local to the floor parent.
Vec3 ItemTile::CellLocalPosition() const {
    return {TILE_SIZE * float(posTile.x), TILE_SIZE * float(posTile.y), pZ};
}

// Also called in the middle of a shuffle, to show the new kind. Without an icon or a kind it
// leaves the picture as it is.
void ItemTile::ShowIcon() {
    if (!icon || !itemData) return;
    const std::string path =
        "Sprite/" + std::string(EnumName(Config::currTheme)) + "/" + std::to_string(int(itemData->itemType));
    icon->SetTexture(path);
}

void ItemTile::ShowTile() {
    itemTileState = ITEMTILE_STATE::START_TO_FLOOR;
    const Vec3 p = CellLocalPosition();
    const TileEvents* b = Board();
    const START_MOVE_TYPE dir = b ? b->EntranceSide(floorIndex) : START_MOVE_TYPE::TOP;
    Vec3 start = p;
    switch (dir) {
        case START_MOVE_TYPE::TOP: start.y += 20; break;
        case START_MOVE_TYPE::BOTTOM: start.y -= 20; break;
        case START_MOVE_TYPE::LEFT: start.x -= 12; break;
        case START_MOVE_TYPE::RIGHT: start.x += 12; break;
    }
    engine::Node* node = GetNode();
    node->SetLocalPosition(start);
    moveStart_Tween = engine::DOLocalMove(node, p, 1.0f)
                          .SetEase(Ease::InBack)
                          .SetDelay(0.04f * float(floorIndex))
                          .OnComplete([this] {
                              itemTileState = ITEMTILE_STATE::FLOOR;
                              if (TileEvents* b = Board()) b->OnTileOnFloor(*this);
                          });
}

// The flag matters beyond this call: later changes to the floor, move or hover layer pick the
// tutorial layers because of it.
void ItemTile::SetItemTileTut() {
    isTileTutorial = true;
    SetLayerAll(L().tut);
}

// ------------------------------------------------------------------ touch, shadow, layers

void ItemTile::SetTouch_Available(bool isTouchAvailable) {
    if (touchCollider2D) touchCollider2D->SetEnabled(isTouchAvailable);
    if (coverTapArea) coverTapArea->SetEnabled(!isTouchAvailable);
}

void ItemTile::NudgeCovered() {
    if (!PlayOn() || itemTileState != ITEMTILE_STATE::FLOOR || !IsUnderAnother() || !objGroup) return;
    // The nudge moves only the pictures' group sideways; a second tap starts it again.
    nudge_Tween.Kill();
    const Vec3 p = objGroup->LocalPosition();
    // A shake cut short leaves the group off centre. Without this reset, quick taps would add up
    // and shift the pictures for good. The depth z is kept.
    objGroup->SetLocalPosition({0, 0, p.z});
    nudge_Tween = engine::DOPunchPosition(objGroup, Vec3{TILE_SIZE * 0.08f, 0, 0}, NUDGE_SECONDS, 8, 1);
}

void ItemTile::SetShadow_Available(bool isShadowAvailable) {
    if (shadow) shadow->SetEnabled(isShadowAvailable);
}

engine::Routine ItemTile::SetTouch_Available_IEnumerator() {
    co_await engine::WaitSeconds{0.1f};
    // A tile covered again within the 0.1 s (a tile put back by Undo) stays covered, and one the
    // hint took meanwhile keeps its touch area off on its way.
    if (IsUnderAnother() || itemTileState != ITEMTILE_STATE::FLOOR) co_return;
    SetTouch_Available(true);
    SetShadow_Available(false);
}

void ItemTile::StartDelayedUncover() {
    // Every uncovering end starts its own timer: a later end (a lower tile leaving) must not
    // push back an uncover that is already due.
    StartRoutine(SetTouch_Available_IEnumerator());
}

bool ItemTile::IsUnderAnother() const {
    const TileEvents* b = Board();
    return b && b->TileUnderAnother(*this);
}

bool ItemTile::IsTouchable() const { return touchCollider2D && touchCollider2D->IsEnabled(); }

void ItemTile::SetLayerAll(int layerIndex) {
    if (bg) bg->SetSortingLayerIndex(layerIndex);
    if (icon) icon->SetSortingLayerIndex(layerIndex);
    if (shadow) shadow->SetSortingLayerIndex(layerIndex);
    if (dropShadow) dropShadow->SetSortingLayerIndex(layerIndex);
}

// dropShadow is left out on purpose: it follows the layer but keeps its own low order, under the
// tiles of that layer.
void ItemTile::SetOrderAll(int order) {
    if (bg) bg->SetSortingOrder(order);
    if (icon) icon->SetSortingOrder(order);
    if (shadow) shadow->SetSortingOrder(order);
}

// Clearing isMouseDown also cancels a press. When the finger slides off a hovered tile,
// OnPointerExit ends the hover through here, and the later release no longer takes the tile.
void ItemTile::SetLayer_Floor() {
    SetLayerAll(isTileTutorial ? L().tut : FloorLayer(floorIndex));
    isMouseDown = false;
}

// Lower rows draw over higher ones, and within a row the right tile draws over the left. Cell (2,
// -3) gives 2 + 60 + 400 = 462, its right neighbour 463, the row below 482. Rows stay apart while
// a floor is at most 20 cells wide.
void ItemTile::SetOrderLayer_Floor() { SetOrderAll(posTile.x - 20 * posTile.y + 400); }

void ItemTile::SetLayer_Move() { SetLayerAll(isTileTutorial ? L().tutMove : L().move); }

void ItemTile::SetLayer_Hover() { SetLayerAll(isTileTutorial ? L().tutHover : L().hover); }

// Tiles bound for later slots draw over earlier ones: slot 3 gives order 30.
void ItemTile::SetOrderLayer_Move(int indexSlot) { SetOrderAll(10 * indexSlot); }

void ItemTile::SetBoard(TileEvents& events, engine::TargetRef life) {
    events_ = &events;
    boardLife_ = std::move(life);
}

bool ItemTile::PlayOn() const {
    const TileEvents* b = Board();
    return b && b->PlayOn();
}

void ItemTile::TakeOnTap() {
    if (TileEvents* b = Board()) b->OnTileTapped(*this);
}

void ItemTile::LeaveFloorForTray() {
    SetLayer_Move();
    SetTouch_Available(false);
    SetShadow_Available(false);
    itemTileState = ITEMTILE_STATE::MOVE_TO_SLOT;
}

// ------------------------------------------------------------------ pointer

void ItemTile::OnPointerDown(engine::Vec2) {
    isMouseDown = true;
    tapReported_ = false;
    engine::log::Info("Board", "OnPointerDown: {}", GetNode()->Name());
}

void ItemTile::OnPointerUp(engine::Vec2) {
    if (isMouseDown) {
        isMouseDown = false;
        tapReported_ = true;
        TakeOnTap();
    }
    engine::log::Info("Board", "OnPointerUp: {}", GetNode()->Name());
    if (!bg) return;
    if (bg->SortingLayer() == L().hover) EndHover();
    if (isTileTutorial && bg->SortingLayer() == L().tutHover) EndHover();
}

// A click follows the release on the same tile; it reports the tap only when the release did not
// (the press was cut short by a hover's end or a return to the floor).
void ItemTile::OnPointerClick(engine::Vec2) {
    if (tapReported_) {
        tapReported_ = false;
        return;
    }
    TakeOnTap();
}

void ItemTile::OnPointerEnter(engine::Vec2) {
    const TileEvents* b = Board();
    if (!b || !b->MayHover(*this)) return;
    if (engine::GetInput().FingerCount() < 1) return;
    StartHover();
}

void ItemTile::OnPointerExit(engine::Vec2) {
    if (!bg) return;
    if (bg->SortingLayer() == L().hover) EndHover();
    if (isTileTutorial && bg->SortingLayer() == L().tutHover) EndHover();
}

void ItemTile::StartHover() {
    SetLayer_Hover();
    // The running scale is stopped first, so that a quick enter and exit do not leave two
    // animations working on the same group.
    hover_Tween.Kill();
    if (objGroup) hover_Tween = engine::DOScale(objGroup, 1.1f, 0.1f).SetEase(Ease::Linear);
}

void ItemTile::EndHover() {
    SetLayer_Floor();
    hover_Tween.Kill();
    if (objGroup) hover_Tween = engine::DOScale(objGroup, 1.0f, 0.1f).SetEase(Ease::Linear);
}

// ------------------------------------------------------------------ tray

void ItemTile::StopPositionAnimations() {
    // The shuffle is not stopped here: its callback still has to show the new kind on a tile taken
    // while it turns.
    moveStart_Tween.Kill();
    moveToSlot_Sequence.Kill();
    moveUndo_Sequence.Kill();
    hover_Tween.Kill();
    // A covered tile the hint takes mid-nudge leaves with its pictures back in place.
    if (nudge_Tween.IsActive() && objGroup) {
        nudge_Tween.Kill();
        const Vec3 p = objGroup->LocalPosition();
        objGroup->SetLocalPosition({0, 0, p.z});
    }
}

void ItemTile::SetMoveToSlot(int indexSlot) {
    StopPositionAnimations();
    SetOrderLayer_Move(indexSlot);
    SetLayer_Move();
    engine::Node* node = GetNode();
    auto seq = engine::Tweens().CreateSequence(AsTarget());
    seq.Insert(0, engine::DOScale(objGroup, 1.1f, 0.1f).SetEase(Ease::OutQuad));
    seq.Insert(0, engine::DOLocalRotate(objGroup, RandomTilt(), 0.1f));
    seq.Insert(0, engine::DOLocalMove(node, Vec3{0, 0, 0}, 0.3f).SetEase(Ease::OutQuad));
    // A board drawn at another scale than the tray: the tile takes the tray's size on the way.
    if (NeedsScaleBack(node)) seq.Insert(0, engine::DOScale(node, 1.0f, 0.3f).SetEase(Ease::OutQuad));
    seq.Insert(0.1f, engine::DOScale(objGroup, 1.0f, 0.2f).SetEase(Ease::InQuad));
    seq.Insert(0.1f, engine::DOLocalRotate(objGroup, 0.0f, 0.2f).SetEase(Ease::InQuad));
    seq.InsertCallback(0.1f, [this] {
        if (TileEvents* b = Board()) b->OnTileSwung(*this);
    });
    seq.OnComplete([this] {
        itemTileState = ITEMTILE_STATE::SLOT;
        if (TileEvents* b = Board()) b->OnTileLanded(*this);
    });
    moveToSlot_Sequence = seq;
}

// The tile swells for 0.1 s, then shrinks to nothing by 0.3 s. It does not remove itself: what
// follows is up to the callback.
void ItemTile::SetItemTile_Match3(std::function<void()> itemTileSlot_Match3_CallBack) {
    auto seq = engine::Tweens().CreateSequence(AsTarget());
    seq.Insert(0, engine::DOScale(objGroup, 1.1f, 0.1f).SetEase(Ease::OutQuad));
    seq.Insert(0, engine::DOLocalRotate(objGroup, RandomTilt(), 0.1f));
    seq.Insert(0.1f, engine::DOScale(objGroup, 0.0f, 0.2f).SetEase(Ease::InQuad));
    seq.Insert(0.1f, engine::DOLocalRotate(objGroup, 0.0f, 0.2f).SetEase(Ease::InQuad));
    seq.OnComplete(std::move(itemTileSlot_Match3_CallBack));
    match_Sequence = seq;
}

// ------------------------------------------------------------------ boosters

void ItemTile::SetItemTile_Undo() {
    // Undo wins over a flight still running: the tile never lands, it goes straight back.
    StopPositionAnimations();
    // This is the order of slot 0, so tiles bound for later slots draw over the returning one.
    SetOrderAll(0);
    SetLayer_Move();
    auto seq = engine::Tweens().CreateSequence(AsTarget());
    seq.Insert(0, engine::DOScale(objGroup, 1.1f, 0.05f).SetEase(Ease::OutQuad));
    seq.Insert(0, engine::DOLocalRotate(objGroup, RandomTilt(), 0.05f));
    // The target is a place on the floor, so the tile must be back under its floor parent before
    // this call.
    seq.Insert(0, engine::DOLocalMove(GetNode(), CellLocalPosition(), 0.2f).SetEase(Ease::OutQuad));
    if (NeedsScaleBack(GetNode())) seq.Insert(0, engine::DOScale(GetNode(), 1.0f, 0.2f).SetEase(Ease::OutQuad));
    seq.Insert(0.05f, engine::DOScale(objGroup, 1.0f, 0.1f).SetEase(Ease::InQuad));
    seq.Insert(0.05f, engine::DOLocalRotate(objGroup, 0.0f, 0.1f).SetEase(Ease::InQuad));
    seq.OnComplete([this] {
        // Until this point the state from the tray remains, so the tile cannot be tapped on its
        // way back.
        itemTileState = ITEMTILE_STATE::FLOOR;
        SetItemTile_Undo_Finished();
    });
    moveUndo_Sequence = seq;
}

void ItemTile::SetItemTile_Undo_Now() {
    StopPositionAnimations();
    // A shuffle still running would go on scaling the group after the reset below.
    moveShuffle_Sequence.Kill();
    // A tile caught mid-flight comes back upright and at its normal size.
    if (objGroup) {
        // Kills come before resets, or the next animation step would overwrite the upright pose.
        engine::DOKill(objGroup);
        objGroup->SetLocalScale({1, 1, 1});
        objGroup->SetLocalRotation(0);
    }
    GetNode()->SetLocalPosition(CellLocalPosition());
    GetNode()->SetLocalScale({1, 1, 1});
    itemTileState = ITEMTILE_STATE::FLOOR;
    SetItemTile_Undo_Finished();
}

void ItemTile::SetItemTile_Undo_Finished() {
    SetTouch_Available(true);
    SetOrderLayer_Floor();
    SetLayer_Floor();
    if (TileEvents* b = Board()) b->OnTileOnFloor(*this);
}

void ItemTile::SetItemTile_Shuffle(const ItemData* _itemData) {
    // The kind changes at once while the picture follows 0.1 s later. If another shuffle restarts
    // the turn, the icon still shows the latest kind, since it is read only when the callback
    // runs.
    itemData = _itemData;
    moveShuffle_Sequence.Kill();
    auto seq = engine::Tweens().CreateSequence(AsTarget());
    seq.Insert(0, engine::DOScale(objGroup, 0.0f, 0.1f).SetEase(Ease::OutQuad));
    seq.Insert(0, engine::DOLocalRotate(objGroup, RandomTilt(), 0.1f));
    // The icon is swapped at the moment the group has shrunk to zero, so the change is not seen.
    seq.InsertCallback(0.1f, [this] { SetItemTile_Shuffle_ChangeItemData(); });
    seq.Insert(0.1f, engine::DOScale(objGroup, 1.0f, 0.2f).SetEase(Ease::InQuad));
    seq.Insert(0.1f, engine::DOLocalRotate(objGroup, 0.0f, 0.2f).SetEase(Ease::InQuad));
    seq.OnComplete([this] {
        // A tile taken while its icon turned keeps the layer of its flight.
        if (itemTileState == ITEMTILE_STATE::FLOOR) SetLayer_Floor();
    });
    moveShuffle_Sequence = seq;
}

void ItemTile::SetItemTile_Shuffle_ChangeItemData() { ShowIcon(); }

void ItemTile::SetItemTileSuggest() {
    LeaveFloorForTray();
    if (TileEvents* b = Board()) b->OnTileLeftFloor(*this);
}

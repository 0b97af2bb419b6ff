// The game screen's tutorials: the level-1 overlay (the board leads it), the booster lessons of
// levels 2 to 4 with their overlay, raised button and pointing hand, and the screen's hand.
#include "board/game_level_manager.h"
#include "engine/log.h"
#include "engine/node_tweens.h"
#include "engine/resources.h"
#include "engine/ui_image.h"
#include "screen/game_play_manager.h"
#include "ui/fk_ui_button.h"

namespace {

// Sibling positions of the booster buttons under their parent when no lesson shows.
constexpr int kUndoSibling = 1;
constexpr int kSuggestSibling = 2;
constexpr int kShuffleSibling = 3;

engine::Node* NodeOf(const engine::WeakRef<FKUIButton>& b) { return b ? b->GetNode() : nullptr; }
}  // namespace

void GamePlayManager::ShowTut1() {
    if (engine::Node* o = tut1Obj.Get()) o->SetActive(true);
    if (GameLevelManager::instance) GameLevelManager::instance->ShowTut1_HandGuild();
}

void GamePlayManager::HideTut1() {
    if (engine::Node* o = tut1Obj.Get()) o->SetActive(false);
    Config::SetTut_1_Finished();
}

void GamePlayManager::ShowTut2() {
    Config::isShowTut2 = true;
    if (engine::Node* b = NodeOf(btnUndo)) b->SetAsLastSibling();
    if (engine::Node* o = tut2Obj.Get()) o->SetActive(true);
    ShowTut2_HandGuild();
}

void GamePlayManager::ShowTut3() {
    Config::isShowTut3 = true;
    if (engine::Node* b = NodeOf(btnSuggest)) b->SetAsLastSibling();
    if (engine::Node* o = tut3Obj.Get()) o->SetActive(true);
    ShowTut3_HandGuild();
}

void GamePlayManager::ShowTut4() {
    Config::isShowTut4 = true;
    if (engine::Node* b = NodeOf(btnShuffle)) b->SetAsLastSibling();
    if (engine::Node* o = tut4Obj.Get()) o->SetActive(true);
    ShowTut4_HandGuild();
}

void GamePlayManager::HideTut2() {
    if (engine::Node* h = handGuild.Get()) h->Destroy();
    handGuild.Reset();
    if (engine::Node* o = tut2Obj.Get()) o->SetActive(false);
    if (engine::Node* b = NodeOf(btnUndo)) b->SetSiblingIndex(kUndoSibling);
    Config::isShowTut2 = false;
    Config::SetTut_2_Finished();
}

void GamePlayManager::HideTut3() {
    HideTut_HandGuide();
    if (engine::Node* o = tut3Obj.Get()) o->SetActive(false);
    if (engine::Node* b = NodeOf(btnSuggest)) b->SetSiblingIndex(kSuggestSibling);
    Config::isShowTut3 = false;
    Config::SetTut_3_Finished();
}

void GamePlayManager::HideTut4() {
    HideTut_HandGuide();
    if (engine::Node* o = tut4Obj.Get()) o->SetActive(false);
    if (engine::Node* b = NodeOf(btnShuffle)) b->SetSiblingIndex(kShuffleSibling);
    Config::isShowTut4 = false;
    Config::SetTut_4_Finished();
}

void GamePlayManager::PlaceHand(const char* resource, engine::Node* target) {
    if (!target) return;
    engine::Node* hand = handGuild.Get();
    if (!hand) {
        engine::Node* parent = handParent ? handParent.Get() : GetNode();
        // Named after the field, so that a script finds the hand as it finds any screen part.
        hand = parent->AddChild("handGuild");
        auto* img = hand->AddComponent<engine::Image>(resource);
        img->SetNativeSize();
        img->raycastTarget = false;
        // The fingertip is the picture's centre, so the finger rests on the button's centre.
        hand->SetPivot({0.5f, 0.5f});
        engine::DOScale(hand, 0.88f, 0.45f).SetEase(engine::Ease::InOutQuad).SetLoops(-1, engine::LoopType::Yoyo);
        handGuild = hand;
    }
    const engine::Vec3 p = target->WorldPosition();
    hand->SetWorldPosition({p.x, p.y, 0});
}

void GamePlayManager::ShowTut2_HandGuild() { PlaceHand("HandGuide2", NodeOf(btnUndo)); }
void GamePlayManager::ShowTut3_HandGuild() { PlaceHand("HandGuide2", NodeOf(btnSuggest)); }
void GamePlayManager::ShowTut4_HandGuild() { PlaceHand("HandGuide2", NodeOf(btnShuffle)); }

void GamePlayManager::ShowTut_TouchSpin() {
    if (handGuild) return;
    PlaceHand("HandGuide", NodeOf(btnWatchVideo));
}

void GamePlayManager::HideTut_HandGuide() {
    if (engine::Node* h = handGuild.Get()) h->Destroy();
    handGuild.Reset();
    timeAutoSuggest_Shuffle = 0;
    isShowAutoSuggest_Shuffle = false;
}

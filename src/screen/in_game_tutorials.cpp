// The game screen's tutorials: the level-1 overlay (the board leads it), the booster lessons of
// levels 2 to 4 with their overlay, raised button and pointing hand, and the screen's hand.
#include "board/game_level_manager.h"
#include "engine/canvas.h"
#include "engine/log.h"
#include "engine/node_tweens.h"
#include "engine/resources.h"
#include "engine/ui_image.h"
#include "data/config.h"
#include "screen/booster_bar.h"
#include "screen/in_game_tutorials.h"
#include "screen/top_bar.h"
#include "ui/fk_ui_button.h"

namespace {

// Sibling positions of the booster buttons under their parent when no lesson shows.
constexpr int kUndoSibling = 1;
constexpr int kSuggestSibling = 2;
constexpr int kShuffleSibling = 3;

engine::Node* NodeOf(const engine::WeakRef<FKUIButton>& b) { return b ? b->GetNode() : nullptr; }

}  // namespace

// The buttons a lesson raises and points at belong to the booster bar and the top bar.
BoosterBar* InGameTutorials::Bar() const { return GetNode()->GetComponent<BoosterBar>(); }

void InGameTutorials::Listen(BoosterBar& bar, TopBar& top) {
    const engine::TargetRef me = AsTarget();
    bar.boosterUsed.Connect(me, [this](ITEMHELP_TYPE type) { OnBoosterUsed(type); });
    bar.touched.Connect(me, [this] { HideTut_HandGuide(); });
    bar.idleHint.Connect(me, [this](ITEMHELP_TYPE type) {
        if (type == ITEMHELP_TYPE::SUGGEST) ShowTut3_HandGuild();
        else ShowTut4_HandGuild();
    });
    top.tapped.Connect(me, [this] { HideTut_HandGuide(); });
}

void InGameTutorials::OnBoosterUsed(ITEMHELP_TYPE type) {
    const int level = Level();
    const bool lesson2 = play && play->isShowTut2, lesson3 = play && play->isShowTut3, lesson4 = play && play->isShowTut4;
    if (type == ITEMHELP_TYPE::UNDO && Config::CheckTutorial_2(level) && lesson2) HideTut2();
    if (type == ITEMHELP_TYPE::SUGGEST && Config::CheckTutorial_3(level) && lesson3) HideTut3();
    if (type == ITEMHELP_TYPE::SHUFFLE && Config::CheckTutorial_4(level) && lesson4) HideTut4();
}

void InGameTutorials::PlaceLessonBubbles() {
    if (!bubbleRow) return;
    for (const auto& veil : {tut1Obj, tut2Obj, tut3Obj, tut4Obj}) {
        engine::Node* message = veil ? veil->Find("message") : nullptr;
        engine::Node* parent = message ? message->Parent() : nullptr;
        engine::Canvas* canvas = message ? engine::Canvas::RootOf(message) : nullptr;
        if (!parent || !canvas) continue;
        const float row = bubbleRow(message->Size().y);
        const engine::Vec2 world = canvas->GetNode()->LocalToWorld(canvas->ReferenceToCanvas({0, row}));
        const engine::Vec3 at = message->LocalPosition();
        message->SetLocalPosition({at.x, parent->WorldToLocal(world).y, at.z});
    }
}

void InGameTutorials::ShowTut1() {
    PlaceLessonBubbles();
    if (engine::Node* o = tut1Obj.Get()) o->SetActive(true);
    if (GameLevelManager* b = board.Get()) b->ShowTut1_HandGuild();
}

void InGameTutorials::HideTut1() {
    if (engine::Node* o = tut1Obj.Get()) o->SetActive(false);
    Config::SetTut_1_Finished();
}

void InGameTutorials::GrantLessonBooster(ITEMHELP_TYPE type) {
    // A lesson waits for its booster to be used and lets nothing else happen meanwhile; with
    // none left (spent on earlier levels) it would wait forever. It gives the one it teaches.
    if (Config::GetCount_ItemHelp(type) > 0) return;
    engine::log::Info("GamePlayManager", "the {} lesson gives one {}: none is left to use", EnumName(type), EnumName(type));
    Config::SetCount_ItemHelp(type, 1);
    if (BoosterBar* bar = Bar()) bar->SetUpdate_CountItem();
}

void InGameTutorials::ShowTut2() {
    GrantLessonBooster(ITEMHELP_TYPE::UNDO);
    if (play) play->isShowTut2 = true;
    if (engine::Node* b = NodeOf(Bar()->btnUndo)) b->SetAsLastSibling();
    PlaceLessonBubbles();
    if (engine::Node* o = tut2Obj.Get()) o->SetActive(true);
    ShowTut2_HandGuild();
}

void InGameTutorials::ShowTut3() {
    GrantLessonBooster(ITEMHELP_TYPE::SUGGEST);
    if (play) play->isShowTut3 = true;
    if (engine::Node* b = NodeOf(Bar()->btnSuggest)) b->SetAsLastSibling();
    PlaceLessonBubbles();
    if (engine::Node* o = tut3Obj.Get()) o->SetActive(true);
    ShowTut3_HandGuild();
}

void InGameTutorials::ShowTut4() {
    GrantLessonBooster(ITEMHELP_TYPE::SHUFFLE);
    if (play) play->isShowTut4 = true;
    if (engine::Node* b = NodeOf(Bar()->btnShuffle)) b->SetAsLastSibling();
    PlaceLessonBubbles();
    if (engine::Node* o = tut4Obj.Get()) o->SetActive(true);
    ShowTut4_HandGuild();
}

void InGameTutorials::HideTut2() {
    if (engine::Node* h = handGuild.Get()) h->Destroy();
    handGuild.Reset();
    if (engine::Node* o = tut2Obj.Get()) o->SetActive(false);
    if (engine::Node* b = NodeOf(Bar()->btnUndo)) b->SetSiblingIndex(kUndoSibling);
    if (play) play->isShowTut2 = false;
    Config::SetTut_2_Finished();
}

void InGameTutorials::HideTut3() {
    HideTut_HandGuide();
    if (engine::Node* o = tut3Obj.Get()) o->SetActive(false);
    if (engine::Node* b = NodeOf(Bar()->btnSuggest)) b->SetSiblingIndex(kSuggestSibling);
    if (play) play->isShowTut3 = false;
    Config::SetTut_3_Finished();
}

void InGameTutorials::HideTut4() {
    HideTut_HandGuide();
    if (engine::Node* o = tut4Obj.Get()) o->SetActive(false);
    if (engine::Node* b = NodeOf(Bar()->btnShuffle)) b->SetSiblingIndex(kShuffleSibling);
    if (play) play->isShowTut4 = false;
    Config::SetTut_4_Finished();
}

void InGameTutorials::PlaceHand(const char* resource, engine::Node* target) {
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

void InGameTutorials::ShowTut2_HandGuild() { PlaceHand("HandGuide2", NodeOf(Bar()->btnUndo)); }
void InGameTutorials::ShowTut3_HandGuild() { PlaceHand("HandGuide2", NodeOf(Bar()->btnSuggest)); }
void InGameTutorials::ShowTut4_HandGuild() { PlaceHand("HandGuide2", NodeOf(Bar()->btnShuffle)); }

void InGameTutorials::ShowTut_TouchSpin() {
    if (handGuild) return;
    PlaceHand("HandGuide", NodeOf(GetNode()->GetComponent<TopBar>()->btnWatchVideo));
}

void InGameTutorials::HideTut_HandGuide() {
    if (engine::Node* h = handGuild.Get()) h->Destroy();
    handGuild.Reset();
    if (BoosterBar* bar = Bar()) bar->ResetIdleHint();
}

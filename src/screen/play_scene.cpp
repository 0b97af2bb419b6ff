#include "screen/play_scene.h"

#include <string>

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "screen/button_item_lock_manager.h"
#include "screen/game_play_manager.h"
#include "screen/star_group.h"
#include "ui/notification_popup.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "ui/ui_animation.h"
#include "ui/screen_fitting.h"

namespace play_scene {
namespace {

using engine::Color;
using engine::Node;
using engine::Vec2;
using engine::Vec3;

constexpr const char* kFontBold = "Font/Comfortaa-Bold";
// Canvas units: reference pixels, origin at the centre, y up. Screen rows from the top convert
// with y = 960 - row.
constexpr float RowY(float rowFromTop) { return 960.0f - rowFromTop; }

Node* AddImage(Node* parent, const std::string& name, const char* picture, Vec2 pos, Vec2 size = {},
               bool catchesTouches = false) {
    Node* n = parent->AddChild(name);
    auto* img = n->AddComponent<engine::Image>(picture);
    if (size.x > 0) n->SetSize(size);
    else img->SetNativeSize();
    img->raycastTarget = catchesTouches;
    n->SetLocalPosition({pos.x, pos.y, 0});
    return n;
}

engine::TextLabel* AddText(Node* parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size,
                           int fontSize, Color color = Color::White()) {
    Node* n = parent->AddChild(name);
    n->SetSize(size);
    n->SetLocalPosition({pos.x, pos.y, 0});
    auto* t = n->AddComponent<engine::TextLabel>(text);
    t->SetFont(kFontBold);
    t->SetFontSize(fontSize);
    t->color = color;
    return t;
}

// A nested canvas drawn on its own sorting layer, covering the whole screen.
Node* AddLayer(Node* parent, const std::string& name, const char* layer, int order = 0) {
    Node* n = parent->AddChild(name);
    n->SetSize({1080, 1920});
    auto* c = n->AddComponent<engine::Canvas>();
    c->overrideSorting = true;
    c->SetSortingLayer(layer);
    c->SetSortingOrder(order);
    return n;
}

// The screen's animations: a soft pop in, a quick shrink out, a springy press.
UIAnimationData PopIn() {
    UIAnimation a;
    a.kind = UIAnimationKind::Show;
    a.scale = {true, 0, 0.35f, engine::Ease::OutBack, {0.4f, 0.4f}};
    a.fade = {true, 0, 0.2f, engine::Ease::OutQuad, {}, 0.0f};
    return UIAnimationData::FromDescription(a, "play/pop_in");
}
UIAnimationData PopOut() {
    UIAnimation a;
    a.kind = UIAnimationKind::Hide;
    a.scale = {true, 0, 0.2f, engine::Ease::InBack, {0.4f, 0.4f}};
    a.fade = {true, 0, 0.2f, engine::Ease::InQuad, {}, 0.0f};
    return UIAnimationData::FromDescription(a, "play/pop_out");
}
UIAnimationData SlideUp() {
    UIAnimation a;
    a.kind = UIAnimationKind::Show;
    a.move = {true, 0, 0.35f, engine::Ease::OutQuart, {}, 0, UIMoveDirection::Bottom};
    return UIAnimationData::FromDescription(a, "play/slide_up");
}
UIAnimationData Press() {
    UIAnimation a;
    a.kind = UIAnimationKind::Punch;
    a.scale = {true, 0, 0.2f, engine::Ease::OutQuad, {-0.12f, -0.12f}};
    a.scale.vibrato = 6;
    return UIAnimationData::FromDescription(a, "play/press");
}

FKUIView* AddView(Node* n, UIAnimationData show = PopIn()) {
    auto* v = n->AddComponent<FKUIView>();
    v->SetShowAnimation(std::move(show));
    v->SetHideAnimation(PopOut());
    return v;
}

FKUIButton* MakeButton(Node* n) {
    auto* b = n->AddComponent<FKUIButton>();
    b->OnPointerClick_FKUIButtonBehavior.uiAnimationData = Press();
    b->UseOnPointerClick = true;
    AddView(n);
    return b;
}

// A full-screen dark veil for a lesson. A booster lesson's veil swallows taps on the controls
// below it (the board itself ignores tiles while the lesson shows); the level-1 veil lets taps
// through to the lesson tiles above it.
Node* AddOverlay(Node* parent, const std::string& name, const std::string& message, bool blocksTouches) {
    Node* n = parent->AddChild(name);
    n->SetSize({1080 * 3, 1920 * 3});
    auto* img = n->AddComponent<engine::Image>("UI/Common/white_pixel");
    img->color = Color{0.06f, 0.04f, 0.16f, 0.66f};
    img->raycastTarget = blocksTouches;
    if (blocksTouches) n->AddComponent<engine::TouchArea>();
    if (!message.empty()) {
        Node* bubble = AddImage(n, "message", "UI/Common/toast_bg", {0, RowY(1330)}, {860, 130});
        auto* t = AddText(bubble, "text", message, {0, 0}, {820, 120}, 40);
        t->SetWrap(true);
    }
    n->SetActive(false);
    return n;
}

struct Booster {
    const char* button;
    const char* picture;
    const char* count;
    const char* add;
    const char* bg;
};

void BuildBooster(GamePlayManager& gpm, Node* group, const Booster& spec, float x,
                  engine::WeakRef<FKUIButton>& btn, engine::WeakRef<engine::TextLabel>& txtCount,
                  engine::WeakRef<Node>& txtAdd, engine::WeakRef<Node>& objBG, ButtonItemLockManager*& lockOut) {
    Node* n = AddImage(group, spec.button, spec.picture, {x, RowY(1790)}, {200, 200}, true);
    btn = MakeButton(n);
    Node* open = n->AddChild("openGroup");
    Node* badge = AddImage(open, spec.bg, "UI/Game/booster_badge", {70, 70}, {76, 76});
    objBG = badge;
    txtCount = AddText(badge, spec.count, "0", {0, 2}, {76, 76}, 38);
    txtAdd = AddImage(open, spec.add, "UI/Game/booster_add", {70, 70}, {76, 76});
    Node* lock = AddImage(n, "lock", "UI/Game/booster_locked", {0, 0}, {200, 200});
    auto* lm = n->AddComponent<ButtonItemLockManager>();
    lm->listObj_Opens.push_back(open);
    lm->listObj_Locks.push_back(lock);
    lockOut = lm;
    (void)gpm;
}

}  // namespace

void Build(engine::Scene& scene) {
    // ---- world: camera
    Node* camNode = scene.CreateRoot("Main Camera");
    auto* cam = camNode->AddComponent<engine::Camera>();
    cam->background = Color{0.36f, 0.45f, 0.85f, 1};
    camNode->AddComponent<CameraFitWidth>();

    // ---- the game screen controller (its Start loads the board)
    Node* gpmNode = scene.CreateRoot("GamePlayManager");
    auto* gpm = gpmNode->AddComponent<GamePlayManager>();

    // ---- canvas
    Node* canvasNode = scene.CreateRoot("Canvas");
    auto* canvas = canvasNode->AddComponent<engine::Canvas>();
    canvas->SetSortingLayer("Default");
    canvas->SetSortingOrder(-100);
    canvasNode->AddComponent<FKCanvasScaler>();

    // The background is drawn a third larger than the designed screen, so that phones taller
    // than 9:16 (the canvas gains height there) see no edge; wider screens scale it further.
    Node* bg = AddImage(canvasNode, "Background", "UI/Background/bg_main", {0, 0}, {1440, 2560});
    bg->AddComponent<BackgroundFitAll>();

    // Top bar: pause, level text over the star bar, spin button.
    // The top bar hangs from the top edge and the footer, booster bar and tray stand on the
    // bottom edge, so a taller screen opens its extra room around the board.
    Node* top = AddImage(canvasNode, "TopBar", "UI/Game/top_bar", {0, RowY(115) - 960}, {1080, 230});
    top->SetAnchor({0.5f, 1.f});
    Node* pause = AddImage(top, "btnPause", "UI/Game/btn_pause", {-440, 5}, {130, 130}, true);
    gpm->btnPause = MakeButton(pause);
    Node* spin = AddImage(top, "btnWatchVideo", "UI/Game/btn_spin", {440, 5}, {150, 150}, true);
    gpm->btnWatchVideo = MakeButton(spin);
    engine::TextLabel* level = AddText(top, "txtLevel", "Level: 1", {0, 50}, {560, 70}, 54);
    AddView(level->GetNode());
    gpm->txtLevel = level;

    Node* starNode = top->AddChild("starGroup");
    starNode->SetLocalPosition({0, -38, 0});
    starNode->SetSize({653, 84});
    AddView(starNode);
    auto* stars = starNode->AddComponent<StarGroup>();
    AddImage(starNode, "bg", "UI/Game/star_bar_bg", {0, 0}, {653, 84});
    Node* fill = AddImage(starNode, "imgProgress", "UI/Game/star_bar_fill", {0, 0}, {573, 40});
    auto* fillImg = fill->GetComponent<engine::Image>();
    fillImg->fillMethod = engine::Image::FillMethod::Horizontal;
    stars->imgProgress = fillImg;
    for (int i = 0; i < 3; ++i) {
        Node* s = AddImage(starNode, "star" + std::to_string(i + 1), "UI/Game/star_on", {0, 0}, {96, 96});
        stars->listStars[size_t(i)] = s->GetComponent<engine::Image>();
    }
    gpm->starGroup = stars;

    // Tray anchor: the board puts its tray row here.
    Node* anchor = canvasNode->AddChild("slotBGTranform");
    anchor->SetAnchor({0.5f, 0.f});
    anchor->SetLocalPosition({0, RowY(1560) + 960, 0});
    gpm->slotBGTranform = anchor;

    Node* footer = AddImage(canvasNode, "bgFooter", "UI/Game/footer", {0, RowY(1755) + 960}, {1080, 330});
    footer->SetAnchor({0.5f, 0.f});
    AddView(footer, SlideUp());
    gpm->bgFooter = footer;

    // Level-1 lesson veil: over the floors and the booster bar, under the lesson tiles and the tray.
    Node* tut1Layer = AddLayer(canvasNode, "Tut1Group", "UI", 1);
    gpm->tut1Obj = AddOverlay(tut1Layer, "tut1Obj", "Tap three matching tiles to clear them!", false);

    // Booster bar, with the booster lessons' veils after the buttons: a lesson moves its button
    // to the end of this list so it draws above its veil.
    Node* boosters = AddLayer(canvasNode, "BoosterGroup", "UI", 0);
    boosters->SetAnchor({0.5f, 0.f});
    boosters->SetLocalPosition({0, 960, 0});
    AddImage(boosters, "boosterShelf", "UI/Common/white_rounded", {0, RowY(1800)}, {940, 10});
    boosters->Child(0)->GetComponent<engine::Image>()->color = Color{1, 1, 1, 0.0f};
    BuildBooster(*gpm, boosters, {"btnUndo", "UI/Game/booster_undo", "txtUndoCount", "txtUndoAdd", "objUndoBG"},
                 -300, gpm->btnUndo, gpm->txtUndoCount, gpm->txtUndoAdd, gpm->objUndoBG, gpm->lockUndo);
    BuildBooster(*gpm, boosters,
                 {"btnSuggest", "UI/Game/booster_suggest", "txtSuggestCount", "txtSuggestAdd", "objSuggestBG"}, 0,
                 gpm->btnSuggest, gpm->txtSuggestCount, gpm->txtSuggestAdd, gpm->objSuggestBG, gpm->lockSuggest);
    BuildBooster(*gpm, boosters,
                 {"btnShuffle", "UI/Game/booster_shuffle", "txtShuffleCount", "txtShuffleAdd", "objShuffleBG"},
                 300, gpm->btnShuffle, gpm->txtShuffleCount, gpm->txtShuffleAdd, gpm->objShuffleBG,
                 gpm->lockShuffle);
    gpm->tut2Obj = AddOverlay(boosters, "tut2Obj", "Oops? Tap Undo to take the last tile back!", true);
    gpm->tut3Obj = AddOverlay(boosters, "tut3Obj", "Stuck? Tap the Hint to find a match!", true);
    gpm->tut4Obj = AddOverlay(boosters, "tut4Obj", "Tap Shuffle to mix up the tiles!", true);

    // The screen's pointing hand lives above the lessons.
    gpm->handParent = AddLayer(canvasNode, "HandGroup", "TutMove", 50);

    // Toasts rise over everything but the blocker.
    Node* toastLayer = AddLayer(canvasNode, "ToastLayer", "Popup", 200);
    NotificationPopup::Create(toastLayer, {0, 200});

    // Full-screen blocker until play starts.
    Node* lockLayer = AddLayer(canvasNode, "LockLayer", "Top", 100);
    Node* lock = lockLayer->AddChild("lockGroup");
    lock->SetSize({1080 * 3, 1920 * 3});
    auto* lockImg = lock->AddComponent<engine::Image>("UI/Common/white_pixel");
    lockImg->color = Color{0, 0, 0, 0};
    lock->AddComponent<engine::TouchArea>();
    gpm->lockGroup = lock;
}

}  // namespace play_scene

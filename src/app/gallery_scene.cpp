#include "app/gallery_scene.h"

#include <string>

#include "engine/blocker.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/screen_fit.h"
#include "engine/sprite_renderer.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "ui/icon_notification.h"
#include "ui/notification_popup.h"
#include "ui/back_light_rotate_effect.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "ui/icon_button_effect.h"
#include "ui/mouse_custom.h"
#include "ui/screen_fitting.h"

namespace gallery_scene {
namespace {

using engine::Color;
using engine::Node;
using engine::Vec2;

constexpr const char* kFont = "Font/Comfortaa-Bold";

Node* AddImage(Node* parent, const std::string& name, const char* picture, Vec2 pos, Vec2 size = {}) {
    Node* n = parent->AddChild(name);
    n->SetLocalPosition({pos.x, pos.y, 0});
    auto* img = n->AddComponent<engine::Image>(picture);
    if (size.x > 0) n->SetSize(size);
    else img->SetNativeSize();
    img->raycastTarget = false;
    return n;
}

engine::TextLabel* AddText(Node* parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size,
                           int fontSize, Color color = Color::White()) {
    Node* n = parent->AddChild(name);
    n->SetLocalPosition({pos.x, pos.y, 0});
    n->SetSize(size);
    auto* t = n->AddComponent<engine::TextLabel>(text);
    t->SetFont(kFont);
    t->SetFontSize(fontSize);
    t->color = color;
    return t;
}

// A picture button with a label; the node is complete before its FKUIButton records its start
// values.
FKUIButton* AddButton(Node* parent, const std::string& name, const char* picture, Vec2 pos, const std::string& label) {
    Node* n = AddImage(parent, name, picture, pos);
    if (!label.empty()) AddText(n, "label", label, {0, 6}, {n->Size().x - 40, n->Size().y - 30}, 46);
    return n->AddComponent<FKUIButton>("Anim/button_press");
}

// Opens and closes the gallery's popup the way the game's popups do: the blocker is up while
// the panel animates, and closing finishes in the panel's hide-completed listener.
class GalleryPopup : public engine::ComponentBase<GalleryPopup> {
public:
    engine::WeakRef<Node> lockGroup;
    engine::WeakRef<FKUIView> popup;

    void Open() {
        GetNode()->SetActive(true);
        if (Node* lock = lockGroup.Get()) lock->SetActive(true);
        if (FKUIView* v = popup.Get()) v->ShowView();
        NotificationPopup::AddNotification("Popup opened");
    }
    void Close() {
        if (Node* lock = lockGroup.Get()) lock->SetActive(true);
        if (FKUIView* v = popup.Get()) v->HideView();
    }
    void ShowView_Finished() {
        if (Node* lock = lockGroup.Get()) lock->SetActive(false);
    }
    void HideView_Finished() {
        GetNode()->SetActive(false);
        NotificationPopup::AddNotification("Popup closed");
    }
    bool WantsUpdate() const override { return false; }
};

// Shows the effect panel once the gallery has started, so its show-completed event starts the
// attention effects.
class GalleryStarter : public engine::ComponentBase<GalleryStarter> {
public:
    engine::WeakRef<FKUIView> effectsView;
    void Start() override {
        if (FKUIView* v = effectsView.Get()) v->ShowView();
    }
    bool WantsUpdate() const override { return false; }
};

}  // namespace

void Build(engine::Scene& scene) {
    // World: camera and background.
    Node* cam = scene.CreateRoot("Main Camera");
    cam->AddComponent<engine::Camera>()->background = Color::Hex(0x2b1d5c);
    cam->AddComponent<CameraFitWidth>();

    Node* bg = scene.CreateRoot("bg");
    auto* bgSprite = bg->AddComponent<engine::SpriteRenderer>("UI/Background/bg_main");
    const float h = 2 * engine::screen_fit::kInitialCameraSize;
    bgSprite->SetSize({h * engine::screen_fit::kTargetAspect, h});
    bgSprite->SetSortingLayer("BG");
    bg->AddComponent<BackgroundFitAll>()->cameraBG = cam->GetComponent<engine::Camera>();

    // Interface.
    Node* canvasNode = scene.CreateRoot("Canvas");
    auto* canvas = canvasNode->AddComponent<engine::Canvas>();
    canvas->SetSortingLayer("UI");
    canvasNode->AddComponent<FKCanvasScaler>();

    AddImage(canvasNode, "ribbon", "UI/Popup/ribbon", {0, 800});
    AddText(canvasNode, "txtTitle", "Interface gallery", {0, 808}, {820, 120}, 62);

    // Row of buttons: normal (with a badge) and disabled.
    FKUIButton* btnNormal = AddButton(canvasNode, "btnNormal", "UI/Popup/btn_green", {-240, 560}, "Tap me");
    Node* badge = AddImage(btnNormal->GetNode(), "iconNotify", "UI/Common/badge_dot", {200, 60});
    badge->AddComponent<IconNotification>();
    btnNormal->OnPointerClickCallBack_Completed.AddListener([] { NotificationPopup::AddNotification("Button tapped!"); });

    FKUIButton* btnDisabled = AddButton(canvasNode, "btnDisabled", "UI/Popup/btn_green", {240, 560}, "Disabled");
    btnDisabled->SetInteractable(false);
    btnDisabled->OnPointerClickCallBack_Completed.AddListener([] { NotificationPopup::AddNotification("never shown"); });

    FKUIButton* btnPopup = AddButton(canvasNode, "btnPopup", "UI/Popup/btn_blue", {-240, 380}, "Popup");
    FKUIButton* btnToasts = AddButton(canvasNode, "btnToasts", "UI/Popup/btn_yellow", {240, 380}, "Toasts");
    btnToasts->OnPointerClickCallBack_Completed.AddListener([] {
        NotificationPopup::AddNotification("Not enough Coin!");
        NotificationPopup::AddNotification("Buy Success!");
    });

    // The attention effects on a panel that pops in: light rays turning behind a pulsing chest.
    Node* effectsNode = canvasNode->AddChild("effectsView");
    effectsNode->SetLocalPosition({0, 90, 0});
    effectsNode->SetSize({520, 520});
    Node* rays = AddImage(effectsNode, "objBackLight", "UI/Popup/light_rays", {0, 0}, {540, 540});
    Node* chest = AddImage(effectsNode, "iconEffect", "UI/Popup/chest_closed", {0, -10}, {280, 266});
    AddText(effectsNode, "txtEffects", "Effects", {0, -200}, {600, 70}, 40);
    auto* effectsView = effectsNode->AddComponent<FKUIView>("Anim/reward_pop_in", "Anim/reward_pop_out");
    auto* iconFx = effectsNode->AddComponent<IconButtonEffect>();
    iconFx->view = effectsView;
    iconFx->iconEffect = chest;
    auto* lightFx = effectsNode->AddComponent<BackLightRotateEffect>();
    lightFx->view = effectsView;
    lightFx->objBackLight = rays;

    // The popup: a modal dim layer, the panel, and the blocker in front while it animates.
    Node* popupRoot = canvasNode->AddChild("GalleryPopup");
    Node* dim = AddImage(popupRoot, "dim", "UI/Common/white_pixel", {0, 0}, {1080, 1920});
    dim->GetComponent<engine::Image>()->color = Color{0.05f, 0.02f, 0.12f, 0.6f};
    dim->AddComponent<engine::Blocker>();  // brings its own touch area
    Node* panel = AddImage(popupRoot, "popup", "UI/Popup/panel_small", {0, -500});
    AddImage(panel, "ribbon", "UI/Popup/ribbon", {0, 380});
    AddText(panel, "txtTitle", "Popup", {0, 388}, {700, 110}, 60);
    AddText(panel, "txtBody", "Opened with its blocker up;\nclosed in its hide listener.", {0, 80}, {780, 260}, 40,
            Color::Hex(0x5a3a1e));
    AddImage(panel, "coin", "UI/Common/coin_pile", {0, -130});
    FKUIButton* btnClose = AddButton(panel, "btnClose", "UI/Popup/btn_close", {400, 330}, "");
    FKUIButton* btnOk = AddButton(panel, "btnOk", "UI/Popup/btn_green", {0, -290}, "OK");
    auto* popupView = panel->AddComponent<FKUIView>("Anim/popup_show", "Anim/popup_hide");
    Node* lockGroup = popupRoot->AddChild("lockGroup");
    engine::AddBlocker(lockGroup);
    auto* controller = popupRoot->AddComponent<GalleryPopup>();
    controller->lockGroup = lockGroup;
    controller->popup = popupView;
    popupView->ShowBehavior.onCallback_Completed.AddListener(controller->AsTarget(), [controller] { controller->ShowView_Finished(); });
    popupView->HideBehavior.onCallback_Completed.AddListener(controller->AsTarget(), [controller] { controller->HideView_Finished(); });
    btnClose->OnPointerClickCallBack_Completed.AddListener(controller->AsTarget(), [controller] { controller->Close(); });
    btnOk->OnPointerClickCallBack_Completed.AddListener(controller->AsTarget(), [controller] { controller->Close(); });
    btnPopup->OnPointerClickCallBack_Completed.AddListener(controller->AsTarget(), [controller] { controller->Open(); });
    lockGroup->SetActive(false);
    popupRoot->SetActive(false);

    // Toasts above everything, rising from just under the effects.
    NotificationPopup::Create(canvasNode, {0, -190});

    Node* starter = canvasNode->AddChild("GalleryStarter");
    starter->AddComponent<GalleryStarter>()->effectsView = effectsView;

    // The custom pointer: a small hand on the top layer.
    Node* pointer = scene.CreateRoot("MouseCustom");
    pointer->SetLocalScale({0.35f, 0.35f, 1});
    auto* hand = pointer->AddComponent<engine::SpriteRenderer>("HandGuide");
    hand->SetSortingLayer("Top");
    pointer->AddComponent<MouseCustom>();
}

}  // namespace gallery_scene

void RegisterGalleryScene(engine::SceneManager& scenes) { scenes.Register(gallery_scene::kName, gallery_scene::Build); }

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
#include "ui/damaged_files_screen.h"
#include "ui/layout.h"
#include "ui/popup_host.h"
#include "ui/fk_ui_view.h"
#include "ui/icon_button_effect.h"
#include "ui/mouse_custom.h"
#include "ui/screen_fitting.h"

namespace gallery_scene {
namespace {

using engine::Node;

// Opens and closes the gallery's popup the way the game's popups do: the blocker is up while
// the panel animates, and closing finishes in the panel's hide-completed listener.
class GalleryPopup : public PopupBase<GalleryPopup> {
public:
    std::string_view PopupName() const override { return "GalleryPopup"; }
    static std::span<const NodeBind<GalleryPopup>> LayoutBinds() {
        // Either button closes the popup.
        static constexpr auto closes = [](GalleryPopup& p, const Layout& l, std::string_view n) {
            l.Get<FKUIButton>(n)->OnPointerClickCallBack_Completed.AddListener(p.AsTarget(), [&p] { p.Close(); });
        };
        static constexpr NodeBind<GalleryPopup> kNodes[] = {
            Blocker<GalleryPopup>("lockGroup"), Into<&GalleryPopup::popup>("popup"),
            {"btnClose", closes}, {"btnOk", closes}};
        return kNodes;
    }

    void Bind(const Layout&) override {
        popup->ShowBehavior.onCallback_Completed.AddListener(AsTarget(), [this] { SetLocked(false); });
    }
    void Open() {
        BeginOpen();
        if (FKUIView* v = popup.Get()) v->ShowView();
        NotificationPopup::AddNotification("Popup opened");
    }
    void Close() {
        ClosePanel(popup.Get(), [] { NotificationPopup::AddNotification("Popup closed"); });
    }
    bool WantsUpdate() const override { return false; }

private:
    engine::WeakRef<FKUIView> popup;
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

// Every node Build binds.
constexpr std::string_view kBinds[] = {
    "Main Camera", "bg", "MouseCustom", "iconNotify", "btnNormal", "btnDisabled", "btnToasts", "effectsView",
    "iconEffect", "objBackLight", "Canvas", "btnPopup"};

}  // namespace

void Build(engine::Scene& scene) {
    // The look is data (assets/Layout/gallery.json, gallery_popup.json); the behaviour is here.
    Layout layout = BuildLayout(scene, kLayout, kBinds);
    if (!layout.Usable()) return;  // the damaged-files screen takes the scene's place
    layout.Get<BackgroundFitAll>("bg")->cameraBG = layout.Get<engine::Camera>("Main Camera");
    layout.Find("MouseCustom")->AddComponent<MouseCustom>();

    // Row of buttons: normal (with a badge) and disabled.
    layout.Find("iconNotify")->AddComponent<IconNotification>();
    layout.Get<FKUIButton>("btnNormal")->OnPointerClickCallBack_Completed.AddListener(
        [] { NotificationPopup::AddNotification("Button tapped!"); });
    FKUIButton* btnDisabled = layout.Get<FKUIButton>("btnDisabled");
    btnDisabled->SetInteractable(false);
    btnDisabled->OnPointerClickCallBack_Completed.AddListener([] { NotificationPopup::AddNotification("never shown"); });
    layout.Get<FKUIButton>("btnToasts")->OnPointerClickCallBack_Completed.AddListener([] {
        NotificationPopup::AddNotification("Not enough Coin!");
        NotificationPopup::AddNotification("Buy Success!");
    });

    // The attention effects on a panel that pops in: light rays turning behind a pulsing chest.
    auto* effectsView = layout.Get<FKUIView>("effectsView");
    auto* iconFx = layout.Get<IconButtonEffect>("effectsView");
    iconFx->view = effectsView;
    iconFx->iconEffect = layout.Find("iconEffect");
    auto* lightFx = layout.Get<BackLightRotateEffect>("effectsView");
    lightFx->view = effectsView;
    lightFx->objBackLight = layout.Find("objBackLight");

    // The popup lives in the gallery's popup host, as the game's popups do.
    Node* canvasNode = layout.Find("Canvas");
    PopupHost* host = PopupHost::Create(canvasNode, "");
    auto* popup = host->Add<GalleryPopup>(kPopupLayout);
    layout.Get<FKUIButton>("btnPopup")->OnPointerClickCallBack_Completed.AddListener(popup->AsTarget(),
                                                                                    [popup] { popup->Open(); });

    // Toasts above everything, rising from just under the effects.
    NotificationPopup::Create(canvasNode, {0, -190});

    Node* starter = canvasNode->AddChild("GalleryStarter");
    starter->AddComponent<GalleryStarter>()->effectsView = effectsView;
}

}  // namespace gallery_scene

void RegisterGalleryScene(engine::SceneManager& scenes) {
    scenes.Register(gallery_scene::kName, damaged_files_screen::Checked(gallery_scene::Build));
}

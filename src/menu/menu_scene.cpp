#include "menu/menu_scene.h"

#include "ads/api.h"
#include "engine/camera.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "menu/menu_economy.h"
#include "menu/menu_manager.h"
#include "menu/menu_popups.h"
#include "menu/setting_popup.h"
#include "menu/star_chest_button.h"
#include "ui/fk_ui_button.h"
#include "ui/layout.h"
#include "ui/notification_popup.h"
#include "ui/popup_host.h"

namespace menu_scene {
namespace {

// Every node the code below binds.
constexpr std::string_view kBinds[] = {
    "MenuManager", "btnSetting", "btnShop", "btnPlay", "btnParty", "btnLevel", "btnChest", "btnAddCoin",
    "txtLevel", "coinGroup", "logo", "lockGroup", "txtCoin", "txtChest", "imgChest", "Canvas", "ToastLayer",
    "btnDaily", "btnDaily/txtDay", "btnDaily/check"};

}  // namespace

void Build(engine::Scene& scene) {
    // The menu's look is data (assets/Layout/menu.json); here its parts get their behaviour.
    Layout layout = BuildLayout(scene, kLayout, kBinds);
    if (!layout.Usable()) return;  // the damaged-files screen takes the scene's place
    auto* menu = layout.Find("MenuManager")->AddComponent<MenuManager>();
    menu->btnSetting = layout.Get<FKUIButton>("btnSetting");
    menu->btnShop = layout.Get<FKUIButton>("btnShop");
    menu->btnPlay = layout.Get<FKUIButton>("btnPlay");
    menu->btnParty = layout.Get<FKUIButton>("btnParty");
    menu->btnLevel = layout.Get<FKUIButton>("btnLevel");
    menu->btnChest = layout.Get<FKUIButton>("btnChest");
    menu->btnAddCoin = layout.Get<FKUIButton>("btnAddCoin");
    menu->btnDaily = layout.Get<FKUIButton>("btnDaily");
    menu->txtDailyDay = layout.Get<engine::TextLabel>("btnDaily/txtDay");
    menu->dailyCheck = layout.Find("btnDaily/check");
    menu->txtLevel = layout.Get<engine::TextLabel>("txtLevel");
    menu->coinGroup = layout.Find("coinGroup");
    menu->logo = layout.Find("logo");
    menu->lockGroup = layout.Find("lockGroup");
    menu_economy::BindCoinGroup(layout.Find("coinGroup"), layout.Get<engine::TextLabel>("txtCoin"));

    engine::Node* chestNode = layout.Find("btnChest");
    auto* chest = chestNode->AddComponent<StarChestButton>();
    chest->btnChest = layout.Get<FKUIButton>("btnChest");
    chest->txtChest = layout.Get<engine::TextLabel>("txtChest");
    chest->imgChest = layout.Get<engine::Image>("imgChest");
    chest->menu = menu;
    menu->starChest = chest;

    // Popups stack above the menu, toasts rise over the popups, the blocker covers everything.
    engine::Node* canvasNode = layout.Find("Canvas");
    PopupHost* host = PopupHost::Create(canvasNode, "Popup", 100);
    host->GetNode()->SetSiblingIndex(layout.Find("ToastLayer")->SiblingIndex());
    host->SetOwner(menu, menu->AsTarget());
    AddMenuPopups(*host);
    if (auto* settings = host->Get<SettingPopup>()) settings->menu = menu;
    menu->popupHost = host;
    // The banner draws over the toasts: a toast kept clear of a popup's parts stays above it.
    NotificationPopup* toasts = NotificationPopup::Create(layout.Find("ToastLayer"), {0, 200});
    toasts->reservedBottom = [] { return API::BannerHeight() * engine::ReferenceScale(); };
}

}  // namespace menu_scene

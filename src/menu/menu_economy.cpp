/*
 * Connects the menu to the coin counter, coin shop and star chest. The open functions look their
 * popup up in the PopupHost and return false when it is not there, so AddPopups has to run first.
 */
#include "menu/menu_economy.h"

#include "engine/log.h"
#include "engine/node.h"
#include "engine/text_label.h"
#include "popups/chest_popup.h"
#include "popups/economy_popups.h"
#include "shop/coin_group.h"
#include "shop/shop_popup2.h"
#include "shop/shop_popups.h"
#include "ui/popup_host.h"

namespace menu_economy {
namespace {
constexpr std::string_view kTag = "MenuManager";
}  // namespace

void AddPopups(PopupHost& host) {
    AddEconomyPopups(host, EconomyScreen::Menu);
    AddShopPopups(host);
}

void BindCoinGroup(engine::Node* coinGroup, engine::TextLabel* txtCoin) {
    auto* counter = coinGroup->AddComponent<CoinGroup>();
    counter->txtCoin = txtCoin;
}

bool OpenShop(PopupHost& host) {
    ShopPopup2* shop = host.Get<ShopPopup2>();
    if (!shop) {
        engine::log::Err(kTag, "the menu has no coin shop");
        return false;
    }
    shop->OpenPopup();
    return true;
}

bool OpenChest(PopupHost& host, bool isFullStar, std::function<void(bool)> onClosed) {
    ChestPopup* chest = host.Get<ChestPopup>();
    if (!chest) {
        engine::log::Err(kTag, "the menu has no star chest popup");
        return false;
    }
    // The popup's own refusal reaches the caller as false too, just like a missing popup.
    return chest->OpenChestPopup(isFullStar, std::move(onClosed));
}

}  // namespace menu_economy

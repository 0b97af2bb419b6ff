/*
 * Offers one booster for coins. OpenBuyItemPopup builds the offer for the asked type, draws it and
 * starts a routine that reveals the panel, the buy button and the close button in turn. The offer
 * stays in configItemShop, so a tap on the buy button buys that same one through
 * player_actions::BuyBooster, whose outcome decides between a notice with the coin shop and a
 * refreshed booster count.
 */
#include "popups/buy_item_popup.h"

#include <fmt/format.h>

#include "audio/sound_manager.h"
#include "data/config.h"
#include "data/player_actions.h"
#include "engine/log.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "popups/free_item_popup.h"
#include "popups/economy_parts.h"
#include "popups/popup_owner.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "ui/layout.h"
#include "ui/notification_popup.h"

using economy_parts::HidePart;
using economy_parts::NodeOf;
using economy_parts::ShowPart;

std::span<const NodeBind<BuyItemPopup>> BuyItemPopup::LayoutBinds() {
    using P = BuyItemPopup;
    static constexpr NodeBind<P> kNodes[] = {
        Into<&P::btnClose>("btnClose"), Into<&P::btnWatchAds>("btnWatchAds"), Into<&P::popup>("popup"),
        Blocker<P>("lockGroup"), Into<&P::icon>("icon"), Into<&P::txtCount>("txtCount"),
        Into<&P::txtPrice>("txtPrice")};
    return kNodes;
}

void BuyItemPopup::Start() {
    if (FKUIButton* b = btnClose.Get()) b->OnPointerClickCallBack_Completed.AddListener(AsTarget(), [this] { TouchClose(); });
    if (FKUIButton* b = btnWatchAds.Get())
        b->OnPointerClickCallBack_Completed.AddListener(AsTarget(), [this] { TouchBuyItem(); });
}

void BuyItemPopup::OpenBuyItemPopup(ITEMHELP_TYPE type) {
    // One piece at the fixed price; the same record feeds the icon, the texts and the purchase.
    configItemShop = ConfigItemShopData{Config::ConvertItemHelpTypeToShopItem(type), 1, Config::COIN_PRICE_ITEM};
    ShowBoosterOffer(icon.Get(), txtCount.Get(), configItemShop, sprite_Undo, sprite_Suggest, sprite_Shuffle);
    if (engine::TextLabel* t = txtPrice.Get()) t->SetText(fmt::format("{}", configItemShop.price));
    BeginOpen();
    if (SoundManager* s = SoundManager::instance) s->PlaySound_Popup();
    SetLocked(false);
    HidePart(NodeOf(popup.Get()));
    HidePart(NodeOf(btnWatchAds.Get()));
    HidePart(NodeOf(btnClose.Get()));
    if (FKUIButton* b = btnWatchAds.Get()) b->SetInteractable(true);
    // Ends the reveal of an earlier opening, which would otherwise go on showing parts that were
    // just hidden.
    StopAllRoutines();
    StartRoutine(ShowTimeline());
}

engine::Routine BuyItemPopup::ShowTimeline() {
    const economy_parts::Timeline timeline;
    co_await timeline.At(0.01f);
    ShowPart(NodeOf(popup.Get()));
    // Times count from the opening, not from the step before: this one comes 0.39 s after the
    // panel.
    co_await timeline.At(0.4f);
    ShowPart(NodeOf(btnWatchAds.Get()));
    co_await timeline.At(1.2f);
    ShowPart(NodeOf(btnClose.Get()));
}

void BuyItemPopup::TouchBuyItem() {
    // A tap while the popup is closed or blocked must not spend coins.
    if (!IsOnScreen() || IsLocked()) return;
    const player_actions::Result bought = player_actions::BuyBooster(configItemShop);
    if (bought.outcome == player_actions::Outcome::NotEnoughCoins) {
        NotificationPopup::AddNotification("Not enough Coin!");
        if (PopupOwner* owner = OwnerOf(*this)) owner->OpenShopPopup();
        return;
    }
    // Any other failure ends here, with no count refresh and no success notice.
    if (!bought.Done()) return;
    if (PopupOwner* owner = OwnerOf(*this)) owner->SetUpdate_CountItem();
    NotificationPopup::AddNotification("Buy Success!");
}

void BuyItemPopup::TouchClose() {
    ClosePanel(popup.Get(), nullptr);
}

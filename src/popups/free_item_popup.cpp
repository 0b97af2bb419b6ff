/*
 * Offers one booster for a rewarded video. Opening stores the offer, draws its icon and count,
 * hides the three parts and starts a routine that brings them back in steps. A tap on the video
 * button raises the blocker and waits for the answer; a success grants the booster and closes the
 * panel. The isSuccess flag ties the steps together: it stops a second grant in the same opening
 * and decides whether the owner is told to redraw its booster counts after the close.
 */
#include "popups/free_item_popup.h"

#include <fmt/format.h>

#include "ads/api.h"
#include "audio/sound_manager.h"
#include "data/config.h"
#include "data/player_actions.h"
#include "engine/log.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "popups/economy_parts.h"
#include "popups/economy_video.h"
#include "popups/reward_video.h"
#include "popups/popup_owner.h"
#include "ui/fk_ui_button.h"
#include "ui/refused_tap.h"
#include "ui/fk_ui_view.h"
#include "ui/layout.h"
#include "ui/notification_popup.h"

using economy_parts::HidePart;
using economy_parts::NodeOf;
using economy_parts::ShowPart;

void ShowBoosterOffer(engine::Image* icon, engine::TextLabel* txtCount, const ConfigItemShopData& offer,
                      const std::string& spriteUndo, const std::string& spriteSuggest,
                      const std::string& spriteShuffle) {
    if (icon) {
        switch (offer.shopItemType) {
            case SHOPITEM::SHUFFLE: icon->SetTexture(spriteShuffle); break;
            case SHOPITEM::SUGGEST: icon->SetTexture(spriteSuggest); break;
            // Undo is also the fallback: a type other than shuffle or suggest shows its picture.
            default: icon->SetTexture(spriteUndo); break;
        }
        // Sized after the texture is set, so that the size comes from the new picture and not the
        // last one.
        icon->SetNativeSize();
    }
    if (txtCount) txtCount->SetText(fmt::format("{}", offer.countItem));
}

std::span<const NodeBind<FreeItemPopup>> FreeItemPopup::LayoutBinds() {
    using P = FreeItemPopup;
    static constexpr NodeBind<P> kNodes[] = {
        Into<&P::btnClose>("btnClose"), Into<&P::btnWatchAds>("btnWatchAds"), Into<&P::popup>("popup"),
        Blocker<P>("lockGroup"), Into<&P::icon>("icon"), Into<&P::txtCount>("txtCount")};
    return kNodes;
}

void FreeItemPopup::Start() {
    if (FKUIButton* b = btnClose.Get()) b->OnPointerClickCallBack_Completed.AddListener(AsTarget(), [this] { TouchClose(); });
    if (FKUIButton* b = btnWatchAds.Get()) {
        b->OnPointerClickCallBack_Completed.AddListener(AsTarget(), [this] { TouchWatchAds(); });
        // Greyed because no video was loaded when the popup opened: a tap still says why.
        RefusedTap::Bind(b, [] { return std::string(kNoVideoAvailable); });
    }
}

void FreeItemPopup::OpenFreeItemPopup(ITEMHELP_TYPE type) {
    isSuccess = false;
    // The offer is for a single booster, so the count label reads 1.
    configItemShop = ConfigItemShopData{Config::ConvertItemHelpTypeToShopItem(type), 1, 0};
    ShowBoosterOffer(icon.Get(), txtCount.Get(), configItemShop, sprite_Undo, sprite_Suggest, sprite_Shuffle);
    BeginOpen();
    if (SoundManager* s = SoundManager::instance) s->PlaySound_Popup();
    SetLocked(false);
    HidePart(NodeOf(popup.Get()));
    HidePart(NodeOf(btnWatchAds.Get()));
    HidePart(NodeOf(btnClose.Get()));
    // Availability is read once per opening for the button's look; TouchWatchAds asks again, since
    // it may have changed by the tap.
    if (FKUIButton* b = btnWatchAds.Get()) b->SetInteractable(reward_video::IsAvailable());
    // A timeline left running by an earlier opening would show parts ahead of the new one's times.
    StopAllRoutines();
    StartRoutine(ShowTimeline());
}

engine::Routine FreeItemPopup::ShowTimeline() {
    // The times count from the start of the timeline, not from the previous step: the close button
    // comes 0.8 s after the video button (1.2 - 0.4).
    const economy_parts::Timeline timeline;
    co_await timeline.At(0.01f);
    ShowPart(NodeOf(popup.Get()));
    co_await timeline.At(0.4f);
    ShowPart(NodeOf(btnWatchAds.Get()));
    co_await timeline.At(1.2f);
    ShowPart(NodeOf(btnClose.Get()));
}

void FreeItemPopup::TouchWatchAds() {
    if (!IsOnScreen() || isSuccess || IsLocked()) return;
    if (!reward_video::IsAvailable()) {
        NotificationPopup::AddNotification(kNoVideoAvailable);
        return;
    }
    SetLocked(true);
    // Capturing this relies on RequestRewardVideo dropping an answer that arrives once the popup
    // has left this opening. The blocker comes down on failure too, so the player can try again or
    // close.
    RequestRewardVideo(*this, [this](bool success) {
        SetLocked(false);
        if (success) WatchAds_Finished();
    });
}

void FreeItemPopup::WatchAds_Finished() {
    if (isSuccess) return;  // one booster per opening
    if (SoundManager* s = SoundManager::instance) s->PlaySound_Cash();
    isSuccess = true;
    engine::log::Info("FreeItemPopup", "WatchAds_FinishedWatchAds_Finished");
    engine::log::Info("FreeItemPopup", "{}", configItemShop.countItem);
    engine::log::Info("FreeItemPopup", "{}", EnumName(configItemShop.shopItemType));
    // The flag went up before the grant to shut out a repeat; a grant that did not go through
    // takes it back, so HidePopup_Finished leaves the owner's counts alone. The panel closes
    // either way.
    if (!player_actions::TakeVideoBooster(configItemShop).Done()) isSuccess = false;
    ClosePanel(popup.Get(), [this] { HidePopup_Finished(); });
    API::LogEvent("AdsManager", {{"Type", "Reward"}, {"Action", "FreeItem"}});
}

void FreeItemPopup::TouchClose() {
    ClosePanel(popup.Get(), [this] { HidePopup_Finished(); });
}

// Shared end of both closes, by the button and after a video. Closing without a booster leaves
// isSuccess false, and the owner hears nothing.
void FreeItemPopup::HidePopup_Finished() {
    if (PopupOwner* owner = OwnerOf(*this); owner && isSuccess) owner->SetUpdate_CountItem();
}

#include "shop/item_shop.h"

#include <fmt/format.h>

#include "ads/api.h"
#include "audio/sound_manager.h"
#include "data/config.h"
#include "data/player_actions.h"
#include "engine/log.h"
#include "popups/reward_video.h"
#include "popups/economy_video.h"
#include "popups/offer_wait.h"
#include "popups/popup_owner.h"
#include "ui/notification_popup.h"
#include "ui/popup.h"

namespace {
SoundManager* Sounds() { return SoundManager::instance; }

template <class T>
void BindBuy(T* self) {
    if (FKUIButton* b = self->btnBuy.Get())
        b->OnPointerClickCallBack_Completed.AddListener(self->AsTarget(), [self] { self->TouchBuy(); });
}

// Booster counts shown by a game screen behind the shop follow a purchase at once.
void RefreshBoosterBar(const engine::Node* row) {
    if (PopupOwner* owner = OwnerOf(row)) owner->SetUpdate_CountItem();
}
}  // namespace

// ---- A pack for coins ----------------------------------------------------------------------

void ItemShop::Init_ItemShop(const ConfigItemShopData& data) {
    itemShopData = data;
    if (engine::TextLabel* t = txtCounItem.Get()) t->SetText(fmt::format("x{}", data.countItem));
    if (engine::TextLabel* t = txtPrice.Get()) t->SetText(fmt::format("{}", data.price));
}

void ItemShop::Start() { BindBuy(this); }

void ItemShop::TouchBuy() {
    if (!GetNode()->ActiveInHierarchy()) return;
    const player_actions::Result bought = player_actions::BuyPack(itemShopData);
    if (bought.outcome == player_actions::Outcome::NotEnoughCoins) {
        NotificationPopup::AddNotification("Not enough Coin!");
        engine::log::Err("ItemShop", "Not enough Coin!");
        return;
    }
    if (!bought.Done()) return;
    if (SoundManager* s = Sounds()) s->PlaySound_Cash();
    RefreshBoosterBar(GetNode());
    NotificationPopup::AddNotification("Buy Success!");
}

void ItemShop::OnCloned(const engine::CloneMap& map) {
    txtCounItem = map.Remap(txtCounItem);
    txtPrice = map.Remap(txtPrice);
    btnBuy = map.Remap(btnBuy);
}

// ---- The free coins of the day -------------------------------------------------------------

void ItemShop_FreeCoin::Init_ItemShop(const ConfigItemShopData& data) {
    itemShopData = data;
    if (engine::TextLabel* t = txtCounItem.Get()) t->SetText(fmt::format("x{}", data.countItem));
    if (FKUIButton* b = btnBuy.Get()) b->SetInteractable(Config::CheckDaily_FreeCoin());
    if (OfferWait* w = wait.Get()) {
        w->secondsLeft = [] { return Config::GetDaily_FreeCoin_WaitLeft(); };
        w->Refresh();
    }
}

void ItemShop_FreeCoin::Start() { BindBuy(this); }

void ItemShop_FreeCoin::TouchBuy() {
    if (!GetNode()->ActiveInHierarchy()) return;
    // The button's state was computed when the row was shown; the day is checked again here,
    // so a row left on screen past a purchase (or a clock set back) never pays twice a day.
    if (FKUIButton* b = btnBuy.Get()) b->SetInteractable(false);
    if (!player_actions::TakeDailyGift(itemShopData).Done()) return;
    if (SoundManager* s = Sounds()) s->PlaySound_Cash();
    if (OfferWait* w = wait.Get()) w->Refresh();
}

void ItemShop_FreeCoin::OnCloned(const engine::CloneMap& map) {
    txtCounItem = map.Remap(txtCounItem);
    btnBuy = map.Remap(btnBuy);
    wait = map.Remap(wait);
}

// ---- Coins for a video ---------------------------------------------------------------------

void ItemShop_VideoCoin::Init_ItemShop(const ConfigItemShopData& data) {
    itemShopData = data;
    if (engine::TextLabel* t = txtCounItem.Get()) t->SetText(fmt::format("x{}", data.countItem));
    player_actions::RefillCoinVideos();  // the first look of a day
    ShowCount();
    if (OfferWait* w = wait.Get()) {
        // Used up until the next day, when the allowance is refilled: a row left on screen past
        // midnight refills then.
        w->secondsLeft = [] { return Config::GetDaily_VideoCoin_WaitLeft(); };
        w->onReady = [self = engine::WeakRef<ItemShop_VideoCoin>(this)] {
            if (ItemShop_VideoCoin* row = self.Get()) row->Init_ItemShop(row->itemShopData);
        };
        w->Refresh();
    }
}

void ItemShop_VideoCoin::ShowCount() {
    const int n = Config::GetDaily_VideoCoin_Count();
    if (engine::TextLabel* t = txtCountVideo.Get()) t->SetText(fmt::format("{} left today", n > 0 ? n : 0));
    if (FKUIButton* b = btnBuy.Get()) b->SetInteractable(n > 0);
}

void ItemShop_VideoCoin::Start() { BindBuy(this); }

void ItemShop_VideoCoin::TouchBuy() {
    if (!GetNode()->ActiveInHierarchy()) return;
    if (engine::Node* lock = lockGroup.Get(); lock && lock->ActiveSelf()) return;  // a video is running
    if (Config::GetDaily_VideoCoin_Count() <= 0) {
        ShowCount();
        return;
    }
    Popup* owner = shop.Get();
    if (!owner || !reward_video::IsAvailable()) {
        NotificationPopup::AddNotification(kNoVideoAvailable);
        return;
    }
    if (engine::Node* lock = lockGroup.Get()) lock->SetActive(true);
    engine::WeakRef<ItemShop_VideoCoin> self(this);
    const ConfigItemShopData offer = itemShopData;
    RequestRewardVideo(*owner, [self, offer](bool success) {
        if (ItemShop_VideoCoin* row = self.Get()) {
            // The row may have been rebound to another offer meanwhile: pay what was offered.
            row->itemShopData = offer;
            row->WatchAds_Finished(success);
        }
    });
}

void ItemShop_VideoCoin::WatchAds_Finished(bool success) {
    if (engine::Node* lock = lockGroup.Get()) lock->SetActive(false);
    if (!success) {
        NotificationPopup::AddNotification("Claim Reward Fail!");
        return;
    }
    if (!player_actions::CoinVideoReward(itemShopData).Done()) return;  // the day's videos are used up
    if (SoundManager* s = Sounds()) s->PlaySound_Cash();
    ShowCount();
    if (OfferWait* w = wait.Get()) w->Refresh();
    API::LogEvent("AdsManager", {{"Type", "Reward"}, {"Action", "ItemShop"}});
}

void ItemShop_VideoCoin::OnCloned(const engine::CloneMap& map) {
    txtCounItem = map.Remap(txtCounItem);
    txtCountVideo = map.Remap(txtCountVideo);
    btnBuy = map.Remap(btnBuy);
    lockGroup = map.Remap(lockGroup);
    shop = map.Remap(shop);
    wait = map.Remap(wait);
}

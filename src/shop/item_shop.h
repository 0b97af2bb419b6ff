#pragma once
// The three kinds of coin shop offer, one component each on a row of the shop's list:
// ItemShop (a pack sold for coins), ItemShop_FreeCoin (the free coins of the day) and
// ItemShop_VideoCoin (coins for a rewarded video, up to Config::DAILY_VIDEOCOIN_MAX a day).
// A row of the list carries all three; the shop binds it to one offer and switches the others
// off, so a recycled row can show any offer.
#include "data/config_types.h"
#include "engine/handle.h"
#include "engine/node.h"
#include "engine/text_label.h"
#include "ui/fk_ui_button.h"

class OfferWait;
class Popup;

class ItemShop : public engine::ComponentBase<ItemShop> {
public:
    ConfigItemShopData itemShopData;
    engine::WeakRef<engine::TextLabel> txtCounItem;
    engine::WeakRef<engine::TextLabel> txtPrice;
    engine::WeakRef<FKUIButton> btnBuy;

    /// Shows an offer: "x{count}" and its price.
    void Init_ItemShop(const ConfigItemShopData& data);
    void Start() override;
    void TouchBuy();
    void OnCloned(const engine::CloneMap& map) override;
    bool WantsUpdate() const override { return false; }
};

class ItemShop_FreeCoin : public engine::ComponentBase<ItemShop_FreeCoin> {
public:
    ConfigItemShopData itemShopData;
    engine::WeakRef<engine::TextLabel> txtCounItem;
    engine::WeakRef<FKUIButton> btnBuy;
    /// Once taken, the button reads "Claimed" and the time to the next day's gift.
    engine::WeakRef<OfferWait> wait;

    /// Shows the offer; its button is usable when today's free coins were not taken yet.
    void Init_ItemShop(const ConfigItemShopData& data);
    void Start() override;
    void TouchBuy();
    void OnCloned(const engine::CloneMap& map) override;
    bool WantsUpdate() const override { return false; }
};

class ItemShop_VideoCoin : public engine::ComponentBase<ItemShop_VideoCoin> {
public:
    ConfigItemShopData itemShopData;
    engine::WeakRef<engine::TextLabel> txtCounItem;
    engine::WeakRef<engine::TextLabel> txtCountVideo;
    engine::WeakRef<FKUIButton> btnBuy;
    engine::WeakRef<engine::Node> lockGroup;
    /// The shop the row belongs to: a video answer pays only while it is open.
    engine::WeakRef<Popup> shop;
    /// Once the day's videos are used up, the button reads the time to the next day's.
    engine::WeakRef<OfferWait> wait;

    /// Shows the offer and the videos left today, refilling the day's allowance on a new day.
    void Init_ItemShop(const ConfigItemShopData& data);
    void Start() override;
    void TouchBuy();
    void OnCloned(const engine::CloneMap& map) override;
    bool WantsUpdate() const override { return false; }

private:
    void ShowCount();
    void WatchAds_Finished(bool success);
};

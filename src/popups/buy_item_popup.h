#pragma once
// BuyItemPopup: sells one booster for Config::COIN_PRICE_ITEM coins, offered when a booster has
// run out and the player can pay. The popup stays open after a purchase, so the player may buy
// again; without the coins it says so and opens the coin shop.
//
// Timeline of an opening: 0.01 s the panel shows; 0.4 s the buy button; 1.2 s the close button.
#include <string>

#include "data/config_types.h"
#include "engine/handle.h"
#include "engine/particle_burst.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "engine/routine.h"
#include "ui/layout.h"
#include "ui/layout_nodes.h"
#include "ui/popup.h"


class BuyItemPopup : public PopupBase<BuyItemPopup> {
public:
    engine::WeakRef<FKUIButton> btnClose;
    engine::WeakRef<FKUIButton> btnWatchAds;  // the buy button
    engine::WeakRef<FKUIView> popup;
    engine::WeakRef<engine::Image> icon;
    engine::WeakRef<engine::TextLabel> txtCount;
    engine::WeakRef<engine::TextLabel> txtPrice;
    std::string sprite_Undo = "UI/Common/icon_undo";
    std::string sprite_Suggest = "UI/Common/icon_suggest";
    std::string sprite_Shuffle = "UI/Common/icon_shuffle";
    ConfigItemShopData configItemShop;

    std::string_view PopupName() const override { return "BuyItemPopup"; }
    /// The nodes of the popup's layout, each named once with where it goes (ui/layout_nodes.h).
    static std::span<const NodeBind<BuyItemPopup>> LayoutBinds();
    void Start() override;
    bool WantsUpdate() const override { return false; }

    void OpenBuyItemPopup(ITEMHELP_TYPE type);
    void TouchBuyItem();
    void TouchClose();

private:
    engine::Routine ShowTimeline();
};

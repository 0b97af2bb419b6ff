#pragma once
// ShopPopup2: the coin shop. A scrolling list of offers read from "Config/shop": the free coins
// of the day, coins for rewarded videos, and packs of boosters sold for coins; some packs sit
// behind the more-offers button until it is pressed (every opening hides them again). The
// same shop lives on the game screen and on the menu.
//
// Opening: the blocker goes up, the more-offers state resets, the list scrolls to its top;
// 0.1 s later the panel shows, 0.1 s after that the close button pops in; the blocker drops
// when the panel's show has completed.
#include <vector>

#include "data/economy_tables.h"
#include "engine/handle.h"
#include "engine/routine.h"
#include "shop/coin_group.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "ui/layout.h"
#include "ui/layout_nodes.h"
#include "ui/popup.h"
#include "ui/scroll_view.h"

class ItemShop;
class ItemShop_FreeCoin;
class ItemShop_VideoCoin;
class ShopLoadMoreRow;

class ShopPopup2 : public PopupBase<ShopPopup2> {
public:
    engine::WeakRef<FKUIView> popup;
    engine::WeakRef<FKUIButton> btnClose;
    engine::WeakRef<engine::Node> scrollView;
    engine::WeakRef<FKUIButton> btnLoadMores;
    engine::WeakRef<engine::Node> loadMoreObj;
    engine::WeakRef<CoinGroup> coinGroup;
    ShopTable table;

    std::string_view PopupName() const override { return "ShopPopup2"; }
    void Bind(const Layout& layout) override;
    /// The nodes of the popup's layout, each named once with where it goes (ui/layout_nodes.h).
    static std::span<const NodeBind<ShopPopup2>> LayoutBinds();
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

    void OpenPopup();
    void TouchClose();
    void TouchLoadMore();
    void ShowView_Finished();

    /// True once the more-offers button was pressed in this opening.
    bool ShowsMoreOffers() const { return showMore_; }
    /// The offers the list shows now, in order (the more-offers row is the last while shown).
    const std::vector<int>& ListedOffers() const { return listed_; }

private:
    void RebuildList();
    void BindRow(engine::Node* row, int index);
    engine::Routine ShowRoutine();

    std::vector<int> listed_;  // offer index per list item; -1 is the more-offers row
    bool showMore_ = false;
    engine::WeakRef<engine::Node> rowTemplate_;
    // The row template's offers, one kind each, as the layout's table binds them.
    engine::WeakRef<ItemShop> rowItem_;
    engine::WeakRef<ItemShop_FreeCoin> rowFree_;
    engine::WeakRef<ItemShop_VideoCoin> rowVideo_;
    engine::WeakRef<ShopLoadMoreRow> rowMore_;
    engine::WeakRef<ScrollView> list_;  // the list on scrollView
    engine::ConnectionId listeners_[4] = {0, 0, 0, 0};
};

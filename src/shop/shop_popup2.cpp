/*
 * Builds the coin shop from one row template and a table of offers. The layout binds put a
 * component for every kind of offer on the template, and Bind then loads the table and hands the
 * template to the scroll list. Opening the shop or tapping for more offers rebuilds listed_, which
 * maps list positions to table indices, with -1 for the more-offers row. The list calls back into
 * BindRow, which reads listed_ to decide what a cell shows. Bind has to run before the first
 * opening, since the list and the table come from it.
 */
#include "shop/shop_popup2.h"

#include "audio/sound_manager.h"
#include "engine/log.h"
#include "popups/economy_parts.h"
#include "popups/offer_wait.h"
#include "popups/popup_owner.h"
#include "shop/item_shop.h"
#include "ui/scroll_view.h"
#include "ui/layout.h"

using economy_parts::HidePart;
using economy_parts::NodeOf;
using economy_parts::ShowPart;

// The more-offers row of the list: its button opens the offers behind it.
class ShopLoadMoreRow : public engine::ComponentBase<ShopLoadMoreRow> {
public:
    engine::WeakRef<FKUIButton> button;
    engine::WeakRef<ShopPopup2> shop;
    void Start() override {
        if (FKUIButton* b = button.Get())
            b->OnPointerClickCallBack_Completed.AddListener(AsTarget(), [this] {
                if (ShopPopup2* s = shop.Get()) s->TouchLoadMore();
            });
    }
    // The button lies inside the row, so a cloned row must point at its own copy. The popup lies
    // outside the row, so shop is not remapped.
    void OnCloned(const engine::CloneMap& map) override { button = map.Remap(button); }
    bool WantsUpdate() const override { return false; }
};

namespace {

// A free offer's button: it says, once the offer is used up, when the next one comes.
struct WaitTexts {
    const char* wait;     // on the button
    const char* refused;  // the toast of a tap while it waits
};
// These are template arguments by reference below, which requires objects with static storage; a
// temporary or a local would not compile there.
constexpr WaitTexts kGiftWait{"Next in {}", "Next gift in {}"};
constexpr WaitTexts kVideoWait{"More in {}", "More videos in {}"};
// Row is a pointer to the popup's handle for a row component, so one function serves both free
// offers and still fits a plain entry of the bind table. It must run before ReadyPart, WaitPart
// and WaitLabel for the same row: they reach the OfferWait through row->wait, set at the end here,
// and do nothing while it is empty.
template <auto Row, const WaitTexts& Texts>
void BuyButton(ShopPopup2& p, const Layout& l, std::string_view n) {
    auto* row = (p.*Row).Get();
    if (!row) return;
    row->btnBuy = l.Get<FKUIButton>(n);
    auto* w = l.Find(n)->AddComponent<OfferWait>();
    w->button = row->btnBuy;
    w->waitText = Texts.wait;
    w->refusedText = Texts.refused;
    w->waitPicture = "UI/Popup/btn_grey";
    row->wait = w;
}
// A part of a free offer's button shown while the offer is ready, or while it waits.
template <auto Row>
void ReadyPart(ShopPopup2& p, const Layout& l, std::string_view n) {
    if (auto* row = (p.*Row).Get())
        if (OfferWait* w = row->wait.Get()) w->readyParts.emplace_back(l.Find(n));
}
template <auto Row>
void WaitPart(ShopPopup2& p, const Layout& l, std::string_view n) {
    if (auto* row = (p.*Row).Get())
        if (OfferWait* w = row->wait.Get()) w->waitParts.emplace_back(l.Find(n));
}
// The waiting part that carries the time left.
template <auto Row>
void WaitLabel(ShopPopup2& p, const Layout& l, std::string_view n) {
    // The label also joins the waiting parts, so it is handled together with them as well as
    // carrying the time.
    WaitPart<Row>(p, l, n);
    if (auto* row = (p.*Row).Get())
        if (OfferWait* w = row->wait.Get()) w->waitLabel = l.Get<engine::TextLabel>(n);
}

}  // namespace

// Order matters in this table: a row's component is added before the entries that fill its fields,
// and a free offer's btnBuy entry stands before those of the button's children, which need the
// OfferWait it creates.
std::span<const NodeBind<ShopPopup2>> ShopPopup2::LayoutBinds() {
    using P = ShopPopup2;
    // One row template carries every kind of offer; a bound row shows one of them.
    static constexpr NodeBind<P> kNodes[] = {
        Into<&P::popup>("popup"),
        Into<&P::btnClose>("btnClose"),
        Blocker<P>("ShopPopup2/lockGroup"),
        Into<&P::scrollView>("scrollView"),
        Adds<&P::coinGroup>("coinGroup"),
        IntoPart<&P::coinGroup, &CoinGroup::txtCoin>("coinGroup/txtCoin"),
        Into<&P::rowTemplate_>("ShopOffer"),
        Adds<&P::rowItem_>("ShopOffer/itemGroup"),
        IntoPart<&P::rowItem_, &ItemShop::txtCounItem>("ShopOffer/itemGroup/txtCounItem"),
        IntoPart<&P::rowItem_, &ItemShop::txtPrice>("ShopOffer/itemGroup/btnBuy/txtPrice"),
        IntoPart<&P::rowItem_, &ItemShop::btnBuy>("ShopOffer/itemGroup/btnBuy"),
        Adds<&P::rowFree_>("ShopOffer/freeCoinGroup"),
        IntoPart<&P::rowFree_, &ItemShop_FreeCoin::txtCounItem>("ShopOffer/freeCoinGroup/txtCounItem"),
        Adds<&P::rowVideo_>("ShopOffer/videoCoinGroup"),
        IntoPart<&P::rowVideo_, &ItemShop_VideoCoin::txtCounItem>("ShopOffer/videoCoinGroup/txtCounItem"),
        IntoPart<&P::rowVideo_, &ItemShop_VideoCoin::txtCountVideo>("ShopOffer/videoCoinGroup/txtCountVideo"),
        IntoPart<&P::rowVideo_, &ItemShop_VideoCoin::lockGroup>("ShopOffer/videoCoinGroup/lockGroup"),
        // A used-up free offer says so, and when the next one comes.
        {"ShopOffer/freeCoinGroup/btnBuy", BuyButton<&P::rowFree_, kGiftWait>},
        {"ShopOffer/freeCoinGroup/btnBuy/txtFree", ReadyPart<&P::rowFree_>},
        {"ShopOffer/freeCoinGroup/btnBuy/txtClaimed", WaitPart<&P::rowFree_>},
        {"ShopOffer/freeCoinGroup/btnBuy/txtNextGift", WaitLabel<&P::rowFree_>},
        {"ShopOffer/videoCoinGroup/btnBuy", BuyButton<&P::rowVideo_, kVideoWait>},
        {"ShopOffer/videoCoinGroup/btnBuy/iconVideo", ReadyPart<&P::rowVideo_>},
        {"ShopOffer/videoCoinGroup/btnBuy/txtWatch", ReadyPart<&P::rowVideo_>},
        {"ShopOffer/videoCoinGroup/btnBuy/txtAllWatched", WaitPart<&P::rowVideo_>},
        {"ShopOffer/videoCoinGroup/btnBuy/txtNextVideos", WaitLabel<&P::rowVideo_>},
        Adds<&P::rowMore_>("ShopOffer/loadMoreObj"),
        IntoPart<&P::rowMore_, &ShopLoadMoreRow::button>("ShopOffer/loadMoreObj/btnLoadMores")};
    return kNodes;
}

void ShopPopup2::Bind(const Layout&) {
    if (ItemShop_VideoCoin* video = rowVideo_.Get()) video->shop = engine::WeakRef<Popup>(this);
    if (ShopLoadMoreRow* more = rowMore_.Get()) more->shop = this;
    engine::Node* row = rowTemplate_.Get();
    // The template only serves to be copied, so it is switched off and does not show up as a row
    // of its own.
    row->SetActive(false);

    table = LoadShopTable();
    auto* list = scrollView.Get()->AddComponent<ScrollView>();
    list->columns = 1;
    list->cellSize = {840, 210};
    list->spacing = {0, 14};
    list->paddingTop = 10;
    list->paddingBottom = 10;
    list->SetCellTemplate(row);
    // The binder holds a bare pointer to this popup, so the list must not call it once the popup
    // is gone.
    list->SetBinder([this](engine::Node* cell, int index) { BindRow(cell, index); });
    list_ = list;
}

void ShopPopup2::Start() {
    if (FKUIView* v = popup.Get()) {
        listeners_[0] = v->ShowBehavior.onCallback_Completed.AddListener(AsTarget(), [this] { ShowView_Finished(); });
    }
    if (FKUIButton* b = btnClose.Get())
        listeners_[2] = b->OnPointerClickCallBack_Completed.AddListener(AsTarget(), [this] { TouchClose(); });
}

void ShopPopup2::OnDestroy() {
    // Removal uses the ids kept by Start. Either part may already be gone by now, so each handle
    // is checked first.
    if (FKUIView* v = popup.Get()) v->ShowBehavior.onCallback_Completed.RemoveListener(listeners_[0]);
    if (FKUIButton* b = btnClose.Get()) b->OnPointerClickCallBack_Completed.RemoveListener(listeners_[2]);
}

void ShopPopup2::OpenPopup() {
    BeginOpen();  // blocker up, shop active and on top
    // Each opening starts with the extra offers folded away again, whatever was unfolded last
    // time. This must precede RebuildList, which reads the flag.
    showMore_ = false;
    RebuildList();
    if (ScrollView* list = list_.Get()) list->SetPosition(0);
    if (SoundManager* s = SoundManager::instance) s->PlaySound_Popup();
    // A routine left from an earlier opening would otherwise run beside the new one and show parts
    // the new one has just hidden.
    StopAllRoutines();
    StartRoutine(ShowRoutine());
}

engine::Routine ShopPopup2::ShowRoutine() {
    // Both parts are hidden before the first wait, so nothing from the previous showing stays
    // visible until its turn comes.
    HidePart(NodeOf(popup.Get()));
    HidePart(NodeOf(btnClose.Get()));
    const economy_parts::Timeline timeline;
    co_await timeline.At(0.1f);
    ShowPart(NodeOf(popup.Get()));
    co_await timeline.At(0.2f);
    ShowPart(NodeOf(btnClose.Get()));
}

void ShopPopup2::ShowView_Finished() {
    // The show animation may finish after the shop has left the screen, so the blocker raised by
    // BeginOpen is lifted only while it is still there.
    if (IsOnScreen()) SetLocked(false);
}

void ShopPopup2::TouchClose() {
    ClosePanel(popup.Get(), nullptr);
}

void ShopPopup2::TouchLoadMore() {
    // Once the offers are unfolded, a further tap would only rebuild the same list.
    if (!IsOnScreen() || showMore_) return;
    showMore_ = true;
    RebuildList();
}

// Collects the table indices to show, in table order. With four offers of which 1 and 3 are behind
// the button, the folded list is 0, 2, -1 and the unfolded one 0, 1, 2, 3. The -1 comes last
// wherever the hidden offers stand, and is absent when none is hidden.
void ShopPopup2::RebuildList() {
    listed_.clear();
    bool hidden = false;
    for (size_t i = 0; i < table.offers.size(); ++i) {
        if (table.offers[i].behindMoreOffers && !showMore_) {
            hidden = true;
            continue;
        }
        listed_.push_back(int(i));
    }
    if (hidden) listed_.push_back(-1);
    if (ScrollView* list = list_.Get()) {
        // The rows can change while their number does not. With three offers and only the last one
        // hidden, unfolding turns 0, 1, -1 into 0, 1, 2: three entries both times, so the list has
        // to be told to bind them again.
        if (list->ItemCount() == int(listed_.size())) list->NotifyListChanged();
        else list->SetItemCount(int(listed_.size()));
    }
}

// Fills one cell for a list position. Cells are reused for different offers, so every group is
// switched off first and only the matching one comes back on; skipping that would leave the
// previous offer's group showing.
void ShopPopup2::BindRow(engine::Node* row, int index) {
    if (index < 0 || size_t(index) >= listed_.size()) return;
    const int offer = listed_[size_t(index)];
    engine::Node* itemGroup = row->Find("itemGroup");
    engine::Node* freeGroup = row->Find("freeCoinGroup");
    engine::Node* videoGroup = row->Find("videoCoinGroup");
    engine::Node* moreGroup = row->Find("loadMoreObj");
    engine::Node* bg = row->Find("bg");
    for (engine::Node* g : {itemGroup, freeGroup, videoGroup, moreGroup})
        if (g) g->SetActive(false);
    if (bg) bg->SetActive(offer >= 0);
    if (offer < 0) {
        row->SetName("loadMoreObj");
        if (moreGroup) moreGroup->SetActive(true);
        // The popup's own handles follow the cell most recently bound as the more-offers row,
        // since that can be a different cell after a rebuild.
        loadMoreObj = moreGroup;
        if (moreGroup) btnLoadMores = moreGroup->Find("btnLoadMores")->GetComponent<FKUIButton>();
        return;
    }
    // The name carries the table index, not the list position: with 0, 2, -1 listed, the second
    // row is ShopOffer2 and keeps that name after unfolding.
    row->SetName("ShopOffer" + std::to_string(offer));
    const ShopOffer& o = table.offers[size_t(offer)];
    switch (o.kind) {
        case ShopOffer::Kind::Item:
            if (itemGroup) {
                itemGroup->SetActive(true);
                if (auto* c = itemGroup->GetComponent<ItemShop>()) c->Init_ItemShop(o.itemShopData);
                if (engine::Node* icon = itemGroup->Find("icon"))
                    if (auto* img = icon->GetComponent<engine::Image>()) {
                        static const char* kIcons[] = {"UI/Common/coin_pile", "UI/Common/icon_undo",
                                                       "UI/Common/icon_suggest", "UI/Common/icon_shuffle"};
                        // The item type's numeric value picks the picture without a range check,
                        // so the array must keep the enum's order and gain an entry with each new
                        // type.
                        img->SetTexture(kIcons[size_t(o.itemShopData.shopItemType)]);
                    }
            }
            break;
        case ShopOffer::Kind::FreeCoin:
            if (freeGroup) {
                freeGroup->SetActive(true);
                // Binding also works out again whether today's gift can still be taken, so a
                // rebuild brings the button up to date.
                if (auto* c = freeGroup->GetComponent<ItemShop_FreeCoin>()) c->Init_ItemShop(o.itemShopData);
            }
            break;
        case ShopOffer::Kind::VideoCoin:
            if (videoGroup) {
                videoGroup->SetActive(true);
                if (auto* c = videoGroup->GetComponent<ItemShop_VideoCoin>()) {
                    // Cloning passes shop through the clone map, so it is set anew on the cell.
                    // With an empty shop, a tap would only show the no-video notice.
                    c->shop = engine::WeakRef<Popup>(this);
                    c->Init_ItemShop(o.itemShopData);
                }
            }
            break;
    }
}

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

namespace {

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
    void OnCloned(const engine::CloneMap& map) override { button = map.Remap(button); }
    bool WantsUpdate() const override { return false; }
};

}  // namespace

BoundNodes ShopPopup2::LayoutBinds() {
    static constexpr std::string_view kBinds[] = {
        "popup", "btnClose", "ShopPopup2/lockGroup", "scrollView", "coinGroup", "coinGroup/txtCoin",
        "ShopOffer", "ShopOffer/itemGroup", "ShopOffer/itemGroup/txtCounItem",
        "ShopOffer/itemGroup/btnBuy/txtPrice", "ShopOffer/itemGroup/btnBuy", "ShopOffer/freeCoinGroup",
        "ShopOffer/freeCoinGroup/txtCounItem", "ShopOffer/freeCoinGroup/btnBuy", "ShopOffer/videoCoinGroup",
        "ShopOffer/videoCoinGroup/txtCounItem", "ShopOffer/videoCoinGroup/txtCountVideo",
        "ShopOffer/videoCoinGroup/btnBuy", "ShopOffer/videoCoinGroup/lockGroup", "ShopOffer/loadMoreObj",
        "ShopOffer/loadMoreObj/btnLoadMores", "ShopOffer/freeCoinGroup/btnBuy/txtFree",
        "ShopOffer/freeCoinGroup/btnBuy/txtClaimed", "ShopOffer/freeCoinGroup/btnBuy/txtNextGift",
        "ShopOffer/videoCoinGroup/btnBuy/iconVideo", "ShopOffer/videoCoinGroup/btnBuy/txtWatch",
        "ShopOffer/videoCoinGroup/btnBuy/txtAllWatched", "ShopOffer/videoCoinGroup/btnBuy/txtNextVideos"};
    return kBinds;
}

void ShopPopup2::Bind(const Layout& layout) {
    popup = layout.Get<FKUIView>("popup");
    btnClose = layout.Get<FKUIButton>("btnClose");
    lockGroup = layout.Find("ShopPopup2/lockGroup");
    scrollView = layout.Find("scrollView");
    coinGroup = layout.Find("coinGroup")->AddComponent<CoinGroup>();
    coinGroup.Get()->txtCoin = layout.Get<engine::TextLabel>("coinGroup/txtCoin");

    // One row template carries every kind of offer; a bound row shows one of them.
    engine::Node* row = layout.Find("ShopOffer");
    auto* item = layout.Find("ShopOffer/itemGroup")->AddComponent<ItemShop>();
    item->txtCounItem = layout.Get<engine::TextLabel>("ShopOffer/itemGroup/txtCounItem");
    item->txtPrice = layout.Get<engine::TextLabel>("ShopOffer/itemGroup/btnBuy/txtPrice");
    item->btnBuy = layout.Get<FKUIButton>("ShopOffer/itemGroup/btnBuy");
    auto* free = layout.Find("ShopOffer/freeCoinGroup")->AddComponent<ItemShop_FreeCoin>();
    free->txtCounItem = layout.Get<engine::TextLabel>("ShopOffer/freeCoinGroup/txtCounItem");
    free->btnBuy = layout.Get<FKUIButton>("ShopOffer/freeCoinGroup/btnBuy");
    auto* video = layout.Find("ShopOffer/videoCoinGroup")->AddComponent<ItemShop_VideoCoin>();
    video->txtCounItem = layout.Get<engine::TextLabel>("ShopOffer/videoCoinGroup/txtCounItem");
    video->txtCountVideo = layout.Get<engine::TextLabel>("ShopOffer/videoCoinGroup/txtCountVideo");
    video->btnBuy = layout.Get<FKUIButton>("ShopOffer/videoCoinGroup/btnBuy");
    video->lockGroup = layout.Find("ShopOffer/videoCoinGroup/lockGroup");
    video->shop = engine::WeakRef<Popup>(this);
    // A used-up free offer says so, and when the next one comes.
    auto addWait = [&](std::string_view group, std::initializer_list<const char*> ready,
                       std::initializer_list<const char*> waiting, const char* label, const char* text,
                       const char* refused) {
        const std::string button = "ShopOffer/" + std::string(group) + "/btnBuy";
        auto* w = layout.Find(button)->AddComponent<OfferWait>();
        w->button = layout.Get<FKUIButton>(button);
        for (const char* n : ready) w->readyParts.emplace_back(layout.Find(button + "/" + n));
        for (const char* n : waiting) w->waitParts.emplace_back(layout.Find(button + "/" + n));
        w->waitLabel = layout.Get<engine::TextLabel>(button + "/" + label);
        w->waitText = text;
        w->refusedText = refused;
        w->waitPicture = "UI/Popup/btn_grey";
        return w;
    };
    free->wait = addWait("freeCoinGroup", {"txtFree"}, {"txtClaimed", "txtNextGift"}, "txtNextGift",
                         "Next in {}", "Next gift in {}");
    video->wait = addWait("videoCoinGroup", {"iconVideo", "txtWatch"}, {"txtAllWatched", "txtNextVideos"},
                          "txtNextVideos", "More in {}", "More videos in {}");
    auto* more = layout.Find("ShopOffer/loadMoreObj")->AddComponent<ShopLoadMoreRow>();
    more->button = layout.Get<FKUIButton>("ShopOffer/loadMoreObj/btnLoadMores");
    more->shop = this;
    row->SetActive(false);
    rowTemplate_ = row;

    table = LoadShopTable();
    auto* list = scrollView.Get()->AddComponent<ScrollView>();
    list->columns = 1;
    list->cellSize = {840, 210};
    list->spacing = {0, 14};
    list->paddingTop = 10;
    list->paddingBottom = 10;
    list->SetCellTemplate(row);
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
    if (FKUIView* v = popup.Get()) v->ShowBehavior.onCallback_Completed.RemoveListener(listeners_[0]);
    if (FKUIButton* b = btnClose.Get()) b->OnPointerClickCallBack_Completed.RemoveListener(listeners_[2]);
}

void ShopPopup2::OpenPopup() {
    BeginOpen();  // blocker up, shop active and on top
    showMore_ = false;
    RebuildList();
    if (ScrollView* list = list_.Get()) list->SetPosition(0);
    if (SoundManager* s = SoundManager::instance) s->PlaySound_Popup();
    StopAllRoutines();
    StartRoutine(ShowRoutine());
}

engine::Routine ShopPopup2::ShowRoutine() {
    HidePart(NodeOf(popup.Get()));
    HidePart(NodeOf(btnClose.Get()));
    const economy_parts::Timeline timeline;
    co_await timeline.At(0.1f);
    ShowPart(NodeOf(popup.Get()));
    co_await timeline.At(0.2f);
    ShowPart(NodeOf(btnClose.Get()));
}

void ShopPopup2::ShowView_Finished() {
    if (IsOnScreen()) SetLocked(false);
}

void ShopPopup2::TouchClose() {
    ClosePanel(popup.Get(), nullptr);
}

void ShopPopup2::TouchLoadMore() {
    if (!IsOnScreen() || showMore_) return;
    showMore_ = true;
    RebuildList();
}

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
        if (list->ItemCount() == int(listed_.size())) list->NotifyListChanged();
        else list->SetItemCount(int(listed_.size()));
    }
}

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
        loadMoreObj = moreGroup;
        if (moreGroup) btnLoadMores = moreGroup->Find("btnLoadMores")->GetComponent<FKUIButton>();
        return;
    }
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
                        img->SetTexture(kIcons[size_t(o.itemShopData.shopItemType)]);
                    }
            }
            break;
        case ShopOffer::Kind::FreeCoin:
            if (freeGroup) {
                freeGroup->SetActive(true);
                if (auto* c = freeGroup->GetComponent<ItemShop_FreeCoin>()) c->Init_ItemShop(o.itemShopData);
            }
            break;
        case ShopOffer::Kind::VideoCoin:
            if (videoGroup) {
                videoGroup->SetActive(true);
                if (auto* c = videoGroup->GetComponent<ItemShop_VideoCoin>()) {
                    c->shop = engine::WeakRef<Popup>(this);
                    c->Init_ItemShop(o.itemShopData);
                }
            }
            break;
    }
}

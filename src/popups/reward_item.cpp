/*
 * Turns reward data into entries by cloning prepared templates. Build must run first and keeps one
 * inactive template per kind; Create picks by shopItemType, clones under the parent and calls
 * InitSpinItem, which leaves the view hidden until ShowView is called.
 */
#include "popups/reward_item.h"

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/text_label.h"
#include "ui/fk_ui_view.h"
#include "ui/layout.h"

void RewardItem::InitSpinItem(const ConfigItemShopData& data) {
    configItemShopData = data;
    if (engine::TextLabel* t = txtCountItem.Get()) t->SetText(fmt::format("+{}", data.countItem));
    if (FKUIView* v = view.Get()) v->GetNode()->SetActive(false);
}

void RewardItem::ShowView() {
    FKUIView* v = view.Get();
    if (!v) return;
    v->GetNode()->SetActive(true);
    v->ShowView();
}

// The copied references still point into the template; without the remap, InitSpinItem on a clone
// would write the template's label and hide its view.
void RewardItem::OnCloned(const engine::CloneMap& map) {
    txtCountItem = map.Remap(txtCountItem);
    view = map.Remap(view);
}

void RewardItemTemplates::Build(engine::Node* holder, std::string_view layoutFile) {
    // The order is the index Create uses: a shopItemType of 2 picks RewardItemSuggest, so it must
    // follow the enum's values.
    static constexpr std::array<const char*, 4> kNames = {"RewardItemCoin", "RewardItemUndo", "RewardItemSuggest",
                                                          "RewardItemShuffle"};
    static constexpr std::string_view kBinds[] = {
        "RewardItemCoin",    "RewardItemCoin/view",    "RewardItemCoin/view/txtCountItem",
        "RewardItemUndo",    "RewardItemUndo/view",    "RewardItemUndo/view/txtCountItem",
        "RewardItemSuggest", "RewardItemSuggest/view", "RewardItemSuggest/view/txtCountItem",
        "RewardItemShuffle", "RewardItemShuffle/view", "RewardItemShuffle/view/txtCountItem"};
    Layout layout = BuildLayout(holder, layoutFile, kBinds);
    if (!layout.Usable()) return;  // no templates: the screen gives way to the damaged-files screen
    for (size_t k = 0; k < kNames.size(); ++k) {
        engine::Node* root = layout.Find(kNames[k]);
        auto* item = root->AddComponent<RewardItem>();
        item->view = layout.Get<FKUIView>(std::string(kNames[k]) + "/view");
        item->txtCountItem = layout.Get<engine::TextLabel>(std::string(kNames[k]) + "/view/txtCountItem");
        root->SetActive(false);
        templates_[k] = item;
    }
}

RewardItem* RewardItemTemplates::Create(const ConfigItemShopData& data, engine::Node* parent) const {
    // A negative kind turns into a huge size_t, so the single upper-bound test rejects it along
    // with 4 and above.
    const size_t k = size_t(data.shopItemType);
    RewardItem* tpl = k < templates_.size() ? templates_[k].Get() : nullptr;
    if (!tpl || !parent) {
        engine::log::Err("RewardItem", "no entry template for kind {}", int(data.shopItemType));
        return nullptr;
    }
    engine::Node* n = tpl->GetNode()->Clone(parent);
    // The clone comes from a template Build deactivated, so it needs activating.
    n->SetActive(true);
    auto* item = n->GetComponent<RewardItem>();
    item->InitSpinItem(data);
    return item;
}

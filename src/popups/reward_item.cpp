/*
 * Reward entries are made by cloning: Build reads four templates from the layout and leaves them
 * inactive, and Create copies the one that a reward's kind selects, fills it in and returns it. An
 * entry appears in two steps, its root active at once but its view hidden until ShowView, so a
 * popup can arrange a row first and reveal it later. Build has to run before Create.
 */
#include "popups/reward_item.h"

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/text_label.h"
#include "ui/fk_ui_view.h"
#include "ui/layout.h"
#include "ui/layout_nodes.h"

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

// A copied component still refers to the template's nodes; remapping points it at the copy's own
// label and view. Without this, InitSpinItem would write the count into the template.
void RewardItem::OnCloned(const engine::CloneMap& map) {
    txtCountItem = map.Remap(txtCountItem);
    view = map.Remap(view);
}

template <size_t K>
void RewardItemTemplates::AddItem(RewardItemTemplates& t, const Layout& l, std::string_view n) {
    t.templates_[K] = l.Find(n)->AddComponent<RewardItem>();
}
template <size_t K>
void RewardItemTemplates::BindView(RewardItemTemplates& t, const Layout& l, std::string_view n) {
    if (RewardItem* item = t.templates_[K].Get()) item->view = l.Get<FKUIView>(n);
}
template <size_t K>
void RewardItemTemplates::BindCount(RewardItemTemplates& t, const Layout& l, std::string_view n) {
    if (RewardItem* item = t.templates_[K].Get()) item->txtCountItem = l.Get<engine::TextLabel>(n);
}

// The AddItem entry of a kind stands before its BindView and BindCount, which reach the component
// through templates_ and do nothing while that place is empty.
std::span<const NodeBind<RewardItemTemplates>> RewardItemTemplates::LayoutBinds() {
    using T = RewardItemTemplates;
    // One entry of each kind, in the order of the shop's item kinds.
    static constexpr NodeBind<T> kNodes[] = {
        {"RewardItemCoin", AddItem<0>},    {"RewardItemCoin/view", BindView<0>},
        {"RewardItemCoin/view/txtCountItem", BindCount<0>},
        {"RewardItemUndo", AddItem<1>},    {"RewardItemUndo/view", BindView<1>},
        {"RewardItemUndo/view/txtCountItem", BindCount<1>},
        {"RewardItemSuggest", AddItem<2>}, {"RewardItemSuggest/view", BindView<2>},
        {"RewardItemSuggest/view/txtCountItem", BindCount<2>},
        {"RewardItemShuffle", AddItem<3>}, {"RewardItemShuffle/view", BindView<3>},
        {"RewardItemShuffle/view/txtCountItem", BindCount<3>}};
    return kNodes;
}

void RewardItemTemplates::Build(engine::Node* holder, std::string_view layoutFile) {
    const auto nodes = LayoutBinds();
    const std::vector<std::string_view> names = NamesOf(nodes);
    Layout layout = BuildLayout(holder, layoutFile, BoundNodes(names));
    if (!layout.Usable()) return;  // no templates: the screen gives way to the damaged-files screen
    BindNodes(*this, layout, nodes);
    for (const auto& item : templates_)
        if (RewardItem* t = item.Get()) t->GetNode()->SetActive(false);
}

RewardItem* RewardItemTemplates::Create(const ConfigItemShopData& data, engine::Node* parent) const {
    // The kind is used directly as the template index, so templates_ has to keep the order of the
    // enum. A value outside the table, even a negative one, which size_t turns into a huge number,
    // ends in the log line and null instead of a read past the array.
    const size_t k = size_t(data.shopItemType);
    RewardItem* tpl = k < templates_.size() ? templates_[k].Get() : nullptr;
    if (!tpl || !parent) {
        engine::log::Err("RewardItem", "no entry template for kind {}", int(data.shopItemType));
        return nullptr;
    }
    engine::Node* n = tpl->GetNode()->Clone(parent);
    n->SetActive(true);
    auto* item = n->GetComponent<RewardItem>();
    item->InitSpinItem(data);
    return item;
}

#pragma once
// RewardItem: one reward entry shown by the chest and reward popups: an icon for its kind and
// the count "+{n}". Entries are made from four templates, one per kind (coin, undo, suggest,
// shuffle), described in "Layout/reward_item"; RewardItemTemplates builds them once per popup
// and clones the one a reward needs.
#include <array>
#include <span>
#include <string_view>

#include "data/config_types.h"
#include "engine/handle.h"
#include "engine/particle_burst.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "ui/layout_nodes.h"
#include "engine/node.h"


class RewardItem : public engine::ComponentBase<RewardItem> {
public:
    engine::WeakRef<engine::TextLabel> txtCountItem;
    ConfigItemShopData configItemShopData;
    engine::WeakRef<FKUIView> view;

    /// Stores the reward, writes "+{count}" and hides the entry's visible part.
    void InitSpinItem(const ConfigItemShopData& data);
    /// Activates the visible part and plays its show animation.
    void ShowView();

    void OnCloned(const engine::CloneMap& map) override;
    bool WantsUpdate() const override { return false; }
};

/// The four entry templates of a popup, kept inactive under a holder node of the popup.
class RewardItemTemplates {
public:
    /// Builds the templates from a layout file with the roots RewardItemCoin, RewardItemUndo,
    /// RewardItemSuggest and RewardItemShuffle (each with a "view" child holding "txtCountItem").
    void Build(engine::Node* holder, std::string_view layoutFile = "Layout/reward_item");
    /// A new entry of the reward's kind under parent, already initialised (hidden). Null when
    /// the templates were never built.
    RewardItem* Create(const ConfigItemShopData& data, engine::Node* parent) const;

private:
    // The layout's nodes, each named once: the entry of each kind with its view and count.
    static std::span<const NodeBind<RewardItemTemplates>> LayoutBinds();
    template <size_t K>
    static void AddItem(RewardItemTemplates& t, const Layout& l, std::string_view n);
    template <size_t K>
    static void BindView(RewardItemTemplates& t, const Layout& l, std::string_view n);
    template <size_t K>
    static void BindCount(RewardItemTemplates& t, const Layout& l, std::string_view n);

    std::array<engine::WeakRef<RewardItem>, 4> templates_;
};

#pragma once
// ShopListView: the list of the coin shop. It is the interface kit's ScrollView when the build
// has one; otherwise this stand-in with the same shape (cell template, binder, item count,
// position), which makes one cell per item (the shop has few) and shows the rows that fit the
// frame whole, from the scroll position on.
#if __has_include("ui/scroll_view.h")
#include "ui/scroll_view.h"
using ShopListView = ScrollView;
#define TILETRIO_SHOP_SCROLLS 1
#else
#include <functional>
#include <vector>

#include "engine/handle.h"
#include "engine/node.h"

class ShopListView : public engine::ComponentBase<ShopListView> {
public:
    using Binder = std::function<void(engine::Node* cell, int index)>;
    int columns = 1;
    engine::Vec2 cellSize{200, 200};
    engine::Vec2 spacing{0, 0};
    float paddingTop = 0;
    float paddingBottom = 0;

    void SetCellTemplate(engine::Node* cellTemplate) { template_ = cellTemplate; }
    void SetBinder(Binder binder) { binder_ = std::move(binder); }
    void SetItemCount(int count);
    void NotifyListChanged();
    int ItemCount() const { return itemCount_; }
    /// Position in reference pixels from the top, kept to whole rows.
    float Position() const { return position_; }
    void SetPosition(float position);
    engine::Node* Content() const { return content_.Get(); }
    engine::Node* CellOfItem(int index) const;

    void Awake() override;
    bool WantsUpdate() const override { return false; }
    std::unique_ptr<engine::Component> Clone() const override;

private:
    void Relayout();
    Binder binder_;
    engine::WeakRef<engine::Node> template_;
    engine::WeakRef<engine::Node> content_;
    std::vector<engine::WeakRef<engine::Node>> cells_;
    int itemCount_ = 0;
    float position_ = 0;
};
#endif

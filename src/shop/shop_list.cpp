/*
 * Keeps a pool of cells cloned from the template, one per item, which grows but never shrinks;
 * surplus cells are switched off. A change of count or content binds the used cells through
 * binder_ and ends in Relayout, while a scroll only runs Relayout. The template has to be set
 * before SetItemCount, which otherwise just stores the count.
 */
#include "shop/shop_list.h"

#ifndef TILETRIO_SHOP_SCROLLS
#include <algorithm>
#include <cmath>

void ShopListView::Awake() {
    content_ = GetNode()->AddChild("Content");
    content_.Get()->SetSize(GetNode()->Size());
}

std::unique_ptr<engine::Component> ShopListView::Clone() const {
    auto c = std::make_unique<ShopListView>();
    c->columns = columns;
    c->cellSize = cellSize;
    c->spacing = spacing;
    c->paddingTop = paddingTop;
    c->paddingBottom = paddingBottom;
    return c;
}

void ShopListView::SetItemCount(int count) {
    itemCount_ = std::max(0, count);
    engine::Node* content = content_.Get();
    engine::Node* tpl = template_.Get();
    if (!content || !tpl) return;
    while (int(cells_.size()) < itemCount_) cells_.emplace_back(tpl->Clone(content));
    NotifyListChanged();
}

void ShopListView::NotifyListChanged() {
    for (size_t i = 0; i < cells_.size(); ++i)
        if (engine::Node* c = cells_[i].Get()) {
            const bool used = int(i) < itemCount_;
            c->SetActive(used);
            if (used && binder_) binder_(c, int(i));
        }
    Relayout();
}

void ShopListView::SetPosition(float position) {
    const float pitch = cellSize.y + spacing.y;
    // Rounds to the nearest row: with cells 210 high and spacing 14 the pitch is 224, so 300
    // becomes 224 and 340 becomes 448.
    position_ = std::max(0.0f, std::round(position / pitch) * pitch);
    Relayout();
}

engine::Node* ShopListView::CellOfItem(int index) const {
    if (index < 0 || index >= itemCount_ || size_t(index) >= cells_.size()) return nullptr;
    engine::Node* c = cells_[size_t(index)].Get();
    return c && c->ActiveSelf() ? c : nullptr;
}

void ShopListView::Relayout() {
    const float pitch = cellSize.y + spacing.y;
    const float top = GetNode()->Size().y * 0.5f - paddingTop;
    const float bottom = -GetNode()->Size().y * 0.5f;
    for (size_t i = 0; i < cells_.size(); ++i) {
        engine::Node* c = cells_[i].Get();
        if (!c) continue;
        const float y = top - float(i) * pitch + position_ - cellSize.y * 0.5f;
        c->SetLocalPosition({0, y, 0});
        // The half pixel absorbs float rounding, which could otherwise hide a row that fits
        // exactly.
        const bool fits = y + cellSize.y * 0.5f <= top + 0.5f && y - cellSize.y * 0.5f >= bottom - 0.5f;
        c->SetActive(int(i) < itemCount_ && fits);
    }
}
#endif

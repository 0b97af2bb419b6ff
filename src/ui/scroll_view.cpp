#include "ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/rect_mask.h"

namespace {

// How far content pulled past an end follows the finger: less and less, never more than the
// frame's height.
float RubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize * (overStretch < 0 ? -1.f : 1.f);
}

// A critically damped spring towards target (the usual game "smooth damp"); velocity is kept
// between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Do not overshoot the target.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

}  // namespace

void ScrollView::Awake() {
    engine::Node* n = GetNode();
    if (!n->GetComponent<engine::RectMask>()) n->AddComponent<engine::RectMask>();
    // The frame takes the drags that start between cells.
    if (!n->GetComponent<engine::TouchArea>()) n->AddComponent<engine::TouchArea>();
    // A copied view takes over the copied content, without the copied cells (it makes its own);
    // a new one makes its content.
    if (!content_)
        for (const auto& child : n->Children())
            if (child->Name() == "Content") {
                content_ = engine::WeakRef<engine::Node>(child.get());
                for (const auto& cell : child->Children()) cell->Destroy();
            }
    if (!content_) {
        engine::Node* c = n->AddChild("Content");
        c->SetAnchor({0.5f, 1.f});
        c->SetPivot({0.5f, 1.f});
        content_ = engine::WeakRef<engine::Node>(c);
    }
    dirty_ = true;
}

std::unique_ptr<engine::Component> ScrollView::Clone() const {
    auto copy = std::make_unique<ScrollView>();
    copy->columns = columns;
    copy->cellSize = cellSize;
    copy->spacing = spacing;
    copy->paddingTop = paddingTop;
    copy->paddingBottom = paddingBottom;
    copy->decelerationRate = decelerationRate;
    copy->elasticity = elasticity;
    copy->stopSpeed = stopSpeed;
    copy->binder_ = binder_;
    copy->template_ = template_;
    copy->itemCount_ = itemCount_;
    return copy;
}

void ScrollView::SetCellTemplate(engine::Node* cellTemplate) {
    template_ = engine::WeakRef<engine::Node>(cellTemplate);
    if (cellTemplate) cellTemplate->SetActive(false);
    // Cells of an earlier template go.
    for (Cell& c : pool_)
        if (c.node) c.node->Destroy();
    pool_.clear();
    dirty_ = true;
}

void ScrollView::SetItemCount(int count) {
    itemCount_ = std::max(0, count);
    NotifyListChanged();
}

void ScrollView::NotifyListChanged() {
    for (Cell& c : pool_) c.item = -1;
    position_ = std::clamp(position_, 0.f, MaxPosition());
    dirty_ = true;
}

float ScrollView::ViewHeight() const { return GetNode() ? GetNode()->Size().y : 0; }

float ScrollView::ContentHeight() const {
    const int cols = std::max(1, columns);
    const int rows = (itemCount_ + cols - 1) / cols;
    return paddingTop + paddingBottom + (rows > 0 ? rows * cellSize.y + (rows - 1) * spacing.y : 0);
}

float ScrollView::MaxPosition() const { return std::max(0.f, ContentHeight() - ViewHeight()); }

void ScrollView::SetPosition(float position) {
    position_ = std::clamp(position, 0.f, MaxPosition());
    lastPosition_ = position_;
    velocity_ = 0;
    dirty_ = true;
    // A jump shows its cells at once, so whoever asked finds them without waiting a frame.
    if (GetNode() && GetNode()->ActiveInHierarchy()) Relayout();
}

void ScrollView::ScrollToItem(int index) {
    const int cols = std::max(1, columns);
    SetPosition(paddingTop + float(std::max(0, index) / cols) * RowPitch() - paddingTop);
}

void ScrollView::ScrollToItemCentered(int index) {
    const int cols = std::max(1, columns);
    const float rowTop = paddingTop + float(std::max(0, index) / cols) * RowPitch();
    SetPosition(rowTop + cellSize.y * 0.5f - ViewHeight() * 0.5f);
}

bool ScrollView::IsMoving() const {
    return !dragging_ && (velocity_ != 0 || position_ < 0 || position_ > MaxPosition());
}

engine::Node* ScrollView::CellOfItem(int index) const {
    for (const Cell& c : pool_)
        if (c.item == index && c.node && c.node->ActiveSelf()) return c.node.Get();
    return nullptr;
}

int ScrollView::CellCount() const {
    int n = 0;
    for (const Cell& c : pool_) n += c.node ? 1 : 0;
    return n;
}

int ScrollView::ActiveCellCount() const {
    int n = 0;
    for (const Cell& c : pool_) n += (c.node && c.node->ActiveSelf()) ? 1 : 0;
    return n;
}

float ScrollView::UnitsPerReferencePixel() const {
    // Reference pixels are canvas units; a scaled frame moves its content in its own units.
    const float s = GetNode() ? GetNode()->LossyScale().y : 1;
    return s > 0.0001f ? 1 / s : 1;
}

void ScrollView::OnBeginDrag(engine::Vec2, engine::Vec2) {
    dragging_ = true;
    dragStartPosition_ = position_;
    dragDistance_ = 0;
    // The drag starts once the finger has moved the threshold; that travel counts too, below.
}

void ScrollView::OnDrag(engine::Vec2, engine::Vec2 delta) {
    if (!dragging_) return;
    // A finger moving up (screen y falling) pulls the content up: towards the end of the list.
    dragDistance_ += -delta.y * UnitsPerReferencePixel();
    float p = dragStartPosition_ + dragDistance_;
    const float max = MaxPosition();
    const float view = ViewHeight();
    if (p < 0) p = RubberDelta(p, view);
    else if (p > max) p = max + RubberDelta(p - max, view);
    position_ = p;
    dirty_ = true;
}

void ScrollView::OnEndDrag(engine::Vec2) { dragging_ = false; }

void ScrollView::OnScroll(float dy) {
    dragging_ = false;
    SetPosition(position_ + dy * UnitsPerReferencePixel());
}

void ScrollView::OnDisable() {
    dragging_ = false;
    velocity_ = 0;
    position_ = std::clamp(position_, 0.f, MaxPosition());
}

void ScrollView::LateUpdate(float dt) {
    if (dt > 0) {
        const float max = MaxPosition();
        if (dragging_) {
            // The speed the content has under the finger, smoothed over a few frames.
            const float now = (position_ - lastPosition_) / dt;
            velocity_ += (now - velocity_) * std::min(1.f, dt * 10);
        } else if (position_ < 0 || position_ > max) {
            const float target = position_ < 0 ? 0 : max;
            position_ = SmoothDamp(position_, target, velocity_, elasticity, dt);
            if (std::fabs(position_ - target) < 0.1f) {
                position_ = target;
                velocity_ = 0;
            }
            dirty_ = true;
        } else if (velocity_ != 0) {
            velocity_ *= std::pow(decelerationRate, dt);
            if (std::fabs(velocity_) < stopSpeed) velocity_ = 0;
            position_ += velocity_ * dt;
            dirty_ = true;
        }
        lastPosition_ = position_;
    }
    if (dirty_ || position_ != laidOutPosition_ || ViewHeight() != laidOutHeight_) Relayout();
}

void ScrollView::PlaceCell(engine::Node* cell, int index) const {
    const int cols = std::max(1, columns);
    const int row = index / cols, col = index % cols;
    const float pitchX = cellSize.x + spacing.x;
    const float x = (float(col) - float(cols - 1) * 0.5f) * pitchX;
    const float y = -(paddingTop + float(row) * RowPitch() + cellSize.y * 0.5f);
    cell->SetAnchor({0.5f, 1.f});
    cell->SetLocalPosition({x, y, 0});
}

void ScrollView::ApplyContentPosition() {
    engine::Node* c = content_.Get();
    if (!c) return;
    c->SetSize({GetNode()->Size().x, ContentHeight()});
    c->SetLocalPosition({0, position_, 0});
}

void ScrollView::Relayout() {
    dirty_ = false;
    laidOutPosition_ = position_;
    laidOutHeight_ = ViewHeight();
    ApplyContentPosition();
    engine::Node* content = content_.Get();
    const int cols = std::max(1, columns);
    const float pitch = RowPitch();
    const float view = ViewHeight();
    if (!content || pitch <= 0 || view <= 0) return;

    // Enough cells for the rows that can show at once: a partial row at each end.
    const size_t needed = size_t((int(std::ceil(view / pitch)) + 1) * cols);
    if (pool_.size() < needed) pool_.resize(needed);

    // Rows whose rectangle overlaps the frame.
    int first = -1, last = -1;
    if (itemCount_ > 0) {
        const float top = position_ - paddingTop;
        const int rows = (itemCount_ + cols - 1) / cols;
        const int firstRow = std::clamp(int(std::floor((top + spacing.y) / pitch)), 0, rows - 1);
        // A row starting exactly at the frame's bottom edge shows nothing.
        const int lastRow = std::clamp(int(std::ceil((top + view) / pitch)) - 1, 0, rows - 1);
        if (top + view > 0 && top < float(rows) * pitch - spacing.y) {
            first = firstRow * cols;
            last = std::min(itemCount_ - 1, (lastRow + 1) * cols - 1);
        }
    }
    first_ = first;
    last_ = last;

    // The range is contiguous and never longer than the pool, so item i always lives in slot
    // i mod pool size: a cell leaving at one end is the one the entering item reuses.
    const size_t n = pool_.size();
    for (size_t s = 0; s < n; ++s) {
        Cell& c = pool_[s];
        if (c.item >= 0 && (c.item < first || c.item > last || size_t(c.item) % n != s)) c.item = -1;
        if (c.item < 0 && c.node && c.node->ActiveSelf()) c.node->SetActive(false);
    }
    if (first < 0) return;
    for (int i = first; i <= last; ++i) {
        Cell& c = pool_[size_t(i) % n];
        if (c.item == i) continue;
        if (!c.node) {
            engine::Node* templ = template_.Get();
            if (!templ) {
                engine::log::Err("ScrollView", "'{}' has no cell template", GetNode()->Name());
                return;
            }
            engine::Node* made = templ->Clone(content);
            c.node = engine::WeakRef<engine::Node>(made);
        }
        c.item = i;
        PlaceCell(c.node.Get(), i);
        if (!c.node->ActiveSelf()) c.node->SetActive(true);
        if (binder_) binder_(c.node.Get(), i);
    }
}

#pragma once
// ScrollView: a vertically scrolling, virtualised grid. The game gives it an item count, a cell
// template and a binding (item index -> what the cell shows); the view keeps only the cells on
// screen, cloned from the template, and re-binds them to new items as they scroll out at one
// end and in at the other. Nothing is created or freed while scrolling once the screen's worth
// of cells exists.
//
//   auto* grid = node->AddComponent<ScrollView>();      // the node's rectangle is the frame
//   grid->columns = 4; grid->cellSize = {220, 250}; grid->spacing = {20, 20};
//   grid->SetCellTemplate(templateNode);               // an inactive node, cloned per cell
//   grid->SetBinder([](engine::Node* cell, int index) { ... });
//   grid->SetItemCount(1000);                          // the list-changed notice
//
// Motion, as players know it from phone lists: a drag moves the content with the finger (it
// starts once the finger has moved kDragThreshold, so a tap on a cell stays a tap); released,
// the content coasts at the speed it had and slows down (decelerationRate: the share of the
// speed kept after one second); dragged past an end it follows the finger less and less
// (rubber band) and springs back once released (elasticity: the spring's time in seconds).
// The mouse wheel and the automation's `scroll NAME DY` move it at once, clamped at the ends.
//
// The frame clips what the cells draw and the touches they take (RectMask). Positions: 0 shows
// the top of the content; MaxPosition() shows its end. Motion advances in LateUpdate, by the
// frame's game time.
#include <functional>
#include <vector>

#include "engine/handle.h"
#include "engine/input.h"
#include "engine/node.h"

class ScrollView : public engine::Component, public engine::DragHandler, public engine::ScrollHandler {
public:
    using Binder = std::function<void(engine::Node* cell, int index)>;

    // ---- the grid's layout, in the frame's units (reference pixels under a canvas)
    int columns = 1;
    engine::Vec2 cellSize{200, 200};
    engine::Vec2 spacing{0, 0};
    float paddingTop = 0;
    float paddingBottom = 0;

    // ---- motion
    /// Share of the coasting speed kept after one second.
    float decelerationRate = 0.135f;
    /// Seconds the content takes to spring back after being pulled past an end.
    float elasticity = 0.1f;
    /// Below this speed (units per second) coasting stops.
    float stopSpeed = 1.0f;

    /// The node cloned for each cell (kept inactive; may live anywhere).
    void SetCellTemplate(engine::Node* cellTemplate);
    /// Called whenever a cell is given an item to show.
    void SetBinder(Binder binder) { binder_ = std::move(binder); }
    /// The list changed: the number of items, and every cell on screen is bound anew.
    void SetItemCount(int count);
    /// The list's items changed without changing their number: every cell is bound anew.
    void NotifyListChanged();
    int ItemCount() const { return itemCount_; }

    /// Scroll position: 0 at the top, MaxPosition() at the end (beyond while stretched).
    float Position() const { return position_; }
    float MaxPosition() const;
    /// Height of all rows with the paddings.
    float ContentHeight() const;
    /// Jumps to a position (clamped) and stops any motion; the cells there are bound at once.
    void SetPosition(float position);
    /// Jumps so that the row of an item is at the top (as far as the content allows).
    void ScrollToItem(int index);
    /// Jumps so that the row of an item is in the middle of the frame (as far as the content allows).
    void ScrollToItemCentered(int index);
    /// Speed of the content, units per second, positive towards the end.
    float Velocity() const { return velocity_; }
    bool IsDragging() const { return dragging_; }
    /// True while the content coasts or springs back.
    bool IsMoving() const;

    /// The node that holds the cells and moves with the scroll.
    engine::Node* Content() const { return content_.Get(); }
    /// The cell now showing an item, or null when the item is not on screen.
    engine::Node* CellOfItem(int index) const;
    /// Cells made so far (active or waiting), and those on screen now.
    int CellCount() const;
    int ActiveCellCount() const;
    /// The first and last item on screen (-1, -1 when none).
    int FirstVisibleItem() const { return first_; }
    int LastVisibleItem() const { return last_; }

    // ---- input
    void OnBeginDrag(engine::Vec2 pressAt, engine::Vec2 at) override;
    void OnDrag(engine::Vec2 at, engine::Vec2 delta) override;
    void OnEndDrag(engine::Vec2 at) override;
    void OnScroll(float dy) override;

    void Awake() override;
    void LateUpdate(float dt) override;
    void OnDisable() override;
    /// A copy has the settings, not the cells (a cloned view makes its own).
    std::unique_ptr<engine::Component> Clone() const override;

private:
    struct Cell {
        engine::WeakRef<engine::Node> node;
        int item = -1;
    };
    float RowPitch() const { return cellSize.y + spacing.y; }
    float ViewHeight() const;
    float UnitsPerReferencePixel() const;
    void Relayout();
    void PlaceCell(engine::Node* cell, int index) const;
    void ApplyContentPosition();

    Binder binder_;
    engine::WeakRef<engine::Node> template_;
    engine::WeakRef<engine::Node> content_;
    std::vector<Cell> pool_;
    int itemCount_ = 0;
    float position_ = 0;
    float velocity_ = 0;
    float lastPosition_ = 0;
    bool dragging_ = false;
    float dragStartPosition_ = 0;
    float dragDistance_ = 0;  // finger travel since the drag began, frame units, down the list
    bool dirty_ = true;
    float laidOutPosition_ = -1e30f;
    float laidOutHeight_ = -1;
    int first_ = -1;
    int last_ = -1;
};

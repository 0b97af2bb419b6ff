#pragma once
// A UI canvas. A root canvas (one with no canvas above it) covers the screen: its node's size is
// set to the canvas size in reference pixels, origin at the centre, y up, scaled to the screen
// by the canvas scaler settings (reference resolution and match between width and height).
// A nested canvas with overrideSorting draws its subtree as a batch of its own on its own
// sorting layer and order, e.g. to lift one button above a tutorial overlay. Canvases sort with
// world sprites by (layer, order); inside a canvas, UI draws in tree order.
#include <string_view>

#include "engine/math_types.h"
#include "engine/node.h"
#include "engine/screen_fit.h"

namespace engine {

class Canvas : public ComponentBase<Canvas> {
public:
    /// The canvas scaler: reference resolution in pixels.
    Vec2 referenceResolution = screen_fit::kReferenceResolution;
    /// The canvas scaler: 0 keeps the reference width, 1 the reference height.
    float matchWidthOrHeight = 0;
    /// A nested canvas drawn as its own batch on its own layer/order.
    bool overrideSorting = false;

    void SetSortingLayer(std::string_view name);
    void SetSortingLayerIndex(int index) { layer_ = index; }
    int SortingLayer() const { return layer_; }
    void SetSortingOrder(int order) { order_ = order; }
    int SortingOrder() const { return order_; }

    /// True when no canvas lies above this one.
    bool IsRoot() const;
    /// Screen pixels per reference pixel of the root canvas for the current screen.
    float ScaleFactor() const;
    /// Canvas size in reference pixels for the current screen.
    Vec2 CanvasSize() const;
    /// Sets the node's size to the canvas size (root canvases only); done on enable and
    /// whenever the screen size changes.
    void Refresh();

    /// Maps the canvas node's local space (reference pixels, origin centre, y up) to window
    /// pixels (origin top left, y down).
    Node::Affine CanvasToWindow() const;
    /// Window pixels to the canvas node's local space.
    Vec2 WindowToCanvas(Vec2 windowPx) const;
    /// Canvas local space to window pixels.
    Vec2 CanvasToWindowPoint(Vec2 canvasPoint) const;
    /// Reference pixels (origin top left of the canvas, y down) to canvas local space.
    Vec2 ReferenceToCanvas(Vec2 referencePx) const;
    /// Canvas local space to reference pixels (origin top left, y down).
    Vec2 CanvasToReference(Vec2 canvasPoint) const;

    /// The topmost canvas at or above a node; nullptr for world nodes.
    static Canvas* RootOf(const Node* node);
    /// The canvas whose batch a node draws in: the nearest enabled canvas at or above it that is
    /// a root or overrides sorting.
    static Canvas* SortingCanvasOf(const Node* node);

    void OnEnable() override { Refresh(); }
    void LateUpdate(float dt) override;

private:
    int layer_ = 0;
    int order_ = 0;
    int fittedVersion_ = -1;
};

}  // namespace engine

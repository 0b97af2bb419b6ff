/*
 * Sizes a root canvas to the screen and converts between window pixels, reference pixels and
 * canvas-local points. Scale and size come from the topmost enabled canvas, so a nested canvas
 * follows its root's scaler settings rather than its own. The node is resized in Refresh, which
 * runs on enable and again from LateUpdate once the screen's size version has changed.
 */
#include "engine/canvas.h"

#include "engine/drawable.h"
#include "engine/screen.h"
#include "engine/sorting_layers.h"

namespace engine {

void Canvas::SetSortingLayer(std::string_view name) { layer_ = SortingLayerIndex(name); }

bool Canvas::IsRoot() const {
    const Node* n = GetNode();
    if (!n) return true;
    for (const Node* p = n->Parent(); p; p = p->Parent())
        if (auto* c = p->GetComponent<Canvas>(); c && c->IsEnabled()) return false;
    return true;
}

float Canvas::ScaleFactor() const {
    const Canvas* root = RootOf(GetNode());
    if (!root) root = this;
    return screen_fit::CanvasScaleFactor(screen::Size(), root->referenceResolution, root->matchWidthOrHeight);
}

Vec2 Canvas::CanvasSize() const {
    const Canvas* root = RootOf(GetNode());
    if (!root) root = this;
    return screen_fit::CanvasSize(screen::Size(), root->referenceResolution, root->matchWidthOrHeight);
}

void Canvas::Refresh() {
    // Recorded before the early return, so a nested canvas does not call Refresh again every
    // frame.
    fittedVersion_ = screen::SizeVersion();
    if (!GetNode() || !IsRoot()) return;
    GetNode()->SetSize(CanvasSize());
}

void Canvas::LateUpdate(float) {
    if (fittedVersion_ != screen::SizeVersion()) Refresh();
}

// The result takes world space to window pixels, which is why the point conversions compose the
// node's world matrix onto it. With a scale of 0.5 on a 540 x 960 screen, root-local (100, 200)
// becomes (270 + 50, 480 - 100) = (320, 380).
Node::Affine Canvas::CanvasToWindow() const {
    const Canvas* root = RootOf(GetNode());
    if (!root) root = this;
    const float s = ScaleFactor();
    Node::Affine toWindow;
    toWindow.a = s;
    toWindow.d = -s;
    toWindow.tx = float(screen::Width()) * 0.5f;
    toWindow.ty = float(screen::Height()) * 0.5f;
    // The root's own node transform is undone, so the canvas always covers the screen.
    if (root->GetNode()) return Compose(toWindow, Invert(root->GetNode()->WorldMatrix()));
    return toWindow;
}

Vec2 Canvas::WindowToCanvas(Vec2 windowPx) const {
    // Into the root canvas's local space, then into this canvas's node space.
    Node::Affine m = CanvasToWindow();
    if (GetNode()) m = Compose(m, GetNode()->WorldMatrix());
    return Apply(Invert(m), windowPx);
}

Vec2 Canvas::CanvasToWindowPoint(Vec2 canvasPoint) const {
    Node::Affine m = CanvasToWindow();
    if (GetNode()) m = Compose(m, GetNode()->WorldMatrix());
    return Apply(m, canvasPoint);
}

// On a 1080 x 1920 canvas the top left corner (0, 0) becomes (-540, 960).
Vec2 Canvas::ReferenceToCanvas(Vec2 referencePx) const {
    const Vec2 size = CanvasSize();
    return {referencePx.x - size.x * 0.5f, size.y * 0.5f - referencePx.y};
}

Vec2 Canvas::CanvasToReference(Vec2 canvasPoint) const {
    const Vec2 size = CanvasSize();
    return {canvasPoint.x + size.x * 0.5f, size.y * 0.5f - canvasPoint.y};
}

Canvas* Canvas::RootOf(const Node* node) {
    Canvas* found = nullptr;
    // The walk does not stop at the first match: the last enabled canvas found, the outermost,
    // wins.
    for (const Node* n = node; n; n = n->Parent())
        if (auto* c = n->GetComponent<Canvas>(); c && c->IsEnabled()) found = c;
    return found;
}

Canvas* Canvas::SortingCanvasOf(const Node* node) {
    for (const Node* n = node; n; n = n->Parent()) {
        auto* c = n->GetComponent<Canvas>();
        if (!c || !c->IsEnabled()) continue;
        // An enabled nested canvas without overrideSorting is passed over, so its nodes draw in
        // the batch of a canvas further up.
        if (c->overrideSorting || c->IsRoot()) return c;
    }
    return nullptr;
}

}  // namespace engine

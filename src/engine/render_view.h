#pragma once
// What the renderer's drawing and its digest of the frame share: the main camera's view of the
// frame, each collected item's map to window pixels, and small sums of window rectangles.
#include <SDL.h>

#include <cstdint>

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/renderer.h"
#include "engine/screen.h"

namespace engine::render_view {

/// The main camera's view and background, or the plain screen.
struct FrameView {
    CameraView view;
    Color background = Color::Black();
    FrameView() {
        view.screenPx = screen::Size();
        if (const Camera* cam = Camera::Main()) {
            view = cam->View();
            background = cam->background;
        }
    }
};

/// Maps each item's node to window pixels, computing a batch's canvas map once per run of it.
class ItemMaps {
public:
    explicit ItemMaps(const Node::Affine& worldToScreen) : worldToScreen_(worldToScreen) {}
    template <typename Batches>
    Node::Affine Of(const Renderer::Item& it, const Batches& batches) {
        if (it.batch < 0) return Compose(worldToScreen_, it.node->WorldMatrix());
        if (it.batch != lastBatch_) {
            canvasToWindow_ = batches[size_t(it.batch)].root->CanvasToWindow();
            lastBatch_ = it.batch;
        }
        return Compose(canvasToWindow_, it.node->WorldMatrix());
    }

private:
    Node::Affine worldToScreen_;
    Node::Affine canvasToWindow_;
    int32_t lastBatch_ = -2;
};


/// A rectangle grown by margin pixels on every side.
inline SDL_Rect Grown(SDL_Rect r, int margin) { return {r.x - margin, r.y - margin, r.w + 2 * margin, r.h + 2 * margin}; }

inline bool Empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

inline SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    SDL_Rect u{};
    SDL_UnionRect(&a, &b, &u);
    return u;
}

inline int64_t Area(const SDL_Rect& r) { return Empty(r) ? 0 : int64_t(r.w) * int64_t(r.h); }

}  // namespace engine::render_view

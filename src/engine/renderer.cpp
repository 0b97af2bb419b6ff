/*
 * Turns scene trees into one sorted list of items and replays that list into the SDL target. A
 * collection empties the buffers, walks the trees depth first giving items a sort key, a batch and
 * a clip, then sorts them and builds the rank tables that drawing order implies. Drawing works
 * from that result and does not walk the trees again. Items hold raw node and drawable pointers
 * plus indices into the batch and clip lists, so a collection must be drawn before its nodes are
 * destroyed and before the next one begins.
 */
#include "engine/renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/app_time.h"
#include "engine/canvas.h"
#include "engine/frame_png.h"
#include "engine/rect_mask.h"
#include "engine/render_view.h"
#include "engine/scene.h"
#include "engine/screen.h"

namespace engine {

using render_view::Empty;
using render_view::FrameView;
using render_view::ItemMaps;

void Renderer::Begin() {
    items_.clear();
    batches_.clear();
    clips_.clear();
    ranks_.clear();
    subtree_.clear();
    seq_ = 0;
    collectedFrame_ = app_time::FrameCount();
}

// Scenes share one running sequence, so on equal sort keys a later scene draws over an earlier
// one.
void Renderer::Collect(SceneManager& scenes) {
    Begin();
    scenes.ForEachScene([this](Scene& scene) {
        for (const auto& root : scene.Roots()) VisitRoot(root.get());
    });
    Finish();
}

void Renderer::Collect(std::span<Scene* const> scenes) {
    Begin();
    for (Scene* scene : scenes)
        if (scene)
            for (const auto& root : scene->Roots()) VisitRoot(root.get());
    Finish();
}

void Renderer::VisitRoot(Node* root) { Visit(root, -1, 0, 0, 0, -1); }

// The window rectangle a mask's node shows, within the clip of the masks above it.
int32_t Renderer::PushClip(const Node* node, int32_t batch, int32_t outer) {
    const Node::Affine m = Compose(batches_[size_t(batch)].root->CanvasToWindow(), node->WorldMatrix());
    const Rect r = node->LocalRect();
    // All four corners are mapped because the node may be rotated. The clip is their upright
    // bounding box: a 100 by 100 mask turned 45 degrees clips to about 141 by 141.
    const Vec2 corners[4] = {Apply(m, {r.x, r.y}), Apply(m, {r.x + r.w, r.y}), Apply(m, {r.x, r.y + r.h}),
                             Apply(m, {r.x + r.w, r.y + r.h})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    // Edges round outward so that partly covered pixels stay in: 10.4 to 20.2 gives x 10 and width
    // 11.
    SDL_Rect clip{int(std::floor(x0)), int(std::floor(y0)), 0, 0};
    clip.w = std::max(0, int(std::ceil(x1)) - clip.x);
    clip.h = std::max(0, int(std::ceil(y1)) - clip.y);
    if (outer >= 0) {
        SDL_Rect both{};
        // Masks that do not overlap leave a zero-sized clip, which hides the contents; index -1
        // would mean unclipped.
        if (!SDL_IntersectRect(&clip, &clips_[size_t(outer)], &both)) both = SDL_Rect{clip.x, clip.y, 0, 0};
        clip = both;
    }
    clips_.push_back(clip);
    return int32_t(clips_.size() - 1);
}

// Batch, sort values and clip are passed by value, so changes made here reach the node's children
// but not its siblings. An inactive or destroyed node drops its whole subtree.
void Renderer::Visit(const Node* node, int32_t batch, int batchLayer, int batchOrder, uint32_t batchSeq,
                     int32_t clip) {
    if (!node->ActiveSelf() || node->IsDestroyed()) return;
    // A canvas here starts a batch when it is a root canvas or overrides sorting.
    for (const auto& c : node->Components()) {
        const auto* canvas = dynamic_cast<const Canvas*>(c.get());
        if (!canvas || !canvas->IsEnabled()) continue;
        if (batch < 0 || canvas->overrideSorting) {
            Batch b;
            // A nested batch keeps the outermost canvas as root, since that canvas supplies the
            // map to window pixels.
            b.root = batch < 0 ? canvas : batches_[size_t(batch)].root;
            batches_.push_back(b);
            batch = int32_t(batches_.size() - 1);
            batchLayer = canvas->SortingLayer();
            batchOrder = canvas->SortingOrder();
            // Taken before the batch's items so that batches with equal layer and order stay
            // whole. If a root batch has number 0 and items 1, 2 and 5, and a nested one has
            // number 3 and item 4, the drawing order is 1, 2, 5, 4.
            batchSeq = seq_++;
        }
        break;
    }
    // Runs after the canvas check, because the clip needs a batch for its map; a mask outside a
    // canvas does nothing. The node's own drawables are clipped too.
    if (batch >= 0)
        if (const auto* mask = node->GetComponent<RectMask>(); mask && mask->IsEnabled()) clip = PushClip(node, batch, clip);
    if (batch >= 0) {
        // The node's own place in its batch, so that UI touch areas without a picture still
        // rank by tree order.
        Item it;
        it.node = node;
        it.seq = seq_++;
        it.layer = batchLayer;
        it.order = batchOrder;
        it.batchSeq = batchSeq;
        it.batch = batch;
        it.clip = clip;
        items_.push_back(it);
    }
    for (const auto& c : node->Components()) {
        if (!c->IsEnabled()) continue;
        const auto* d = dynamic_cast<const Drawable*>(c.get());
        if (!d) continue;
        Item it;
        it.drawable = d;
        it.node = node;
        it.seq = seq_++;
        if (batch >= 0) {
            it.layer = batchLayer;
            it.order = batchOrder;
            it.batchSeq = batchSeq;
            it.batch = batch;
            it.clip = clip;
        } else {
            it.layer = d->SortingLayer();
            it.order = d->SortingOrder();
            it.z = node->WorldPosition().z;
            // A world drawable is its own batch, so ties fall back to tree order.
            it.batchSeq = it.seq;
        }
        items_.push_back(it);
    }
    for (const auto& child : node->Children()) Visit(child.get(), batch, batchLayer, batchOrder, batchSeq, clip);
}

void Renderer::Finish() {
    // Every key ends in the unique tree sequence, so an unstable sort gives a stable result
    // without the temporary buffer std::stable_sort would allocate.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        // Canvas items have z 0, so on the same layer and order a world drawable at z 1 draws
        // under the canvas and one at z -1 over it.
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        if (a.batchSeq != b.batchSeq) return a.batchSeq < b.batchSeq;
        return a.seq < b.seq;
    });
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        ranks_.emplace_back(it.node, int(i));
        // World items are also recorded under each ancestor. Sorting the pairs by node, then rank,
        // puts a node's highest rank last in its run.
        if (it.batch < 0)
            for (const Node* n = it.node; n; n = n->Parent()) subtree_.emplace_back(n, int(i));
    }
    std::sort(ranks_.begin(), ranks_.end());
    std::sort(subtree_.begin(), subtree_.end());
}

DrawContext Renderer::MakeContext() const {
    DrawContext ctx;
    ctx.sdl = target_;
    ctx.vertices = &vertices_;
    ctx.indices = &indices_;
    SDL_RendererInfo info{};
    ctx.software = SDL_GetRendererInfo(target_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // The surface is handed over only when window and surface coordinates agree; a render target,
    // scale or viewport offset would shift them apart.
    if (ctx.software && frame_ && !SDL_GetRenderTarget(target_)) {
        float sx = 0, sy = 0;
        SDL_RenderGetScale(target_, &sx, &sy);
        SDL_Rect vp{};
        SDL_RenderGetViewport(target_, &vp);
        if (sx == 1 && sy == 1 && vp.x == 0 && vp.y == 0) ctx.frame = frame_;
    }
    return ctx;
}

void Renderer::DrawItems(const SDL_Rect* region) {
    const FrameView frame;
    DrawContext ctx = MakeContext();
    ItemMaps maps(frame.view.WorldToScreenMatrix());
    // Looks match items by index, so they must come from a measuring LookSignature on this same
    // collection. Unmeasured looks have empty bounds, and their items would be skipped.
    const bool measured = region && looks_.size() == items_.size();
    // The clip of the item being drawn: its mask's rectangle, within the region drawn.
    int32_t lastClip = -2;
    bool clipEmpty = false;
    SDL_RenderSetClipRect(target_, region);
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (!it.drawable) continue;
        if (measured && !SDL_HasIntersection(&looks_[i].bounds, region)) continue;
        if (it.clip != lastClip) {
            lastClip = it.clip;
            SDL_Rect clip{};
            if (it.clip < 0) {
                clipEmpty = false;
                SDL_RenderSetClipRect(target_, region);
            } else {
                clip = clips_[size_t(it.clip)];
                clipEmpty = Empty(clip) || (region && !SDL_IntersectRect(&clip, region, &clip));
                if (!clipEmpty) SDL_RenderSetClipRect(target_, &clip);
            }
        }
        if (clipEmpty) continue;
        ctx.toScreen = maps.Of(it, batches_);
        // Square root of the area scale: stretching by 2 and 8 gives 4.
        ctx.pixelsPerUnit = std::sqrt(std::fabs(ctx.toScreen.a * ctx.toScreen.d - ctx.toScreen.b * ctx.toScreen.c));
        it.drawable->Draw(ctx);
    }
    SDL_RenderSetClipRect(target_, nullptr);
}

void Renderer::DrawCollected() {
    if (!target_) return;
    const SDL_Color clear = ToSdlColor(FrameView().background);
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(target_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderSetClipRect(target_, nullptr);
    SDL_RenderClear(target_);
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
    DrawItems(nullptr);
}

void Renderer::DrawCollected(std::span<const SDL_Rect> region) {
    if (!target_) return;
    const SDL_Color clear = ToSdlColor(FrameView().background);
    for (const SDL_Rect& r : region) {
        if (Empty(r)) continue;
        SDL_RenderSetClipRect(target_, nullptr);
        // Without blending the fill replaces old pixels; a translucent background would otherwise
        // mix with the previous frame.
        SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(target_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderFillRect(target_, &r);
        SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
        DrawItems(&r);
    }
}

void Renderer::Draw(SceneManager& scenes) {
    Collect(scenes);
    DrawCollected();
}

bool Renderer::SavePng(const std::string& path, std::string* error) const {
    return SaveFramePng(target_, frame_, path, error);
}

SDL_Color Renderer::ReadPixel(int x, int y) const {
    SDL_Color c{0, 0, 0, 0};
    if (!target_) return c;
    Uint8 px[4] = {0, 0, 0, 0};
    SDL_Rect r{x, y, 1, 1};
    // RGBA32 names a byte order, so px[0] is red on any endianness. A failed read returns
    // transparent black, like a missing target.
    if (SDL_RenderReadPixels(target_, &r, SDL_PIXELFORMAT_RGBA32, px, 4) == 0) c = {px[0], px[1], px[2], px[3]};
    return c;
}

}  // namespace engine

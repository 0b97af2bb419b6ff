#include "engine/renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <string_view>
#include <cmath>
#include <tuple>

#include "engine/app_time.h"
#include "engine/canvas.h"
#include "engine/file_write.h"
#include "engine/log.h"
#include "engine/rect_mask.h"
#include "engine/scene.h"
#include "engine/screen.h"

namespace engine {

void Renderer::Begin() {
    items_.clear();
    batches_.clear();
    clips_.clear();
    ranks_.clear();
    subtree_.clear();
    seq_ = 0;
    collectedFrame_ = app_time::FrameCount();
}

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
    const Vec2 corners[4] = {Apply(m, {r.x, r.y}), Apply(m, {r.x + r.w, r.y}), Apply(m, {r.x, r.y + r.h}),
                             Apply(m, {r.x + r.w, r.y + r.h})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    SDL_Rect clip{int(std::floor(x0)), int(std::floor(y0)), 0, 0};
    clip.w = std::max(0, int(std::ceil(x1)) - clip.x);
    clip.h = std::max(0, int(std::ceil(y1)) - clip.y);
    if (outer >= 0) {
        SDL_Rect both{};
        if (!SDL_IntersectRect(&clip, &clips_[size_t(outer)], &both)) both = SDL_Rect{clip.x, clip.y, 0, 0};
        clip = both;
    }
    clips_.push_back(clip);
    return int32_t(clips_.size() - 1);
}

void Renderer::Visit(const Node* node, int32_t batch, int batchLayer, int batchOrder, uint32_t batchSeq,
                     int32_t clip) {
    if (!node->ActiveSelf() || node->IsDestroyed()) return;
    // A canvas here starts a batch when it is a root canvas or overrides sorting.
    for (const auto& c : node->Components()) {
        const auto* canvas = dynamic_cast<const Canvas*>(c.get());
        if (!canvas || !canvas->IsEnabled()) continue;
        if (batch < 0 || canvas->overrideSorting) {
            Batch b;
            b.root = batch < 0 ? canvas : batches_[size_t(batch)].root;
            batches_.push_back(b);
            batch = int32_t(batches_.size() - 1);
            batchLayer = canvas->SortingLayer();
            batchOrder = canvas->SortingOrder();
            batchSeq = seq_++;
        }
        break;
    }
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
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        if (a.batchSeq != b.batchSeq) return a.batchSeq < b.batchSeq;
        return a.seq < b.seq;
    });
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        ranks_.emplace_back(it.node, int(i));
        if (it.batch < 0)
            for (const Node* n = it.node; n; n = n->Parent()) subtree_.emplace_back(n, int(i));
    }
    std::sort(ranks_.begin(), ranks_.end());
    std::sort(subtree_.begin(), subtree_.end());
}

namespace {
// The highest rank recorded for a node in a list sorted by (node, rank).
int MaxRank(const std::vector<std::pair<const Node*, int>>& list, const Node* node) {
    auto it = std::upper_bound(list.begin(), list.end(), std::make_pair(node, INT32_MAX));
    if (it == list.begin()) return -1;
    --it;
    return it->first == node ? it->second : -1;
}
}  // namespace

int Renderer::SubtreeRank(const Node* node) const { return MaxRank(subtree_, node); }

void Renderer::PickRank(const Node& node, int64_t& rankHigh, int64_t& rankLow) {
    if (scenes_ && collectedFrame_ != app_time::FrameCount()) Collect(*scenes_);
    if (Canvas::RootOf(&node)) {
        rankHigh = 1;
        rankLow = DrawRank(&node);
        return;
    }
    // World: nearer (smaller z) first, in steps of 1/1000 unit; then what draws on top.
    rankHigh = 0;
    const double z = node.WorldPosition().z;
    const int64_t nearness = int64_t(std::llround(-z * 1000.0));
    rankLow = nearness * (int64_t(1) << 24) + int64_t(SubtreeRank(&node) + 1);
}

bool Renderer::ScreenToSpace(const Node& node, Vec2 screenRef, Vec2& spacePoint) {
    const Vec2 window = ReferenceToWindow(screenRef);
    if (const Canvas* root = Canvas::RootOf(&node)) {
        spacePoint = Apply(Invert(root->CanvasToWindow()), window);
        return true;
    }
    CameraView view;
    view.screenPx = screen::Size();
    if (const Camera* cam = Camera::Main()) view = cam->View();
    spacePoint = view.ScreenToWorld(window);
    return true;
}

bool Renderer::NodeToReference(const Node& node, Vec2& screenRef) {
    const Vec2 centre = node.LocalRect().Center();
    Vec2 window;
    if (const Canvas* root = Canvas::RootOf(&node)) {
        window = Apply(Compose(root->CanvasToWindow(), node.WorldMatrix()), centre);
    } else {
        CameraView view;
        view.screenPx = screen::Size();
        if (const Camera* cam = Camera::Main()) view = cam->View();
        window = view.WorldToScreen(node.LocalToWorld(centre));
    }
    screenRef = WindowToReference(window);
    return true;
}

int Renderer::DrawRank(const Node* node) const { return MaxRank(ranks_, node); }

namespace {

// The main camera's view and background, or the plain screen.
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

// Maps each item's node to window pixels, computing a batch's canvas map once per run of it.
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

// A rectangle grown by margin pixels on every side.
SDL_Rect Grown(SDL_Rect r, int margin) { return {r.x - margin, r.y - margin, r.w + 2 * margin, r.h + 2 * margin}; }

bool Empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    SDL_Rect u{};
    SDL_UnionRect(&a, &b, &u);
    return u;
}

int64_t Area(const SDL_Rect& r) { return Empty(r) ? 0 : int64_t(r.w) * int64_t(r.h); }

}  // namespace

DrawContext Renderer::MakeContext() const {
    DrawContext ctx;
    ctx.sdl = target_;
    ctx.vertices = &vertices_;
    ctx.indices = &indices_;
    SDL_RendererInfo info{};
    ctx.software = SDL_GetRendererInfo(target_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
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
        SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(target_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderFillRect(target_, &r);
        SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
        DrawItems(&r);
    }
}

uint64_t Renderer::LookSignature(bool measure) {
    const FrameView frame;
    LookHash hash;
    if (Camera::Main()) hash.Add(frame.background);
    hash.Add(frame.view.screenPx);
    const Node::Affine worldToScreen = frame.view.WorldToScreenMatrix();
    hash.Add(worldToScreen);
    frameDigest_ = hash.Value();
    // Each drawable's own digest and the pixels it covers, measured by drawing it without drawing.
    const SDL_Rect screenRect{0, 0, int(frame.view.screenPx.x), int(frame.view.screenPx.y)};
    DrawContext ctx = MakeContext();
    DrawBounds bounds;
    ctx.measure = &bounds;
    ItemMaps maps(worldToScreen);
    looks_.resize(items_.size());
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        Look& look = looks_[i];
        look = Look{};
        if (!it.drawable) continue;
        LookHash own;
        own.Add(it.drawable);
        if (it.clip >= 0) own.Add(clips_[size_t(it.clip)]);
        ctx.toScreen = maps.Of(it, batches_);
        own.Add(ctx.toScreen);
        it.drawable->AddLook(own);
        look.drawable = it.drawable;
        look.digest = own.Value();
        hash.Add(look.digest);
        if (!measure) continue;
        bounds = DrawBounds{};
        ctx.pixelsPerUnit = std::sqrt(std::fabs(ctx.toScreen.a * ctx.toScreen.d - ctx.toScreen.b * ctx.toScreen.c));
        it.drawable->Draw(ctx);
        if (bounds.Empty()) continue;
        // Filtering and the rasteriser's rounding reach a pixel or so past the corners.
        SDL_Rect r{int(std::floor(bounds.x0)), int(std::floor(bounds.y0)), 0, 0};
        r.w = int(std::ceil(bounds.x1)) - r.x;
        r.h = int(std::ceil(bounds.y1)) - r.y;
        r = Grown(r, kBoundsMargin);
        SDL_Rect within{};
        if (!SDL_IntersectRect(&r, &screenRect, &within)) continue;
        if (it.clip >= 0 && !SDL_IntersectRect(&within, &clips_[size_t(it.clip)], &within)) continue;
        look.bounds = within;
        // What it covers opaque, kept only when it stays a rectangle on the screen.
        Rect part;
        const Node::Affine& m = ctx.toScreen;
        if (!it.drawable->OpaqueRect(part) || std::fabs(m.b) > 1e-4f * std::fabs(m.a) ||
            std::fabs(m.c) > 1e-4f * std::fabs(m.d))
            continue;
        const Vec2 p0 = Apply(m, {part.x, part.y}), p1 = Apply(m, {part.x + part.w, part.y + part.h});
        // Whole pixels inside it, one more in for the rasteriser's edge.
        const int ox0 = int(std::ceil(std::min(p0.x, p1.x))) + 1, ox1 = int(std::floor(std::max(p0.x, p1.x))) - 1;
        const int oy0 = int(std::ceil(std::min(p0.y, p1.y))) + 1, oy1 = int(std::floor(std::max(p0.y, p1.y))) - 1;
        SDL_Rect opaque{ox0, oy0, ox1 - ox0, oy1 - oy0};
        if (!Empty(opaque) && SDL_IntersectRect(&opaque, &within, &opaque)) look.opaque = opaque;
    }
    return hash.Value();
}

bool Renderer::ChangedRegions(std::vector<SDL_Rect>& out) const {
    out.clear();
    if (!shownValid_ || frameDigest_ != shownFrameDigest_ || looks_.size() != items_.size()) return false;
    size_t a = 0, b = 0;
    auto nextDrawn = [](const std::vector<Look>& list, size_t& k) {
        while (k < list.size() && !list[k].drawable) ++k;
        return k < list.size();
    };
    for (;; ++a, ++b) {
        const bool moreShown = nextDrawn(shown_, a), moreNow = nextDrawn(looks_, b);
        if (moreShown != moreNow) return false;
        if (!moreShown) break;
        const Look& was = shown_[a];
        const Look& is = looks_[b];
        // Pointers are only compared, never followed: the old drawable may be gone.
        if (was.drawable != is.drawable) return false;
        if (was.digest == is.digest) continue;
        for (const SDL_Rect& r : {was.bounds, is.bounds})
            if (!Empty(r)) AddVisibleParts(r, b, out);
    }
    // Overlapping rectangles are joined, and a few at most are kept: each costs a pass over
    // the collection.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < out.size() && !merged; ++i)
            for (size_t j = i + 1; j < out.size() && !merged; ++j)
                if (SDL_HasIntersection(&out[i], &out[j])) {
                    out[i] = Union(out[i], out[j]);
                    out.erase(out.begin() + std::ptrdiff_t(j));
                    merged = true;
                }
        if (!merged && out.size() > kMaxRegions) {
            // Join the two whose union adds the least.
            size_t bi = 0, bj = 1;
            int64_t best = INT64_MAX;
            for (size_t i = 0; i < out.size(); ++i)
                for (size_t j = i + 1; j < out.size(); ++j) {
                    const int64_t growth = Area(Union(out[i], out[j])) - Area(out[i]) - Area(out[j]);
                    if (growth < best) best = growth, bi = i, bj = j;
                }
            out[bi] = Union(out[bi], out[bj]);
            out.erase(out.begin() + std::ptrdiff_t(bj));
            merged = true;
        }
    }
    int64_t changed = 0;
    for (const SDL_Rect& r : out) changed += Area(r);
    const Vec2 size = screen::Size();
    if (double(changed) > kMostOfTheScreen * double(size.x) * double(size.y)) {
        out.clear();
        return false;
    }
    return true;
}

void Renderer::AddVisibleParts(const SDL_Rect& r, size_t index, std::vector<SDL_Rect>& out) const {
    // Whatever drew before an opaque drawable is painted over by it; what it paints itself, and
    // anything after it, has its own place in the changes when it changed. The rectangle is cut
    // by each one over it into the pieces left beside it; too many pieces, and it stays whole.
    constexpr size_t kMaxPieces = 16;
    pieces_.assign(1, r);
    for (size_t k = index + 1; k < looks_.size() && !pieces_.empty(); ++k) {
        const SDL_Rect& o = looks_[k].opaque;
        if (Empty(o)) continue;
        cut_.clear();
        for (const SDL_Rect& p : pieces_) {
            SDL_Rect in{};
            if (!SDL_IntersectRect(&p, &o, &in)) {
                cut_.push_back(p);
                continue;
            }
            // Above, below, then left and right of the covered part.
            if (in.y > p.y) cut_.push_back({p.x, p.y, p.w, in.y - p.y});
            if (in.y + in.h < p.y + p.h) cut_.push_back({p.x, in.y + in.h, p.w, p.y + p.h - in.y - in.h});
            if (in.x > p.x) cut_.push_back({p.x, in.y, in.x - p.x, in.h});
            if (in.x + in.w < p.x + p.w) cut_.push_back({in.x + in.w, in.y, p.x + p.w - in.x - in.w, in.h});
        }
        if (cut_.size() > kMaxPieces) {
            out.push_back(r);
            return;
        }
        pieces_.swap(cut_);
    }
    out.insert(out.end(), pieces_.begin(), pieces_.end());
}

void Renderer::MarkShown() {
    shown_ = looks_;
    shownFrameDigest_ = frameDigest_;
    shownValid_ = looks_.size() == items_.size();
}

void Renderer::Draw(SceneManager& scenes) {
    Collect(scenes);
    DrawCollected();
}

namespace {

// An SDL stream that appends to a byte string, so the PNG is made in memory and written to the
// disk by code that checks every write.
SDL_RWops* OpenAppendStream(std::string& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &bytes;
    rw->size = [](SDL_RWops* c) -> Sint64 { return Sint64(static_cast<std::string*>(c->hidden.unknown.data1)->size()); };
    rw->seek = [](SDL_RWops* c, Sint64, int whence) -> Sint64 {
        // libpng only ever asks where the end is.
        if (whence != RW_SEEK_END && whence != RW_SEEK_CUR) return SDL_SetError("seek in a PNG being written");
        return Sint64(static_cast<std::string*>(c->hidden.unknown.data1)->size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t n) -> size_t {
        static_cast<std::string*>(c->hidden.unknown.data1)->append(static_cast<const char*>(p), size * n);
        return n;
    };
    rw->close = [](SDL_RWops* c) -> int {
        SDL_FreeRW(c);
        return 0;
    };
    return rw;
}

}  // namespace

bool Renderer::SavePng(const std::string& path, std::string* errorOut) const {
    std::string error;
    auto fail = [&](std::string why) {
        error = std::move(why);
        log::Err("Render", "cannot save '{}': {}", path, error);
        if (errorOut) *errorOut = error;
        return false;
    };
    if (!target_) return fail("nothing is drawn");
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(target_, &w, &h) != 0 || w <= 0 || h <= 0) return fail(SDL_GetError());
    // A frame drawn into memory is written as it is; a window's frame is read back first.
    const bool direct = frame_ && !SDL_GetRenderTarget(target_) && frame_->w == w && frame_->h == h &&
                        frame_->format->format == SDL_PIXELFORMAT_RGBA32 && SDL_RenderFlush(target_) == 0;
    SDL_Surface* s = direct ? frame_ : SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return fail(SDL_GetError());
    std::string png;
    bool ok = direct || SDL_RenderReadPixels(target_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
    if (ok) {
        SDL_RWops* rw = OpenAppendStream(png);
        ok = rw && IMG_SavePNG_RW(s, rw, /*freedst=*/1) == 0;
    }
    if (!direct) SDL_FreeSurface(s);
    if (!ok) return fail(SDL_GetError());
    if (!WriteFileAtomically(path, png, error)) return fail(error);
    return true;
}

SDL_Color Renderer::ReadPixel(int x, int y) const {
    SDL_Color c{0, 0, 0, 0};
    if (!target_) return c;
    Uint8 px[4] = {0, 0, 0, 0};
    SDL_Rect r{x, y, 1, 1};
    if (SDL_RenderReadPixels(target_, &r, SDL_PIXELFORMAT_RGBA32, px, 4) == 0) c = {px[0], px[1], px[2], px[3]};
    return c;
}

}  // namespace engine

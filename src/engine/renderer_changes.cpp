// The frame's digest and its changed regions: what each collected drawable shows, where it
// draws and what it covers opaque, held against the frame shown last.
#include "engine/renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render_view.h"

namespace engine {

using render_view::Area;
using render_view::Empty;
using render_view::FrameView;
using render_view::Grown;
using render_view::ItemMaps;
using render_view::Union;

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
        auto onScreen = [&](const DrawBounds::Box& box) {
            SDL_Rect within{};
            if (box.Empty()) return within;
            SDL_Rect r{int(std::floor(box.x0)), int(std::floor(box.y0)), 0, 0};
            r.w = int(std::ceil(box.x1)) - r.x;
            r.h = int(std::ceil(box.y1)) - r.y;
            r = Grown(r, kBoundsMargin);
            if (!SDL_IntersectRect(&r, &screenRect, &within)) return SDL_Rect{};
            if (it.clip >= 0 && !SDL_IntersectRect(&within, &clips_[size_t(it.clip)], &within)) return SDL_Rect{};
            return within;
        };
        const SDL_Rect within = onScreen(bounds.touched);
        if (Empty(within)) continue;
        look.bounds = within;
        look.shows = onScreen(bounds.shown);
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
        // A change where nothing of it shows (its clear margins aside) draws nothing; one that
        // shows draws all it touches, so that a clip never cuts a stretched picture anew.
        for (const Look* l : {&was, &is})
            if (!Empty(l->bounds) && PartlyVisible(l->shows, b)) AddVisibleParts(l->bounds, b, out);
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

bool Renderer::PartlyVisible(const SDL_Rect& r, size_t index) const {
    if (Empty(r)) return false;
    seen_.clear();
    AddVisibleParts(r, index, seen_);
    return !seen_.empty();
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

}  // namespace engine

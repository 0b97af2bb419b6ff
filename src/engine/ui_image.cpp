/*
 * Turns a picture or plain colour, a tint and a fill amount into geometry for the node's
 * rectangle. Draw gets the rectangle from DrawRect and settles the tint. It then emits a single
 * quad for a whole, horizontal or vertical fill, or appends a triangle fan to the context's vertex
 * and index lists for a partial radial one. OpaqueRect works from the same rectangle and tint, and
 * AddLook hashes the inputs of the drawing, so a new field that alters what Draw shows has to be
 * added there too.
 */
#include "engine/ui_image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

Image::Image(std::string_view texturePath) { SetTexture(texturePath); }

void Image::SetTexture(std::string_view path) {
    if (path.empty()) {
        texture_.reset();
        return;
    }
    texture_ = Resources().LoadTexture(path);
}

void Image::SetNativeSize() {
    if (texture_ && GetNode()) GetNode()->SetSize({float(texture_->Width()), float(texture_->Height())});
}

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.f, 1.f); }

Rect Image::DrawRect() const {
    Rect r = GetNode() ? GetNode()->LocalRect() : Rect{};
    // The size checks keep both aspect divisions below from dividing by zero.
    if (preserveAspect && texture_ && texture_->Width() > 0 && texture_->Height() > 0 && r.w > 0 && r.h > 0) {
        const float texAspect = float(texture_->Width()) / float(texture_->Height());
        const float rectAspect = r.w / r.h;
        // A 200×100 picture in a 100×100 rectangle has aspect 2 against 1, so it keeps the width,
        // gets height 50 and moves up by 25.
        if (texAspect > rectAspect) {
            const float h = r.w / texAspect;
            r.y += (r.h - h) * 0.5f;
            r.h = h;
        } else {
            const float w = r.h * texAspect;
            r.x += (r.w - w) * 0.5f;
            r.w = w;
        }
    }
    return r;
}

namespace {

// The point where a ray from the centre of r at angle (radians, 0 = +x, counter-clockwise)
// leaves the rectangle.
Vec2 RayToRectEdge(Rect r, float angle) {
    const Vec2 c = r.Center();
    const float dx = std::cos(angle), dy = std::sin(angle);
    const float hx = r.w * 0.5f, hy = r.h * 0.5f;
    float t = 1e30f;
    // Each axis gives the distance to its pair of sides, and the nearer one is the exit. An axis
    // the ray runs parallel to is skipped; sine and cosine are never both near zero, so t is
    // always replaced.
    if (std::fabs(dx) > 1e-6f) t = std::min(t, hx / std::fabs(dx));
    if (std::fabs(dy) > 1e-6f) t = std::min(t, hy / std::fabs(dy));
    return {c.x + dx * t, c.y + dy * t};
}

SDL_Vertex MakeVertex(const DrawContext& ctx, Rect r, Vec2 local, SDL_Color col) {
    const Vec2 p = Apply(ctx.toScreen, local);
    // Texture coordinates are measured against the full rectangle, so a partial shape crops the
    // picture instead of squeezing it.
    const float u = r.w != 0 ? (local.x - r.x) / r.w : 0;
    const float v = r.h != 0 ? 1.f - (local.y - r.y) / r.h : 0;
    return SDL_Vertex{{p.x, p.y}, col, {u, v}};
}

}  // namespace

void Image::Draw(const DrawContext& ctx) const {
    if (color.a <= 0 || fillAmount_ <= 0) return;
    const Rect r = DrawRect();
    if (r.w <= 0 || r.h <= 0) return;
    SDL_Color col = ToSdlColor(color);
    // A one-pixel picture (the white pixel of dims and frames) is a plain colour: no texture.
    const bool solid = texture_ && texture_->IsSolid();
    if (solid) {
        col = SolidTint(*texture_, col);
        if (col.a == 0) return;
    }
    const Texture* picture = solid ? nullptr : texture_.get();
    if (fillMethod == FillMethod::None || (fillMethod == FillMethod::Radial360 && fillAmount_ >= 1)) {
        // The whole picture: its copy at its own size is made only where it is drawn from it.
        DrawQuad(ctx, nullptr, r, Rect{0, 0, 1, 1}, col, picture);
        return;
    }
    SDL_Texture* tex = picture ? picture->ForRenderer(ctx.sdl) : nullptr;
    if (picture && !tex) return;
    const float f = fillAmount_;

    switch (fillMethod) {
    case FillMethod::None:
        return;
    case FillMethod::Horizontal: {
        Rect part = r;
        part.w = r.w * f;
        // With width 200, amount 0.25 and origin 1, the part is 50 wide, starts 150 in and samples
        // from u 0.75.
        if (fillOrigin == 1) part.x = r.x + r.w - part.w;
        const float u0 = (part.x - r.x) / r.w;
        DrawQuad(ctx, tex, part, Rect{u0, 0, f, 1}, col);
        return;
    }
    case FillMethod::Vertical: {
        Rect part = r;
        part.h = r.h * f;
        if (fillOrigin == 1) part.y = r.y + r.h - part.h;
        // v runs down the picture while local y runs up.
        const float vTop = 1.f - (part.y + part.h - r.y) / r.h;
        DrawQuad(ctx, tex, part, Rect{0, vTop, 1, f}, col);
        return;
    }
    case FillMethod::Radial360: {

        // An exact fan: the centre, the edge point at the start angle, every corner inside the
        // sweep and the edge point at the end angle.
        constexpr float kPi = std::numbers::pi_v<float>;
        static constexpr float kOriginAngle[4] = {-kPi / 2, 0, kPi / 2, kPi};  // bottom, right, top, left
        // fillOrigin is a plain int, so it is clamped before it indexes the table.
        const float start = kOriginAngle[std::clamp(fillOrigin, 0, 3)];
        const float dir = fillClockwise ? -1.f : 1.f;
        const float sweep = f * 2 * kPi;
        const Vec2 c = r.Center();
        struct Corner { float offset; Vec2 p; };
        // Room for the two edge points and at most four corners.
        Corner pts[6];
        int n = 0;
        pts[n++] = {0, RayToRectEdge(r, start)};
        const Vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
        for (const Vec2& q : corners) {
            float a = std::atan2(q.y - c.y, q.x - c.x);
            // Offset from the start, measured along the fill direction and wrapped to [0, 2π).
            // Clockwise from the top of a square, the top right corner gets π/4, while the top
            // left gets -π/4 and wraps to 7π/4.
            float off = (a - start) * dir;
            off = std::fmod(off, 2 * kPi);
            if (off < 0) off += 2 * kPi;
            if (off > 0 && off < sweep) pts[n++] = {off, q};
        }
        pts[n++] = {sweep, RayToRectEdge(r, start + dir * sweep)};
        // At most six points: an insertion sort by angle.
        for (int i = 1; i < n; ++i)
            for (int j = i; j > 0 && pts[j].offset < pts[j - 1].offset; --j) std::swap(pts[j], pts[j - 1]);
        auto& v = *ctx.vertices;
        auto& idx = *ctx.indices;
        // The lists may already hold vertices, so the fan's indices count from here.
        const int base = int(v.size());
        v.push_back(MakeVertex(ctx, r, c, col));
        for (int k = 0; k < n; ++k) v.push_back(MakeVertex(ctx, r, pts[k].p, col));
        for (int k = 0; k + 1 < n; ++k) {
            idx.push_back(base);
            idx.push_back(base + 1 + k);
            idx.push_back(base + 2 + k);
        }
        FlushGeometry(ctx, tex);
        return;
    }
    }
}

bool Image::OpaqueRect(Rect& local) const {
    if (!texture_ || !GetNode()) return false;
    // A partial fill leaves some of the rectangle uncovered, so it cannot claim to be opaque.
    if (fillMethod != FillMethod::None && fillAmount_ < 1) return false;
    return OpaquePartOf(*texture_, DrawRect(), ToSdlColor(color), false, false, local);
}

void Image::AddLook(LookHash& hash) const {
    hash.Add(texture_.get());
    hash.Add(color);
    hash.Add(GetNode() ? GetNode()->LocalRect() : Rect{});
    hash.Add(preserveAspect);
    hash.Add(fillMethod);
    hash.Add(fillOrigin);
    hash.Add(fillClockwise);
    hash.Add(fillAmount_);
}

}  // namespace engine

#include "engine/drawable.h"

#include "engine/app_time.h"
#include "engine/frame_pixels.h"
#include "engine/resources.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace engine {

void Drawable::AddLook(LookHash& hash) const { hash.Add(app_time::FrameCount()); }

SDL_Color ToSdlColor(Color c, float alphaFactor) {
    auto byte = [](float v) { return Uint8(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alphaFactor)};
}

Node::Affine Compose(const Node::Affine& o, const Node::Affine& i) {
    Node::Affine r;
    r.a = o.a * i.a + o.c * i.b;
    r.b = o.b * i.a + o.d * i.b;
    r.c = o.a * i.c + o.c * i.d;
    r.d = o.b * i.c + o.d * i.d;
    r.tx = o.a * i.tx + o.c * i.ty + o.tx;
    r.ty = o.b * i.tx + o.d * i.ty + o.ty;
    r.z = i.z;
    return r;
}

namespace {

// The frame's pixels when they are in memory as RGBA32, the layout the drawing by hand below
// knows (frame_pixels.h); nullptr otherwise, and SDL draws everything.
SDL_Surface* HeldFrame(const DrawContext& ctx) {
    SDL_Surface* s = ctx.frame;
    if (!s || !s->format || s->format->format != SDL_PIXELFORMAT_RGBA32 || SDL_MUSTLOCK(s)) return nullptr;
    return s;
}

// The part of the frame that drawing may change: the renderer's clip, if any. False when none.
bool FrameClip(const DrawContext& ctx, const SDL_Surface& s, SDL_Rect& clip) {
    clip = SDL_Rect{0, 0, s.w, s.h};
    if (!SDL_RenderIsClipEnabled(ctx.sdl)) return true;
    SDL_Rect c{};
    SDL_RenderGetClipRect(ctx.sdl, &c);
    return SDL_IntersectRect(&clip, &c, &clip);
}

// A blended fill of one colour over the frame's pixels, as SDL's software renderer blends it
// (the same rectangle, clip and arithmetic, so the same pixels), whole rows four pixels at a
// time: SDL blends a frame of this layout pixel by pixel through its generic format path, which
// made the level select's dim and panels most of its frame. False when SDL draws it.
bool BlendFillFrame(const DrawContext& ctx, const SDL_FRect& dst, SDL_Color color) {
    SDL_Surface* s = HeldFrame(ctx);
    if (!s) return false;
    // SDL's software renderer: truncated corner and size, at least one pixel each way.
    SDL_Rect r{int(dst.x), int(dst.y), std::max(int(dst.w), 1), std::max(int(dst.h), 1)};
    SDL_Rect clip{};
    if (!FrameClip(ctx, *s, clip) || !SDL_IntersectRect(&r, &clip, &r)) return true;
    // What is queued draws first.
    SDL_RenderFlush(ctx.sdl);
    for (int y = r.y; y < r.y + r.h; ++y)
        BlendColorOverPixels(static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch) + size_t(r.x) * 4, r.w, color);
    return true;
}

// An opaque picture at its own colours stretched past the frame's edge (a background that
// covers the screen): SDL stretches the whole picture into a temporary one every time (1440 x
// 2560 for the menu's), then blends that over the frame, a copy for opaque pixels. The same
// pixels, stretched straight into the part of the frame that shows them. False when SDL's own
// path draws it: inside the frame SDL stretches straight into the frame its own way.
bool CopyOpaqueStretchedPastFrame(const DrawContext& ctx, const Texture& picture, SDL_Texture* texture,
                                  const SDL_FRect& dst, SDL_Color color) {
    SDL_Surface* s = HeldFrame(ctx);
    if (!s || !picture.IsOpaque() || (color.r & color.g & color.b & color.a) != 255) return false;
    SDL_ScaleMode mode{};
    if (SDL_GetTextureScaleMode(texture, &mode) != 0 || mode != SDL_ScaleModeNearest) return false;
    // SDL's software renderer: truncated corner and size.
    const SDL_Rect to{int(dst.x), int(dst.y), int(dst.w), int(dst.h)};
    if (to.w <= 0 || to.h <= 0 || (to.w == picture.Width() && to.h == picture.Height())) return false;
    if (to.x >= 0 && to.y >= 0 && to.x + to.w <= s->w && to.y + to.h <= s->h) return false;
    SDL_Rect clip{};
    if (!FrameClip(ctx, *s, clip)) return true;
    SDL_RenderFlush(ctx.sdl);  // what is queued draws first
    const TexturePixels pixels(ctx.sdl, texture);
    if (!pixels) return false;
    CopyStretchedNearest(pixels, s, to, clip);
    return true;
}

// An unscaled copy of a picture blended over the frame held in memory, with SDL's arithmetic:
// untinted, four pixels at a time, skipping runs that are fully clear or fully opaque (most of a
// picture), where SDL goes pixel by pixel; tinted or fading, where SDL has no blitter for this
// frame's layout and takes its generic one (some 190 instructions a pixel), pixel by pixel with
// that arithmetic. False when SDL draws it.
bool BlendCopyFrame(const DrawContext& ctx, SDL_Texture* texture, const SDL_Rect& px, SDL_Color color) {
    SDL_Surface* s = HeldFrame(ctx);
    SDL_BlendMode mode{};
    if (!s || SDL_GetTextureBlendMode(texture, &mode) != 0 || mode != SDL_BLENDMODE_BLEND) return false;
    SDL_Rect clip{};
    if (!FrameClip(ctx, *s, clip)) return true;
    SDL_RenderFlush(ctx.sdl);  // what is queued draws first
    const TexturePixels pixels(ctx.sdl, texture);
    if (!pixels || pixels.Width() != px.w || pixels.Height() != px.h) return false;
    BlendPictureOver(pixels, s, SDL_Point{px.x, px.y}, clip, color);
    return true;
}

// Draws a quad whose screen image is a rectangle (possibly turned or mirrored) with one copy
// call, which the software renderer does far faster than triangles. Returns false when the
// quad needs the triangle path: sheared, part of a picture, or a turned plain rectangle (a
// plain rectangle shows no picture, so any part of it is a rectangle too).
bool TryDrawRectQuad(const DrawContext& ctx, SDL_Texture* texture, Rect rect, Rect uv, SDL_Color color,
                     const Texture* picture) {
    const Node::Affine& m = ctx.toScreen;
    const float lx = std::hypot(m.a, m.b), ly = std::hypot(m.c, m.d);
    if (lx <= 0 || ly <= 0) return true;  // collapsed: nothing to draw
    if (std::fabs(m.a * m.c + m.b * m.d) > 1e-4f * lx * ly) return false;
    const float w = lx * std::fabs(rect.w), h = ly * std::fabs(rect.h);
    const Vec2 c = Apply(m, rect.Center());
    const SDL_FRect dst{c.x - w * 0.5f, c.y - h * 0.5f, w, h};
    const double angle = std::atan2(double(m.b), double(m.a)) * 180.0 / 3.14159265358979323846;
    const bool turned = std::fabs(angle) > 1e-3;
    if (!texture && !picture) {
        if (turned) return false;
        if (ctx.software && color.a != 255 && BlendFillFrame(ctx, dst, color)) return true;
        SDL_SetRenderDrawBlendMode(ctx.sdl, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(ctx.sdl, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(ctx.sdl, &dst);
        SDL_SetRenderDrawBlendMode(ctx.sdl, SDL_BLENDMODE_BLEND);  // what untextured triangles expect
        return true;
    }
    const bool fullU = (uv.x == 0 && uv.w == 1) || (uv.x == 1 && uv.w == -1);
    const bool fullV = (uv.y == 0 && uv.h == 1) || (uv.y == 1 && uv.h == -1);
    if (!fullU || !fullV) return false;
    int flip = SDL_FLIP_NONE;
    if (uv.w < 0) flip ^= SDL_FLIP_HORIZONTAL;
    if (uv.h < 0) flip ^= SDL_FLIP_VERTICAL;
    // Local y up maps to screen y down for an unmirrored node (negative determinant); a positive
    // one means the node is mirrored, which shows as a vertical flip after the turn.
    if (m.a * m.d - m.b * m.c > 0) flip ^= SDL_FLIP_VERTICAL;
    if (ctx.software && picture && !turned && flip == SDL_FLIP_NONE) {
        // Whole pixels, and a picture of exactly that size: an unscaled copy.
        const int x0 = int(std::lround(dst.x)), y0 = int(std::lround(dst.y));
        SDL_Rect px{x0, y0, int(std::lround(dst.x + dst.w)) - x0, int(std::lround(dst.y + dst.h)) - y0};
        if (px.w <= 0 || px.h <= 0) return true;
        // A copy too large to keep as a rule (a background drawn smaller than it is, stretched
        // smoothly) stands where SDL's own copy would (truncated corner and size), with its bytes.
        if (size_t(px.w) * size_t(px.h) * 4 > Texture::kScaledMaxBytes && (px.w != picture->Width() || px.h != picture->Height()))
            px = SDL_Rect{int(dst.x), int(dst.y), int(dst.w), int(dst.h)};
        if (SDL_Texture* scaled = picture->ScaledForRenderer(ctx.sdl, px.w, px.h)) {
            if (BlendCopyFrame(ctx, scaled, px, color)) return true;
            SDL_SetTextureColorMod(scaled, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(scaled, color.a);
            SDL_RenderCopy(ctx.sdl, scaled, nullptr, &px);
            return true;
        }
    }
    // Drawn otherwise than from a copy at its drawn size: from the picture's own copy.
    if (!texture) texture = picture->ForRenderer(ctx.sdl);
    if (!texture) return true;  // a picture that cannot be read draws nothing
    if (ctx.software && picture && !turned && flip == SDL_FLIP_NONE &&
        CopyOpaqueStretchedPastFrame(ctx, *picture, texture, dst, color))
        return true;
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    if (!turned && flip == SDL_FLIP_NONE) SDL_RenderCopyF(ctx.sdl, texture, nullptr, &dst);
    else SDL_RenderCopyExF(ctx.sdl, texture, nullptr, &dst, angle, nullptr, SDL_RendererFlip(flip));
    return true;
}

// Narrows rect, where the part uv of picture is drawn, to where the picture's pixels are not
// clear, a pixel more each way for the filtering that blends a pixel into its neighbours. False
// when nothing of it shows.
bool VisiblePart(const Texture& picture, Rect uv, Rect& rect) {
    const SDL_Rect v = picture.VisibleRect();
    if (v.w <= 0 || v.h <= 0) return false;
    const float w = float(picture.Width()), h = float(picture.Height());
    if (v.x == 0 && v.y == 0 && v.w == picture.Width() && v.h == picture.Height()) return true;
    if (uv.w == 0 || uv.h == 0) return false;
    const float u0 = float(v.x - 1) / w, u1 = float(v.x + v.w + 1) / w;
    const float v0 = float(v.y - 1) / h, v1 = float(v.y + v.h + 1) / h;
    // The part of the rectangle between two picture coordinates, along one side: t runs from
    // start (at from) to start + size (at from + length).
    auto narrow = [](float start, float size, float lo, float hi, float& from, float& length) {
        float a = (lo - start) / size, b = (hi - start) / size;
        if (a > b) std::swap(a, b);
        a = std::max(a, 0.0f);
        b = std::min(b, 1.0f);
        if (a >= b) return false;
        from += length * a;
        length *= b - a;
        return true;
    };
    // u runs along x from the rectangle's left; v runs down the picture, from the rectangle's top
    // (local y up): measured from the bottom, the picture runs from uv.y + uv.h up to uv.y.
    float x = rect.x, wx = rect.w, y = rect.y, hy = rect.h;
    if (!narrow(uv.x, uv.w, u0, u1, x, wx)) return false;
    if (!narrow(uv.y + uv.h, -uv.h, v0, v1, y, hy)) return false;
    rect = Rect{x, y, wx, hy};
    return true;
}

}  // namespace

bool OpaquePartOf(const Texture& picture, Rect rect, SDL_Color tint, bool mirrorX, bool mirrorY, Rect& out) {
    if (tint.a != 255 || rect.w <= 0 || rect.h <= 0) return false;
    if (picture.IsSolid()) {
        if (picture.SolidColor().a != 255) return false;
        out = rect;
        return true;
    }
    const SDL_Rect core = picture.OpaqueCore();
    const float w = float(picture.Width()), h = float(picture.Height());
    if (core.w <= 2 || core.h <= 2 || w <= 0 || h <= 0) return false;
    float u0 = float(core.x + 1) / w, u1 = float(core.x + core.w - 1) / w;
    float v0 = float(core.y + 1) / h, v1 = float(core.y + core.h - 1) / h;
    if (mirrorX) std::tie(u0, u1) = std::pair{1 - u1, 1 - u0};
    if (mirrorY) std::tie(v0, v1) = std::pair{1 - v1, 1 - v0};
    // Local y runs up, the picture's v down.
    out = Rect{rect.x + rect.w * u0, rect.y + rect.h * (1 - v1), rect.w * (u1 - u0), rect.h * (v1 - v0)};
    return true;
}

SDL_Color SolidTint(const Texture& picture, SDL_Color tint) {
    const SDL_Color p = picture.SolidColor();
    auto mul = [](Uint8 a, Uint8 b) { return Uint8((unsigned(a) * unsigned(b) + 127) / 255); };
    return {mul(p.r, tint.r), mul(p.g, tint.g), mul(p.b, tint.b), mul(p.a, tint.a)};
}

void DrawQuad(const DrawContext& ctx, SDL_Texture* texture, Rect rect, Rect uv, SDL_Color color,
              const Texture* picture) {
    if (ctx.measure) {
        if (color.a == 0 || (picture && picture->IsSolid() && SolidTint(*picture, color).a == 0)) return;
        auto corners = [&](Rect r, bool shows) {
            for (Vec2 corner : {Vec2{r.x, r.y}, Vec2{r.x + r.w, r.y}, Vec2{r.x, r.y + r.h}, Vec2{r.x + r.w, r.y + r.h}}) {
                const Vec2 p = Apply(ctx.toScreen, corner);
                if (shows) ctx.measure->Add(p.x, p.y);
                else ctx.measure->Touch(p.x, p.y);
            }
        };
        corners(rect, false);
        // Only where the picture is not clear does it show (a floating logo's margins change nothing).
        if (!picture || picture->IsSolid() || VisiblePart(*picture, uv, rect)) corners(rect, true);
        return;
    }
    if (picture && picture->IsSolid()) {
        // One pixel stretched is one colour: a filled rectangle, whatever part of it is shown.
        color = SolidTint(*picture, color);
        if (color.a == 0) return;
        texture = nullptr;
        picture = nullptr;
        uv = Rect{0, 0, 1, 1};
    }
    if (TryDrawRectQuad(ctx, texture, rect, uv, color, picture)) return;
    if (!texture && picture && !(texture = picture->ForRenderer(ctx.sdl))) return;
    auto& v = *ctx.vertices;
    auto& idx = *ctx.indices;
    const int base = int(v.size());
    // Local y is up, picture v is down: the top of the rect takes the top of the picture.
    const Vec2 corners[4] = {{rect.x, rect.y + rect.h}, {rect.x + rect.w, rect.y + rect.h},
                             {rect.x + rect.w, rect.y}, {rect.x, rect.y}};
    const SDL_FPoint uvs[4] = {{uv.x, uv.y}, {uv.x + uv.w, uv.y}, {uv.x + uv.w, uv.y + uv.h}, {uv.x, uv.y + uv.h}};
    for (int k = 0; k < 4; ++k) {
        Vec2 p = Apply(ctx.toScreen, corners[k]);
        v.push_back(SDL_Vertex{{p.x, p.y}, color, uvs[k]});
    }
    for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
    FlushGeometry(ctx, texture);
}

void FlushGeometry(const DrawContext& ctx, SDL_Texture* texture) {
    auto& v = *ctx.vertices;
    auto& idx = *ctx.indices;
    if (ctx.measure) {
        for (int i : idx)
            if (i >= 0 && size_t(i) < v.size()) ctx.measure->Add(v[size_t(i)].position.x, v[size_t(i)].position.y);
    } else if (!v.empty() && !idx.empty())
        SDL_RenderGeometry(ctx.sdl, texture, v.data(), int(v.size()), idx.data(), int(idx.size()));
    v.clear();
    idx.clear();
}

}  // namespace engine

namespace engine {
Node::Affine Invert(const Node::Affine& m) {
    const float det = m.a * m.d - m.b * m.c;
    if (det == 0) return Node::Affine{};
    Node::Affine r;
    r.a = m.d / det;
    r.b = -m.b / det;
    r.c = -m.c / det;
    r.d = m.a / det;
    r.tx = -(r.a * m.tx + r.c * m.ty);
    r.ty = -(r.b * m.tx + r.d * m.ty);
    r.z = m.z;
    return r;
}
}  // namespace engine

#pragma once
// What the renderer needs from anything it draws: sprites, UI images, text labels and particle
// bursts implement Drawable beside their component base. Drawing reads the component and
// writes only to the SDL target and to the renderer's scratch buffers.
#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/math_types.h"
#include "engine/node.h"

namespace engine {

class Texture;

/// The window pixels a drawable covers, gathered instead of drawing (see DrawContext::measure):
/// every pixel its drawing touches, and within them those where it shows anything (a picture's
/// clear margins touched but not shown).
struct DrawBounds {
    struct Box {
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        void Add(float x, float y) {
            x0 = x < x0 ? x : x0;
            y0 = y < y0 ? y : y0;
            x1 = x > x1 ? x : x1;
            y1 = y > y1 ? y : y1;
        }
        bool Empty() const { return x1 < x0 || y1 < y0; }
    };
    Box touched, shown;
    /// A point drawn, and shown.
    void Add(float x, float y) {
        touched.Add(x, y);
        shown.Add(x, y);
    }
    /// A point the drawing touches without showing anything there.
    void Touch(float x, float y) { touched.Add(x, y); }
    bool Empty() const { return touched.Empty(); }
};

/// Everything a drawable needs for one draw call.
struct DrawContext {
    SDL_Renderer* sdl = nullptr;
    /// Maps the node's local space to window pixels (origin top left, y down).
    Node::Affine toScreen;
    /// Window pixels per local unit along y (for text rendered at screen resolution).
    float pixelsPerUnit = 1;
    /// Scratch buffers owned by the renderer, reused every frame.
    std::vector<SDL_Vertex>* vertices = nullptr;
    std::vector<int>* indices = nullptr;
    /// The target is a software renderer (pictures are pre-scaled before copying).
    bool software = false;
    /// The pixels the software renderer draws into, when they are in memory (headless) and
    /// drawn unscaled: blended fills are done on them directly.
    SDL_Surface* frame = nullptr;
    /// When set, nothing is drawn: every corner the drawable would draw is added here, so the
    /// renderer knows which part of the frame it covers.
    DrawBounds* measure = nullptr;
};

/// A digest of what a frame shows (FNV-1a 64 over the bytes of the values added), so that the
/// loop can tell a frame that would look like the one on screen and skip drawing it.
class LookHash {
public:
    template <typename T>
        requires std::is_trivially_copyable_v<T>
    void Add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        AddBytes(bytes, sizeof(T));
    }
    void Add(std::string_view text) {
        Add(text.size());
        AddBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }
    uint64_t Value() const { return h_; }

private:
    void AddBytes(const unsigned char* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 0x100000001b3ull;
    }
    uint64_t h_ = 0xcbf29ce484222325ull;
};

/// Something the renderer draws.
class Drawable {
public:
    virtual ~Drawable() = default;
    /// Adds everything of this drawable that its picture depends on, besides its node's
    /// transform and clip (the renderer adds those). A drawable that cannot tell adds the frame
    /// number, so it is drawn anew every frame.
    virtual void AddLook(LookHash& hash) const;
    /// Sorting layer index and order in layer when drawn in the world (outside any canvas).
    virtual int SortingLayer() const { return 0; }
    virtual int SortingOrder() const { return 0; }
    /// Draws with the context's transform; must not change any game state. Everything it
    /// draws goes through DrawQuad or FlushGeometry, which measure instead of drawing when the
    /// context asks (a window redraws only the parts of its frame that changed).
    virtual void Draw(const DrawContext& ctx) const = 0;
    /// A rectangle of its local space that it paints fully opaque as it is now, so that nothing
    /// drawn before it shows there; false when it has none.
    virtual bool OpaqueRect(Rect& local) const {
        (void)local;
        return false;
    }
};

/// A colour as SDL bytes, with an extra alpha factor in [0, 1].
SDL_Color ToSdlColor(Color c, float alphaFactor = 1);

/// Applies an affine map to a point.
inline Vec2 Apply(const Node::Affine& m, Vec2 p) { return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty}; }
/// outer after inner.
Node::Affine Compose(const Node::Affine& outer, const Node::Affine& inner);

/// Draws a textured quad: rect is the local rectangle, uv the part of the picture in [0,1]
/// (y down, as in the picture; a negative size mirrors). texture and picture nullptr: a plain
/// colour. picture, when given, lets a software target copy a pre-scaled version, and a
/// one-pixel picture is drawn as a blended filled rectangle of its colour; with texture nullptr
/// the picture's copy at its own size is made only if it is drawn from it (a picture drawn only
/// smaller never needs one), and a picture that cannot be read draws nothing.
void DrawQuad(const DrawContext& ctx, SDL_Texture* texture, Rect rect, Rect uv, SDL_Color color,
              const Texture* picture = nullptr);
/// The part of rect, where picture is drawn whole (uv mirrored as asked), that shows the
/// picture's opaque core, a texel in from its edges (filtering blends the texels around);
/// false when the picture has none or the tint is not opaque.
bool OpaquePartOf(const Texture& picture, Rect rect, SDL_Color tint, bool mirrorX, bool mirrorY, Rect& out);
/// The colour a one-pixel picture shows under a tint.
SDL_Color SolidTint(const Texture& picture, SDL_Color tint);
/// Draws the scratch buffers as triangles and clears them.
void FlushGeometry(const DrawContext& ctx, SDL_Texture* texture);

}  // namespace engine

namespace engine {
/// The inverse of an affine map (identity when it is singular).
Node::Affine Invert(const Node::Affine& m);
}  // namespace engine

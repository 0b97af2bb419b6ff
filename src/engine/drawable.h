#pragma once
// What the renderer needs from anything it draws: sprites, UI images, text labels and particle
// bursts implement Drawable beside their component base. Drawing reads the component and
// writes only to the SDL target and to the renderer's scratch buffers.
#include <SDL.h>

#include <vector>

#include "engine/math_types.h"
#include "engine/node.h"

namespace engine {

class Texture;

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
};

/// Something the renderer draws.
class Drawable {
public:
    virtual ~Drawable() = default;
    /// Sorting layer index and order in layer when drawn in the world (outside any canvas).
    virtual int SortingLayer() const { return 0; }
    virtual int SortingOrder() const { return 0; }
    /// Draws with the context's transform; must not change any game state.
    virtual void Draw(const DrawContext& ctx) const = 0;
};

/// A colour as SDL bytes, with an extra alpha factor in [0, 1].
SDL_Color ToSdlColor(Color c, float alphaFactor = 1);

/// Applies an affine map to a point.
inline Vec2 Apply(const Node::Affine& m, Vec2 p) { return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty}; }
/// outer after inner.
Node::Affine Compose(const Node::Affine& outer, const Node::Affine& inner);

/// Draws a textured quad: rect is the local rectangle, uv the part of the picture in [0,1]
/// (y down, as in the picture; a negative size mirrors). texture nullptr: a plain colour.
/// picture, when given, lets a software target copy a pre-scaled version.
void DrawQuad(const DrawContext& ctx, SDL_Texture* texture, Rect rect, Rect uv, SDL_Color color,
              const Texture* picture = nullptr);
/// Draws the scratch buffers as triangles and clears them.
void FlushGeometry(const DrawContext& ctx, SDL_Texture* texture);

}  // namespace engine

namespace engine {
/// The inverse of an affine map (identity when it is singular).
Node::Affine Invert(const Node::Affine& m);
}  // namespace engine

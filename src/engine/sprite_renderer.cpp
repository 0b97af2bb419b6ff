/*
 * Turns a loaded picture into one tinted quad. Draw and OpaqueRect build the same rectangle around
 * the local origin from DrawSize, so the part reported as opaque lines up with what is drawn.
 * Without a picture both give up early.
 */
#include "engine/sprite_renderer.h"

#include "engine/sorting_layers.h"

namespace engine {

SpriteRenderer::SpriteRenderer(std::string_view texturePath) { SetTexture(texturePath); }

void SpriteRenderer::SetTexture(std::string_view path) {
    if (path.empty()) {
        texture_.reset();
        return;
    }
    texture_ = Resources().LoadTexture(path);
}

Vec2 SpriteRenderer::DrawSize() const {
    // One non-zero component is enough to make the explicit size count, so (2, 0) is used as it
    // stands. Otherwise a 256 x 128 picture measures 2.56 x 1.28 units.
    if (size_.x != 0 || size_.y != 0) return size_;
    if (!texture_) return {};
    return {float(texture_->Width()) / kPixelsPerUnit, float(texture_->Height()) / kPixelsPerUnit};
}

void SpriteRenderer::SetSortingLayer(std::string_view name) { layer_ = SortingLayerIndex(name); }

const std::string_view SpriteRenderer::SortingLayerName() const { return engine::SortingLayerName(layer_); }

void SpriteRenderer::Draw(const DrawContext& ctx) const {
    if (!texture_ || color_.a <= 0) return;
    const Vec2 s = DrawSize();
    Rect uv{0, 0, 1, 1};
    // A flip starts at the far edge and runs backwards: x = 1 with w = -1 samples from 1 down to
    // 0.
    if (flipX) { uv.x = 1; uv.w = -1; }
    if (flipY) { uv.y = 1; uv.h = -1; }
    // The picture's copy at its own size is made only where it is drawn from it.
    DrawQuad(ctx, nullptr, Rect{-s.x * 0.5f, -s.y * 0.5f, s.x, s.y}, uv, ToSdlColor(color_), texture_.get());
}

bool SpriteRenderer::OpaqueRect(Rect& local) const {
    if (!texture_) return false;
    const Vec2 s = DrawSize();
    return OpaquePartOf(*texture_, Rect{-s.x * 0.5f, -s.y * 0.5f, s.x, s.y}, ToSdlColor(color_), flipX, flipY, local);
}

void SpriteRenderer::AddLook(LookHash& hash) const {
    hash.Add(texture_.get());
    hash.Add(size_);
    hash.Add(color_);
    hash.Add(flipX);
    hash.Add(flipY);
}

}  // namespace engine

#pragma once
// A picture in the world, drawn centred on its node (rotation and scale of the node respected)
// and sorted by sorting layer, order in layer, then distance from the camera.
#include <string>
#include <string_view>

#include "engine/drawable.h"
#include "engine/node.h"
#include "engine/resources.h"

namespace engine {

class SpriteRenderer : public ComponentBase<SpriteRenderer>, public Drawable {
public:
    /// World units per picture pixel when no explicit size is set: 100 pixels per unit.
    static constexpr float kPixelsPerUnit = 100.f;

    SpriteRenderer() = default;
    /// A sprite showing the picture at path (see ResourceCache::LoadTexture).
    explicit SpriteRenderer(std::string_view texturePath);

    /// Shows a picture by path; an empty path shows nothing.
    void SetTexture(std::string_view path);
    void SetTexture(TextureHandle texture) { texture_ = std::move(texture); }
    const TextureHandle& GetTexture() const { return texture_; }

    /// Size in world units; (0,0) means the picture's pixels at 100 pixels per unit.
    void SetSize(Vec2 worldUnits) { size_ = worldUnits; }
    /// The drawn size in world units (before the node's scale).
    Vec2 DrawSize() const;

    Color GetColor() const { return color_; }
    /// Tint and alpha, each in [0, 1].
    void SetColor(Color c) { color_ = c; }
    /// Sets only the alpha, in [0, 1].
    void SetAlpha(float a) { color_.a = a; }

    /// Sorting layer by name (unknown names go to "Default").
    void SetSortingLayer(std::string_view name);
    void SetSortingLayerIndex(int index) { layer_ = index; }
    const std::string_view SortingLayerName() const;
    int SortingLayer() const override { return layer_; }
    /// Order inside the layer; higher draws above.
    void SetSortingOrder(int order) { order_ = order; }
    int SortingOrder() const override { return order_; }

    bool flipX = false;
    bool flipY = false;

    void Draw(const DrawContext& ctx) const override;
    void AddLook(LookHash& hash) const override;
    bool OpaqueRect(Rect& local) const override;
    bool WantsUpdate() const override { return false; }

private:
    TextureHandle texture_;
    Vec2 size_{};
    Color color_ = Color::White();
    int layer_ = 0;
    int order_ = 0;
};

}  // namespace engine

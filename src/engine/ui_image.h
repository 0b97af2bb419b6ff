#pragma once
// A UI picture filling its node's rectangle: a texture or a plain colour, tinted, optionally
// shown only in part (fill amount with a horizontal, vertical or radial fill), optionally keeping
// the picture's aspect. raycastTarget says whether it blocks touches under it.
#include <string_view>

#include "engine/drawable.h"
#include "engine/node.h"
#include "engine/resources.h"

namespace engine {

class Image : public ComponentBase<Image>, public Drawable {
public:
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };
    /// Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    /// Radial360: 0 bottom, 1 right, 2 top, 3 left.
    using FillOrigin = int;

    Image() = default;
    /// An image showing a picture by path.
    explicit Image(std::string_view texturePath);

    /// Shows a picture by path; an empty path makes a plain colour rectangle.
    void SetTexture(std::string_view path);
    void SetTexture(TextureHandle texture) { texture_ = std::move(texture); }
    const TextureHandle& GetTexture() const { return texture_; }
    /// Sets the node's size to the picture's pixel size.
    void SetNativeSize();

    Color color = Color::White();
    /// Whether a touch on this image is caught here (and not passed to what lies below).
    bool raycastTarget = true;
    /// Fits the picture inside the rectangle keeping its aspect, centred.
    bool preserveAspect = false;

    FillMethod fillMethod = FillMethod::None;
    FillOrigin fillOrigin = 0;
    /// Radial fill direction.
    bool fillClockwise = true;
    /// Shown part in [0, 1].
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);

    /// Alpha of the tint, in [0, 1].
    void SetAlpha(float a) { color.a = a; }

    void Draw(const DrawContext& ctx) const override;
    void AddLook(LookHash& hash) const override;
    bool OpaqueRect(Rect& local) const override;
    bool WantsUpdate() const override { return false; }

private:
    Rect DrawRect() const;
    TextureHandle texture_;
    float fillAmount_ = 1;
};

}  // namespace engine

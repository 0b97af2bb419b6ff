/*
 * Holds a clamped value and pushes it to a fill image and a handle node, both optional. Every
 * setter ends in Apply, so the visuals follow whichever changed last.
 */
#include "engine/slider.h"

#include <algorithm>

namespace engine {

void Slider::SetFillImage(Image* image) {
    fill_ = WeakRef<Image>(image);
    if (image && image->fillMethod == Image::FillMethod::None) image->fillMethod = Image::FillMethod::Horizontal;
    Apply();
}

void Slider::SetHandle(Node* handle, Vec2 from, Vec2 to) {
    handle_ = WeakRef<Node>(handle);
    handleFrom_ = from;
    handleTo_ = to;
    Apply();
}

void Slider::SetValue(float value) {
    value = std::clamp(value, 0.f, 1.f);
    // Compared after clamping and before value_ is overwritten: setting 1.5 on a slider already at
    // 1 notifies nobody.
    const bool changed = value != value_;
    SetValueWithoutNotify(value);
    if (changed && onValueChanged) onValueChanged(value_);
}

void Slider::SetValueWithoutNotify(float value) {
    value_ = std::clamp(value, 0.f, 1.f);
    Apply();
}

void Slider::Apply() {
    if (Image* img = fill_.Get()) img->SetFillAmount(value_);
    if (Node* h = handle_.Get()) {
        const Vec3 p = h->LocalPosition();
        h->SetLocalPosition({handleFrom_.x + (handleTo_.x - handleFrom_.x) * value_,
                             handleFrom_.y + (handleTo_.y - handleFrom_.y) * value_, p.z});
    }
}

void Slider::OnCloned(const CloneMap& map) {
    // The copied references still name the original's parts; the map turns them into the clone's
    // own.
    fill_ = map.Remap(fill_);
    handle_ = map.Remap(handle_);
}

}  // namespace engine

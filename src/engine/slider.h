#pragma once
// A UI slider showing a value between 0 and 1 through the fill amount of a fill image.
#include <functional>

#include "engine/handle.h"
#include "engine/node.h"
#include "engine/ui_image.h"

namespace engine {

class Slider : public ComponentBase<Slider> {
public:
    /// The image whose fill amount shows the value (a horizontal fill unless set otherwise).
    void SetFillImage(Image* image);
    Image* FillImage() const { return fill_.Get(); }
    /// A handle node that the value moves along a line of local positions: at `from` for 0,
    /// at `to` for 1 (a pointer over a bar).
    void SetHandle(Node* handle, Vec2 from, Vec2 to);
    Node* Handle() const { return handle_.Get(); }

    /// The value in [0, 1].
    float Value() const { return value_; }
    /// Sets the value (clamped to [0, 1]) and updates the fill image; onValueChanged hears a change.
    void SetValue(float value);
    /// Sets the value without notifying onValueChanged.
    void SetValueWithoutNotify(float value);

    /// Called with the new value whenever SetValue changes it.
    std::function<void(float)> onValueChanged;

    void OnEnable() override { Apply(); }
    void OnCloned(const CloneMap& map) override;
    bool WantsUpdate() const override { return false; }

private:
    void Apply();
    WeakRef<Image> fill_;
    WeakRef<Node> handle_;
    Vec2 handleFrom_{}, handleTo_{};
    float value_ = 0;
};

}  // namespace engine

#pragma once
// UIButton: the plain button every tappable control carries beside its FKUIButton. It holds
// the interactable flag and shows the disabled look: while not interactable its target
// picture (the Image on the same node) is tinted grey; the picture's own colour comes back
// when it is interactable again.
#include "engine/math_types.h"
#include "engine/node.h"

namespace engine {
class Image;
}

class UIButton : public engine::ComponentBase<UIButton> {
public:
    /// Multiplied into the picture's colour (red, green, blue) while not interactable.
    engine::Color disabledTint{0.55f, 0.55f, 0.55f, 1.f};

    bool Interactable() const { return interactable_; }
    /// Switches the flag and the look.
    void SetInteractable(bool interactable);

    void OnEnable() override { ApplyLook(); }
    bool WantsUpdate() const override { return false; }

private:
    void ApplyLook();

    bool interactable_ = true;
    bool tinted_ = false;
    engine::Color normal_{};
};

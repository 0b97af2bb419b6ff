/*
 * Switches a button's picture between its own colour and a darkened one. Both a change of the flag
 * and OnEnable go through ApplyLook, which compares the wanted look with tinted_.
 */
#include "ui/ui_button.h"

#include "engine/ui_image.h"

void UIButton::SetInteractable(bool interactable) {
    if (interactable_ == interactable) return;
    interactable_ = interactable;
    ApplyLook();
}

void UIButton::ApplyLook() {
    engine::Image* img = GetNode() ? GetNode()->GetComponent<engine::Image>() : nullptr;
    if (!img) return;
    const bool wantTint = !interactable_;
    // Without this return a repeated call would save the already darkened colour as normal_.
    if (wantTint == tinted_) return;
    if (wantTint) {
        normal_ = img->color;
        img->color.r = normal_.r * disabledTint.r;
        img->color.g = normal_.g * disabledTint.g;
        img->color.b = normal_.b * disabledTint.b;
    } else {
        // Alpha is left alone: a fade may have changed it meanwhile.
        img->color.r = normal_.r;
        img->color.g = normal_.g;
        img->color.b = normal_.b;
    }
    tinted_ = wantTint;
}

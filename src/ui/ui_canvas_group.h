#pragma once
// UICanvasGroup: one alpha for a whole piece of interface. Views and buttons fade through it:
// every picture and text below the group's node (itself included) is drawn with its own alpha
// times the alphas of all groups above it. Each drawable's own alpha is remembered the first
// time a group changes it, so fading back to 1 restores exactly what was there.
#include <vector>

#include "engine/handle.h"
#include "engine/node.h"

class UICanvasGroup : public engine::ComponentBase<UICanvasGroup> {
public:
    UICanvasGroup() = default;
    UICanvasGroup(const UICanvasGroup& other) : ComponentBase(other), alpha_(other.alpha_) {}

    /// The group's own alpha in [0, 1].
    float Alpha() const { return alpha_; }
    /// Sets the group's alpha (clamped to [0, 1]) and applies it to the drawables below.
    void SetAlpha(float alpha);
    /// Re-applies the alphas below this node (e.g. after children were added while faded).
    void Apply();

    /// The product of the alphas of every group at or above a node.
    static float EffectiveAlpha(const engine::Node* node);

    bool WantsUpdate() const override { return false; }

private:
    float alpha_ = 1;
    bool touched_ = false;  // drawables below were changed at least once
};

#pragma once
// MouseCustom: replaces the system pointer with a sprite. At start it hides the system
// pointer; every frame it places its object at the pointer, converted to world coordinates by
// the main camera, moved by +0.4 on x and -0.4 on y so the sprite's tip sits at the pointer.
// The system pointer comes back when the component goes away.
#include "engine/handle.h"
#include "engine/node.h"

namespace engine {
class SpriteRenderer;
}

class MouseCustom : public engine::ComponentBase<MouseCustom> {
public:
    /// The pointer sprite: the SpriteRenderer of the same object, taken at start.
    engine::WeakRef<engine::SpriteRenderer> mouse;

    void Start() override;
    void OnEnable() override;
    void Update(float dt) override;
    void OnDisable() override;

private:
    void HideCursor();
    bool started_ = false;
    bool hidCursor_ = false;
};

#pragma once
// Small steps the level-end popups share: showing a part with its view, hiding it at once
// while a popup resets, binding a button's click events to the popup, and a confetti burst.
#include <cstdint>
#include <functional>

#include "engine/handle.h"
#include "engine/node.h"

namespace engine {
class ParticleBurst;
}
class FKUIButton;
class FKUIView;

namespace popup_parts {

/// Activates the part and starts its view's show animation.
void Show(engine::Node* part);
template <class T>
void Show(const engine::WeakRef<T>& part) {
    if (T* p = part.Get()) Show(p->GetNode());
}

/// Deactivates the part at once; its view counts as hidden, so the next show animates again
/// even when the part was left halfway through a show or a hide.
void HideNow(engine::Node* part);
template <class T>
void HideNow(const engine::WeakRef<T>& part) {
    if (T* p = part.Get()) HideNow(p->GetNode());
}

/// Binds an action to the button's click-completed event, owned by `owner`.
void OnClick(const engine::WeakRef<FKUIButton>& button, engine::TargetRef owner, std::function<void()> action);
/// Binds an action to the button's click-started event (the moment a tap is accepted).
void OnClickStart(const engine::WeakRef<FKUIButton>& button, engine::TargetRef owner, std::function<void()> action);

/// Puts an idle confetti burst on `n` (reference pixels under the popup's canvas): `count`
/// pieces thrown towards `direction` degrees (90 up) within `spread`, at up to `speed` pixels
/// a second, falling back down. It draws from its own generator (seed), so a burst never moves
/// the game's shared random sequence. Play() throws it.
engine::ParticleBurst* MakeConfetti(engine::Node* n, int count, float speed, float direction, float spread,
                                    uint64_t seed);

}  // namespace popup_parts

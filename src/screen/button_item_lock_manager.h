#pragma once
// ButtonItemLockManager: the lock display of one booster button. While the booster is locked
// the lock objects show and the open objects hide, and the other way round once it unlocks.
// A tap on the button while it shows the lock shakes the locked button, so the player sees why nothing
// happened (the button itself is not interactable then and does nothing).
#include <vector>

#include "engine/handle.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/tween.h"

class ButtonItemLockManager : public engine::ComponentBase<ButtonItemLockManager>, public engine::PointerHandler {
public:
    std::vector<engine::WeakRef<engine::Node>> listObj_Opens;
    std::vector<engine::WeakRef<engine::Node>> listObj_Locks;
    // A further add marker; hidden at start and by every lock update.
    engine::WeakRef<engine::Node> addObj;

    void Awake() override;
    bool WantsUpdate() const override { return false; }

    // Shows the lock objects exactly when isLock, the open objects exactly when not.
    void ShowButtonItem_Lock(bool isLock);
    // The last state shown (true: locked).
    bool IsShowingLock() const { return isLock_; }
    // Shakes the button when the lock shows.
    void ShakeLock();
    static constexpr float LOCK_SHAKE_SECONDS = 0.4f;

    void OnPointerClick(engine::Vec2 screenRef) override;

private:
    bool isLock_ = false;
    engine::TweenHandle shake_;
};

#pragma once
// ButtonItemLockManager: the lock display of one booster button. While the booster is locked
// the lock objects show and the open objects hide, and the other way round once it unlocks.
#include <vector>

#include "engine/handle.h"
#include "engine/node.h"

class ButtonItemLockManager : public engine::ComponentBase<ButtonItemLockManager> {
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

private:
    bool isLock_ = false;
};

/*
 * Switches a booster button between its locked and open look and answers taps with a shake; the
 * state stored by the last switch decides whether a tap does anything.
 */
#include "screen/button_item_lock_manager.h"

#include "engine/node_tweens.h"

void ButtonItemLockManager::Awake() {
    if (engine::Node* add = addObj.Get()) add->SetActive(false);
}

void ButtonItemLockManager::ShowButtonItem_Lock(bool isLock) {
    isLock_ = isLock;
    for (auto& o : listObj_Locks)
        if (engine::Node* n = o.Get()) n->SetActive(isLock);
    for (auto& o : listObj_Opens)
        if (engine::Node* n = o.Get()) n->SetActive(!isLock);
    if (engine::Node* add = addObj.Get()) add->SetActive(false);
}

void ButtonItemLockManager::ShakeLock() {
    if (!isLock_) return;
    // The whole locked button shakes, so the button under the lock picture never peeks out.
    engine::Node* n = GetNode();
    // A second tap can land mid-shake: the old tween is stopped and the tilt zeroed, so the new
    // punch swings around upright.
    shake_.Kill();
    n->SetLocalRotation(0);
    shake_ = engine::DOPunchRotation(n, 14.0f, LOCK_SHAKE_SECONDS, 8, 1);
}

void ButtonItemLockManager::OnPointerClick(engine::Vec2) { ShakeLock(); }

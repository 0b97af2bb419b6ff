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
    for (engine::TweenHandle& t : shakes_) t.Kill();
    shakes_.clear();
    for (auto& o : listObj_Locks)
        if (engine::Node* n = o.Get()) {
            n->SetLocalRotation(0);
            shakes_.push_back(engine::DOPunchRotation(n, 14.0f, LOCK_SHAKE_SECONDS, 8, 1));
        }
}

void ButtonItemLockManager::OnPointerClick(engine::Vec2) { ShakeLock(); }

#include "screen/button_item_lock_manager.h"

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

/*
 * Drives a popup from opening to closing and keeps its host's stack in step. BeginOpen activates
 * the root before pushing it to the host, so listeners told of the opening already find it on
 * screen. ClosePanel ends in Deactivate, at once or after the panel's hide, and OnDisable then
 * resets the closing state and takes the popup off the stack.
 */
#include "ui/popup.h"

#include "engine/log.h"
#include "ui/fk_ui_view.h"
#include "ui/popup_host.h"

bool Popup::IsOnScreen() const { return GetNode() && GetNode()->ActiveInHierarchy(); }

bool Popup::IsLocked() const {
    engine::Node* lock = lockGroup.Get();
    return lock && lock->ActiveSelf();
}

void Popup::OnDisable() {
    closing_ = false;
    pendingAction_ = nullptr;
    engine::Node* root = GetNode();
    // A root switched off is a close; a root still on is being taken down with its screen.
    if (PopupHost* host = root && root->Parent() ? root->Parent()->GetComponent<PopupHost>() : nullptr)
        host->Remove(this, !root->ActiveSelf());
}

void Popup::BeginOpen() {
    ++openingCount_;
    closing_ = false;
    pendingAction_ = nullptr;
    engine::Node* root = GetNode();
    root->SetAsLastSibling();
    root->SetActive(true);
    SetLocked(true);
    if (PopupHost* host = root->Parent() ? root->Parent()->GetComponent<PopupHost>() : nullptr) host->Push(this);
}

void Popup::SetLocked(bool locked) {
    if (engine::Node* lock = lockGroup.Get()) {
        lock->SetActive(locked);
        // The blocker stays in front of the panel's parts.
        if (locked) lock->SetAsLastSibling();
    }
}

void Popup::ClosePanel(FKUIView* panel, std::function<void()> pendingAction) {
    // A popup already closing keeps its first action; the new one is dropped.
    if (closing_ || !IsOnScreen()) return;
    closing_ = true;
    SetLocked(true);
    pendingAction_ = std::move(pendingAction);
    if (!panel || !panel->GetNode()->ActiveInHierarchy() || !panel->UseHideBehavior) {
        if (panel) panel->GetNode()->SetActive(false);
        // Taken out first, because OnDisable clears pendingAction_ when the root goes inactive.
        // The action runs last, with the popup already closed, so it may open another one.
        auto action = std::move(pendingAction_);
        Deactivate();
        if (action) action();
        return;
    }
    // The panel's hide completes on a later frame; the listener goes with this popup.
    auto& done = panel->HideBehavior.onCallback_Completed;
    // The listener has to remove itself, but its id exists only after AddListener returns; the
    // shared slot is filled then.
    auto id = std::make_shared<engine::ConnectionId>();
    *id = done.AddListener(AsTarget(), [this, panelRef = engine::WeakRef<FKUIView>(panel), id] {
        if (FKUIView* p = panelRef.Get()) p->HideBehavior.onCallback_Completed.RemoveListener(*id);
        // The popup was reopened or disabled while the panel was hiding, so this completion no
        // longer has a close to finish.
        if (!closing_) return;
        auto action = std::move(pendingAction_);
        Deactivate();
        if (action) action();
    });
    panel->HideView();
}

void Popup::Deactivate() {
    closing_ = false;
    if (engine::Node* root = GetNode()) root->SetActive(false);
}

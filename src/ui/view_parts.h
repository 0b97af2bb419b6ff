#pragma once
// Small steps shared by the menu's screens and the rate popup: show a part by its view, bind a
// button's completed click, the node of a button.
#include <functional>

#include "engine/handle.h"
#include "engine/node.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"

namespace view_parts {

/// Activates a part and pops it in by its view (when it has one).
inline void ShowPart(engine::Node* n) {
    if (!n) return;
    n->SetActive(true);
    if (auto* v = n->GetComponent<FKUIView>()) v->ShowView();
}
inline engine::Node* NodeOf(const engine::WeakRef<FKUIButton>& b) { return b ? b->GetNode() : nullptr; }
template <class T>
engine::Node* NodeOf(const engine::WeakRef<T>& c) {
    return c ? c->GetNode() : nullptr;
}
inline void Hide(engine::Node* n) {
    if (n) n->SetActive(false);
}
/// Runs fn after the button's press, for as long as owner lives.
inline void OnClick(const engine::WeakRef<FKUIButton>& button, const engine::TargetRef& owner, std::function<void()> fn) {
    if (FKUIButton* b = button.Get()) b->OnPointerClickCallBack_Completed.AddListener(owner, std::move(fn));
}

}  // namespace view_parts

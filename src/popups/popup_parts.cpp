#include "popups/popup_parts.h"

#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"

namespace popup_parts {

void Show(engine::Node* part) {
    if (!part) return;
    if (auto* view = part->GetComponent<FKUIView>()) view->ShowView();
    else part->SetActive(true);
}

void HideNow(engine::Node* part) {
    if (!part) return;
    part->SetActive(false);
    if (auto* view = part->GetComponent<FKUIView>()) view->SetVisibility(ViewVisibility::NotVisible);
}

void OnClick(const engine::WeakRef<FKUIButton>& button, engine::TargetRef owner, std::function<void()> action) {
    if (FKUIButton* b = button.Get()) b->OnPointerClickCallBack_Completed.AddListener(owner, std::move(action));
}

void OnClickStart(const engine::WeakRef<FKUIButton>& button, engine::TargetRef owner, std::function<void()> action) {
    if (FKUIButton* b = button.Get()) b->OnPointerClickCallBack_Start.AddListener(owner, std::move(action));
}

}  // namespace popup_parts

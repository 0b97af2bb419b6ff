/*
 * Answers a refused tap by punching the control's position, then raising a toast or a click. rest_
 * is the place to return to and counts only once hasRest_ is set.
 */
#include "ui/refused_tap.h"

#include "engine/node_tweens.h"
#include "ui/fk_ui_button.h"
#include "ui/notification_popup.h"
#include "ui/ui_sounds.h"

RefusedTap* RefusedTap::Bind(FKUIButton* button, std::function<std::string()> text) {
    if (!button) return nullptr;
    engine::Node* n = button->GetNode();
    RefusedTap* answer = n->GetComponent<RefusedTap>();
    // Binding again replaces only the text; a second listener would answer each tap twice.
    if (!answer) {
        answer = n->AddComponent<RefusedTap>();
        button->OnPointerClickCallBack_Refused.AddListener(answer->AsTarget(), [answer] { answer->Answer(); });
    }
    answer->message = std::move(text);
    return answer;
}

void RefusedTap::StopShake() {
    shake_.Kill();
    // A shake stopped halfway leaves its offset: the control goes back to rest.
    if (hasRest_) GetNode()->SetLocalPosition(rest_);
}

void RefusedTap::Answer() {
    engine::Node* n = GetNode();
    if (!n || !n->ActiveInHierarchy()) return;
    // Must come before the position is read, or a tap during a shake would record the shifted
    // place as rest.
    StopShake();
    rest_ = n->LocalPosition();
    hasRest_ = true;
    shake_ = engine::DOPunchPosition(n, {kShakeWidth, 0, 0}, kShakeSeconds, 8, 1);
    const std::string text = message ? message() : std::string();
    if (text.empty()) ui_sounds::PlayClick();
    else NotificationPopup::AddNotification(text);
}

void RefusedTap::OnDisable() { StopShake(); }

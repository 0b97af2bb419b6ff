/*
 * Shows, hides and wires popup parts, and sets up confetti, tolerating parts and buttons that are
 * null. A part with an FKUIView is shown through its animation, a plain node by activation alone.
 */
#include "popups/popup_parts.h"

#include "engine/particle_burst.h"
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
    // No HideView runs here, so the view's own state has to be set by hand to match the inactive
    // node.
    if (auto* view = part->GetComponent<FKUIView>()) view->SetVisibility(ViewVisibility::NotVisible);
}

void OnClick(const engine::WeakRef<FKUIButton>& button, engine::TargetRef owner, std::function<void()> action) {
    // With no button the action is dropped, without a log line.
    if (FKUIButton* b = button.Get()) b->OnPointerClickCallBack_Completed.AddListener(owner, std::move(action));
}

void OnClickStart(const engine::WeakRef<FKUIButton>& button, engine::TargetRef owner, std::function<void()> action) {
    if (FKUIButton* b = button.Get()) b->OnPointerClickCallBack_Start.AddListener(owner, std::move(action));
}

engine::ParticleBurst* MakeConfetti(engine::Node* n, int count, float speed, float direction, float spread,
                                    uint64_t seed) {
    if (!n) return nullptr;
    auto* fx = n->AddComponent<engine::ParticleBurst>();
    fx->SetTexture("UI/Common/confetti");
    fx->count = count;
    // A speed of 800 gives pieces between 400 and 800.
    fx->speedMin = speed * 0.5f;
    fx->speedMax = speed;
    fx->direction = direction;
    fx->spread = spread;
    fx->lifetimeMin = 1.4f;
    fx->lifetimeMax = 2.2f;
    fx->startSizeMin = 28;
    fx->startSizeMax = 46;
    fx->endSizeFactor = 0.6f;
    fx->gravity = {0, -900};
    fx->angularSpeedMax = 420;
    fx->colorA = engine::Color{1, 0.85f, 0.2f, 1};
    fx->colorB = engine::Color{1, 0.35f, 0.55f, 1};
    // Activating the node must not throw the burst; that waits for Play().
    fx->playOnEnable = false;
    fx->SetSeed(seed);
    return fx;
}

}  // namespace popup_parts

/*
 * Implements the null-tolerant helpers the economy popups call while opening, filling and closing
 * their layouts. LayoutRow passes over children that ClearChildren has marked destroyed, so a row
 * can be cleared, refilled and laid out within one frame.
 */
#include "popups/economy_parts.h"

#include "engine/node_tweens.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"

namespace economy_parts {

void ShowPart(engine::Node* node) {
    if (!node) return;
    node->SetActive(true);
    if (auto* v = node->GetComponent<FKUIView>()) v->ShowView();
}

void HidePart(engine::Node* node) {
    if (!node) return;
    node->SetActive(false);
    // A show or hide cut short leaves its view Showing or Hiding, which would swallow the next
    // show: the part counts as hidden again.
    if (auto* v = node->GetComponent<FKUIView>()) v->SetVisibility(ViewVisibility::NotVisible);
}

engine::Node* NodeOf(FKUIButton* button) { return button ? button->GetNode() : nullptr; }
engine::Node* NodeOf(FKUIView* view) { return view ? view->GetNode() : nullptr; }

void LayoutRow(engine::Node* parent, float spacing) {
    if (!parent) return;
    std::vector<engine::Node*> live;
    for (const auto& c : parent->Children())
        if (!c->IsDestroyed() && c->ActiveSelf()) live.push_back(c.get());
    // The row is centred on x = 0: three children 100 apart start at -100 and land on -100, 0 and
    // 100. With no live child the loop below does not run and start goes unused.
    const float start = -spacing * float(live.size() - 1) * 0.5f;
    for (size_t i = 0; i < live.size(); ++i) {
        engine::Vec3 p = live[i]->LocalPosition();
        live[i]->SetLocalPosition({start + spacing * float(i), p.y, p.z});
    }
}

void ClearChildren(engine::Node* parent) {
    if (!parent) return;
    for (const auto& c : parent->Children()) {
        if (c->IsDestroyed()) continue;
        c->SetActive(false);
        c->Destroy();
    }
}

engine::TweenHandle StartLightTurn(engine::Node* light) {
    if (!light) return {};
    // An earlier turn is ended first, so calling this twice does not stack two rotations on the
    // node.
    engine::DOKill(light);
    // Linear easing and incremental loops join the one-second turns without a pause or a jump
    // back.
    return engine::DOLocalRotate(light, -90.0f, 1.0f, engine::RotateMode::LocalAxisAdd)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Incremental);
}

}  // namespace economy_parts

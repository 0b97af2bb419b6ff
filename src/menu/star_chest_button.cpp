/*
 * Shows the star count as text and as a filling bar, and lets the chest be tapped only when the
 * count has reached the maximum. Start draws it without a pulse; SetAnimation starts the pulse and
 * sets animated_, which lets ChestClosed restart it after a redraw. A tap disables the button and
 * stops the pulse before the menu is asked to open the popup.
 */
#include "menu/star_chest_button.h"

#include <fmt/format.h>

#include "data/config.h"
#include "engine/node_tweens.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "menu/menu_manager.h"
#include "ui/fk_ui_button.h"

void StarChestButton::Start() {
    if (FKUIButton* b = btnChest.Get())
        listener_ = b->OnPointerClickCallBack_Completed.AddListener(AsTarget(), [this] { TouchChest(); });
    Init_Button();
}

void StarChestButton::OnDestroy() {
    if (FKUIButton* b = btnChest.Get()) b->OnPointerClickCallBack_Completed.RemoveListener(listener_);
    pulse_.Kill();
    fill_.Kill();
}

// With a max of 20, a count of 9 stays white (18 < 20) and a count of 10 turns dark.
engine::Color StarChestButton::CountColor(int count, int max) {
    // The count sits in the middle of the bar: white on the dark empty bar, dark on the yellow fill
    // once the fill has reached the middle (white on yellow cannot be read).
    return count * 2 >= max && max > 0 ? engine::Color{0.17f, 0.11f, 0.36f, 1} : engine::Color::White();
}

void StarChestButton::Init_Button() {
    const int count = Config::GetChestCountStar();
    const int max = Config::CHEST_STAR_MAX;
    if (engine::TextLabel* t = txtChest.Get()) {
        t->SetText(fmt::format("{}/{}", count, max));
        t->color = CountColor(count, max);
    }
    if (engine::Image* img = imgChest.Get()) {
        fill_.Kill();
        img->SetFillAmount(0);
        // The max > 0 test keeps the division defined; 5 of 20 stars fill the bar to 0.25.
        fill_ = engine::DOFillAmount(img, max > 0 ? float(count) / float(max) : 0.f, 0.2f);
    }
    FKUIButton* b = btnChest.Get();
    if (!b) return;
    if (count >= max) {
        b->SetInteractable(true);
    } else {
        StopPulse();
        b->SetInteractable(false);
    }
}

void StarChestButton::SetAnimation() {
    // Set before the checks, so a chest that isn't full yet may still start pulsing at a later
    // ChestClosed.
    animated_ = true;
    if (Config::GetChestCountStar() < Config::CHEST_STAR_MAX) return;
    FKUIButton* b = btnChest.Get();
    if (!b || pulse_.IsActive()) return;
    engine::Node* n = b->GetNode();
    pulse_ = engine::DOScale(n, n->LocalScale() * 1.1f, 0.3f)
                 .SetEase(engine::Ease::Linear)
                 .SetLoops(-1, engine::LoopType::Yoyo);
}

void StarChestButton::StopPulse() {
    pulse_.Kill();
    if (FKUIButton* b = btnChest.Get()) {
        engine::DOKill(b->GetNode());
        // A pulse stopped midway leaves the button enlarged, and the next one would multiply that:
        // 1.05 would swing up to 1.155.
        b->GetNode()->SetLocalScale({1, 1, 1});
    }
}

void StarChestButton::TouchChest() {
    FKUIButton* b = btnChest.Get();
    if (!b) return;
    b->SetInteractable(false);
    StopPulse();
    if (MenuManager* owner = menu.Get()) owner->OpenChestPopup(true);
}

void StarChestButton::ChestClosed() {
    Init_Button();
    if (animated_) SetAnimation();
}

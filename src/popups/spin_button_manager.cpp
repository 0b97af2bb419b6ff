#include "popups/spin_button_manager.h"

#include <random>

#include "data/config.h"
#include "engine/node_tweens.h"
#include "engine/tween_manager.h"
#include "engine/ui_image.h"
#include "popups/count_down_time_group.h"
#include "ui/fk_ui_button.h"

namespace {
// The attention animation's own random numbers: a button that wiggles must not move the game's
// generator, or a seeded deal would change with whether a free spin is due.
float Between(float lo, float hi) {
    static std::mt19937 gen(0x5B1Au);
    return std::uniform_real_distribution<float>(lo, hi)(gen);
}
int Between(int lo, int hiInclusive) {
    static std::mt19937 gen(0x5B1Bu);
    return std::uniform_int_distribution<int>(lo, hiInclusive)(gen);
}
}  // namespace

void SpinButtonManager::Awake() {
    if (!buttonSpin) buttonSpin = GetNode()->GetComponent<FKUIButton>();
}

void SpinButtonManager::Start() {
    if (engine::Image* i = icon.Get()) iconRest_ = i->GetNode()->LocalPosition();
    if (CountDownTimeGroup* c = countDownTimeGroup.Get())
        c->InitCallBack([ref = engine::WeakRef<SpinButtonManager>(this)](COUNTDOWN_TIME_TYPE) {
            if (SpinButtonManager* self = ref.Get()) self->ShowSpinButton();
        });
    listener_ = Config::OnChangeSpin_LastTime.Connect(AsTarget(), [this] { ShowSpinButton(); });
    ShowSpinButton();
}

void SpinButtonManager::OnDestroy() {
    Config::OnChangeSpin_LastTime.Disconnect(listener_);
    listener_ = 0;
    sequence_SpinButton.Kill();
}

void SpinButtonManager::ShowSpinButton() {
    if (engine::Image* i = icon.Get()) i->color = engine::Color::White();
    CountDownTimeGroup* countdown = countDownTimeGroup.Get();
    if (countdown) countdown->GetNode()->SetActive(false);
    if (FKUIButton* b = buttonSpin.Get()) b->SetInteractable(true);
    if (Config::CheckSpinAvaiable()) {
        ShowSpinButtonAvaiable();
        return;
    }
    StopAttention();
    if (countdown) {
        countdown->GetNode()->SetActive(true);
        // Read from the stamp and the device clock at every frame: an hour in the background
        // is an hour off the wait, and a stamp ahead of the clock waits one day at most.
        countdown->InitCountDownSource([] { return double(Config::GetSpinWaitLeft()); }, double(Config::TIME_SPIN));
        countdown->StartCountDownTime();
    }
}

void SpinButtonManager::StopAttention() {
    sequence_SpinButton.Kill();
    // A punch stopped halfway leaves its offset: the icon goes back to rest.
    if (engine::Image* i = icon.Get()) {
        engine::Node* n = i->GetNode();
        n->SetLocalPosition(iconRest_);
        n->SetLocalScale({1, 1, 1});
        n->SetLocalRotation(0);
    }
}

void SpinButtonManager::ShowSpinButtonAvaiable() {
    StopAttention();
    engine::Image* i = icon.Get();
    if (!i) return;
    engine::Node* n = i->GetNode();
    auto seq = engine::Tweens().CreateSequence(n->AsTarget());
    seq.Insert(0, engine::DOPunchPosition(n, {5, 5, 0.1f}, Between(1.0f, 2.0f), 5, 1)
                      .SetEase(engine::Ease::InBounce));
    seq.Insert(0, engine::DOPunchRotation(n, 10, Between(1.0f, 2.0f), 5, 1)
                      .SetEase(engine::Ease::InOutBack));
    seq.Insert(0, engine::DOPunchScale(n, {0.1f, 0.1f, 0.1f}, Between(1.0f, 2.0f), 5, 1)
                      .SetEase(engine::Ease::InBounce));
    seq.Insert(2, engine::DOScale(n, 1.1f, Between(0.5f, 1.0f))
                      .SetEase(engine::Ease::Linear)
                      .SetLoops(Between(2, 3), engine::LoopType::Yoyo));
    seq.SetLoops(-1, engine::LoopType::Yoyo);
    sequence_SpinButton = seq;
}

#pragma once
// SpinButtonManager: the game screen's spin button (btnWatchVideo). While the free spin is due
// its icon plays an attention animation; otherwise it shows the countdown to the next free
// spin. The button stays usable either way: the popup also offers the paid spin. Its click is
// bound by the game screen.
#include "engine/handle.h"
#include "engine/particle_burst.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "popups/count_down_time_group.h"
#include "engine/node.h"
#include "engine/signal.h"
#include "engine/tween.h"


class SpinButtonManager : public engine::ComponentBase<SpinButtonManager> {
public:
    engine::WeakRef<FKUIButton> buttonSpin;
    engine::WeakRef<engine::Image> icon;
    engine::WeakRef<CountDownTimeGroup> countDownTimeGroup;
    engine::SequenceHandle sequence_SpinButton;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

    /// Attention animation when the free spin is due, else the countdown to it.
    void ShowSpinButton();
    void ShowSpinButtonAvaiable();
    /// True while the attention animation runs (tests, automation).
    bool IsShowingAttention() const { return sequence_SpinButton.IsActive(); }

private:
    void StopAttention();
    engine::ConnectionId listener_ = 0;
    engine::Vec3 iconRest_{0, 0, 0};
};

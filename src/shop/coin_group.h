#pragma once
// CoinGroup: a coin counter. It shows the player's balance and punches its number each time the
// balance changes, wherever it is placed (the game screen's top bar, the menu). The number is
// always read from ShownBalance (the stored balance, or while the game holds the showing back,
// the amount from before), so every counter on screen shows the same amount.
#include "engine/handle.h"
#include "engine/particle_burst.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "engine/node.h"
#include "engine/signal.h"
#include "engine/tween.h"


class CoinGroup : public engine::ComponentBase<CoinGroup> {
public:
    engine::WeakRef<engine::TextLabel> txtCoin;

    void Start() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;
    bool WantsUpdate() const override { return false; }

    /// Refreshes the number and punches it when it changed.
    void ShowCoin();
    /// Listener of Config::OnChangeCoin.
    void OnChangeCoin(int coin);

    /// The running punch (tests).
    const engine::TweenHandle& Punch() const { return punch_; }
    /// How many times the counter has punched since it started (tests, automation).
    int PunchCount() const { return punchCount_; }

private:
    engine::ConnectionId listener_ = 0;
    engine::ConnectionId shownListener_ = 0;
    int shown_ = -1;        // the number on the label
    int baseFontSize_ = 0;  // the layout's size, before a long number shrinks it
    engine::TweenHandle punch_;
    int punchCount_ = 0;
};

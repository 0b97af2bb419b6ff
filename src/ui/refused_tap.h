#pragma once
// RefusedTap: how a control that cannot be used now answers a tap (an offer used up, a video
// not loaded): a short sideways shake of the control and a toast saying why (the toast chimes);
// with nothing to say, the click sound alone. Bound to a button's refused taps:
//
//   RefusedTap::Bind(btnWatchAds.Get(), [] { return "Free spin in 05:12:30"; });
#include <functional>
#include <string>

#include "engine/handle.h"
#include "engine/math_types.h"
#include "engine/node.h"
#include "engine/tween.h"

class FKUIButton;

class RefusedTap : public engine::ComponentBase<RefusedTap> {
public:
    static constexpr float kShakeSeconds = 0.3f;
    static constexpr float kShakeWidth = 18.0f;  // reference pixels each side

    /// What the toast says at the moment of the tap; empty text: no toast.
    std::function<std::string()> message;

    /// Adds the answer to the button's node (once) and binds it to the button's refused taps.
    static RefusedTap* Bind(FKUIButton* button, std::function<std::string()> message);
    /// Shakes the control and says the message.
    void Answer();
    /// True while the shake runs (tests).
    bool IsShaking() const { return shake_.IsActive(); }

    void OnDisable() override;
    void OnCloned(const engine::CloneMap&) override { message = nullptr; hasRest_ = false; }
    bool WantsUpdate() const override { return false; }

private:
    void StopShake();
    engine::TweenHandle shake_;
    engine::Vec3 rest_{0, 0, 0};
    bool hasRest_ = false;
};

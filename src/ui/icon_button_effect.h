#pragma once
// IconButtonEffect: once its view has finished showing, the icon pulses five times, then
// wobbles and bounces, and the whole pass plays forward and back without end. A later show of
// the same view restarts the effect from the icon's resting scale and rotation (taken at the
// first show) rather than stacking a second one on top.
#include "engine/handle.h"
#include "engine/node.h"
#include "engine/signal.h"
#include "engine/tween.h"

class FKUIView;

class IconButtonEffect : public engine::ComponentBase<IconButtonEffect> {
public:
    /// The view whose completed show starts the effect.
    engine::WeakRef<FKUIView> view;
    /// The icon to animate.
    engine::WeakRef<engine::Node> iconEffect;

    void Start() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;
    bool WantsUpdate() const override { return false; }

    /// Builds and starts the endless sequence on the icon.
    void PlayEffect();
    /// The running sequence (inert before the first show).
    const engine::SequenceHandle& Sequence() const { return sequence_; }

private:
    engine::SequenceHandle sequence_;
    engine::ConnectionId listener_ = 0;
    engine::Vec3 restScale_{1, 1, 1};
    float restRotation_ = 0;
    bool restRecorded_ = false;
};

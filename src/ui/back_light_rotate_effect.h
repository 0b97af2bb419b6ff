#pragma once
// BackLightRotateEffect: once its view has finished showing, the light rays behind a reward
// turn steadily by 90 degrees a second, without end. A later show restarts the turn from where
// the rays are.
#include "engine/handle.h"
#include "engine/node.h"
#include "engine/signal.h"
#include "engine/tween.h"

class FKUIView;

class BackLightRotateEffect : public engine::ComponentBase<BackLightRotateEffect> {
public:
    /// The view whose completed show starts the turn.
    engine::WeakRef<FKUIView> view;
    /// The light rays to turn.
    engine::WeakRef<engine::Node> objBackLight;

    void Start() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;
    bool WantsUpdate() const override { return false; }

    /// Starts the endless turn.
    void PlayEffect();
    const engine::TweenHandle& Tween() const { return tween_; }

private:
    engine::TweenHandle tween_;
    engine::ConnectionId listener_ = 0;
};

#pragma once
// IconNotification: the badge pulse. From its start until its object is destroyed the icon
// punches and bobs in an endless loop whose timing is drawn at random once per start, so
// badges pulse out of step with each other. Hiding and showing the badge does not restart it.
#include "engine/handle.h"
#include "engine/node.h"
#include "engine/tween.h"

namespace engine {
class Image;
}

class IconNotification : public engine::ComponentBase<IconNotification> {
public:
    /// The image of the same object, taken when created.
    engine::WeakRef<engine::Image> iconNotify;

    /// Stops any running pulse and starts a new one with fresh random timings, from the
    /// badge's resting scale.
    void ShowAnimation();
    /// The running pulse sequence.
    const engine::SequenceHandle& Sequence() const { return _sequence; }
    /// The timings drawn by the last ShowAnimation (seconds, seconds, swings).
    float PunchStart() const { return a_; }
    float PunchDuration() const { return d_; }
    int Swings() const { return n_; }

    void Awake() override;
    void Start() override { ShowAnimation(); }
    void OnDestroy() override { _sequence.Kill(); }
    void OnCloned(const engine::CloneMap& map) override;
    bool WantsUpdate() const override { return false; }

private:
    engine::SequenceHandle _sequence;
    float a_ = 0, d_ = 0;
    int n_ = 0;
    engine::Vec3 restScale_{1, 1, 1};
    bool restRecorded_ = false;
};

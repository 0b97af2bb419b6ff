#pragma once
// The owner of every running tween. The app calls Update once per frame, after the routines;
// tweens read and write their targets only through the getters and setters they were given,
// and a tween whose target is gone is dropped silently before it touches it again.
//
// Order inside one Update: tweens created before it start now; each running tween advances
// (callbacks fire as its playhead crosses them); tweens created by those callbacks wait for
// the next Update; tweens that completed or were killed during the Update are removed at its
// end (their OnKill fires then).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/handle.h"
#include "engine/math_types.h"
#include "engine/tween.h"

namespace engine {

namespace tween_detail {
class TweenBase;
}

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// Advances every running tween: scaledDt is game seconds (already times the global time
    /// scale), realDt unscaled seconds for tweens set to ignore the time scale.
    void Update(float scaledDt, float realDt);

    /// Tweens a value from its current value (read at the lazy start) to end over duration
    /// seconds, default ease OutQuad. The target binds the tween's life (may be empty).
    TweenHandle To(TargetRef target, std::function<float()> getter, std::function<void(float)> setter, float end,
                   float duration);
    TweenHandle To(TargetRef target, std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end,
                   float duration);
    TweenHandle To(TargetRef target, std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end,
                   float duration);
    TweenHandle To(TargetRef target, std::function<Color()> getter, std::function<void(Color)> setter, Color end,
                   float duration);
    /// A fill amount to end (clamped to [0, 1]) over duration seconds.
    TweenHandle Fill(TargetRef target, std::function<float()> getter, std::function<void(float)> setter, float end,
                     float duration);
    /// Turns an angle (degrees about z) to endDegrees over duration seconds in the given mode.
    TweenHandle Rotate(TargetRef target, std::function<float()> getter, std::function<void(float)> setter,
                       float endDegrees, float duration, RotateMode mode = RotateMode::Fast);
    /// Punches a value by punch and lets it spring back to its start within duration seconds
    /// (vibrato: oscillations per second; elasticity in [0, 1]). No tween for duration <= 0.
    TweenHandle Punch(TargetRef target, std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 punch,
                      float duration, int vibrato = 10, float elasticity = 1);
    TweenHandle Punch(TargetRef target, std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 punch,
                      float duration, int vibrato = 10, float elasticity = 1);
    /// Scalar punch (a rotation punch adds degrees to the angle).
    TweenHandle Punch(TargetRef target, std::function<float()> getter, std::function<void(float)> setter, float punch,
                      float duration, int vibrato = 10, float elasticity = 1);
    /// A float from `from` to `to` over duration seconds, handed to onValue at every update.
    TweenHandle Value(float from, float to, float duration, std::function<void(float)> onValue, TargetRef target = {});
    /// An empty sequence (default ease Linear); fill it before its first update.
    SequenceHandle CreateSequence(TargetRef target = {});

    /// Kills every top-level tween bound to the target (not tweens nested in sequences);
    /// with complete they jump to their end and fire their completion. Returns how many.
    int KillTweensOf(const TargetRef& target, bool complete = false);
    int KillTweensOf(const void* targetId, bool complete = false);
    /// Kills every tween (with or without completing).
    int KillAll(bool complete = false);
    /// Running (not yet finished) top-level tweens, the ones created this frame included.
    int Count() const;
    /// Running top-level tweens that end (not endless loops), the ones created this frame included.
    int CountFinite() const;
    /// Running top-level tweens bound to a target.
    int CountOf(const void* targetId) const;
    /// Drops every tween at once without any callback (e.g. on a scene change). During an
    /// Update the tweens stop at once and are freed when the Update ends.
    void Clear();

    // --- used by the handles
    /// The live object of a handle, or nullptr.
    tween_detail::TweenBase* Find(uint32_t index, uint32_t generation) const;
    /// Kills the tween of a handle.
    void Kill(uint32_t index, uint32_t generation, bool complete);
    /// Takes a fresh tween out of the manager to nest it in a sequence; nullptr (and a log line)
    /// when it cannot be nested.
    std::unique_ptr<tween_detail::TweenBase> TakeForSequence(const SequenceHandle& sequence, const TweenHandle& tween);

private:
    struct Slot {
        std::unique_ptr<tween_detail::TweenBase> tween;
        uint32_t generation = 1;
    };

    TweenHandle Add(std::unique_ptr<tween_detail::TweenBase> tween, TargetRef target);
    void KillTween(tween_detail::TweenBase& t, bool complete);
    void Release(uint32_t index);
    void Compact();
    void ClearNow();

    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> active_;   ///< top-level tweens that advance in this Update
    std::vector<uint32_t> pending_;  ///< created since the last Update started
    bool updating_ = false;
    bool needsCompact_ = false;  ///< something finished or left since the last compaction
    bool clearRequested_ = false;
};

/// The app's tween manager (the one the frame loop updates).
TweenManager& Tweens();

}  // namespace engine

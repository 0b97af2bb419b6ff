#pragma once
// Handles to tweens and sequences. The TweenManager owns every tween; game code holds a
// TweenHandle (a generation-checked id) and configures the tween through it right after
// creating it. A handle to a finished, killed or unknown tween is inert: every call on it
// does nothing and every query answers "not active".
//
//   auto h = Tweens().To(node->AsTarget(), getter, setter, Vec3{0, 0, 0}, 0.3f)
//                .SetEase(Ease::OutQuad)
//                .SetDelay(0.1f)
//                .OnComplete([] { ... });
//
// Timing rules (all seconds): a tween's delay is consumed first and the rest of that frame's
// time is applied in the same frame; start values are read on the first update after the
// delay; a tween created during an update (inside a callback) starts on the next update.
//
// Behaviour worth knowing:
//   - A punch's segments are always eased OutQuad; SetEase does not change a punch.
//   - Completing (Kill(true) / Complete()) jumps to the final state and fires the completion
//     of the tween and of the tweens nested in it, but not a sequence's inserted callbacks
//     nor per-loop completions on the way.
//   - Restart loops of a sequence rewind its tweens to their start values (silently) before
//     each new loop; Incremental loops of a sequence behave like Restart.
//   - A nested tween whose target is gone is skipped; the sequence goes on. A sequence left
//     with only such tweens and no callbacks ends silently.
//   - Endless loops inside a sequence are played once (logged).
#include <cstdint>
#include <functional>

#include "engine/ease.h"
#include "engine/handle.h"

namespace engine {

class TweenManager;

/// How a tween repeats: from the start again, back and forth, or adding each loop's change.
enum class LoopType { Restart, Yoyo, Incremental };

/// How a rotation tween reads its end angle (degrees about z).
enum class RotateMode {
    Fast,           ///< shortest way to the end angle (taken mod 360 when above 360)
    FastBeyond360,  ///< turns by end − current without wrapping
    LocalAxisAdd,   ///< turns by exactly the given angle from the current one
};

/// A generation-checked reference to a tween (or sequence) owned by a TweenManager.
class TweenHandle {
public:
    TweenHandle() = default;

    /// True while the tween exists and has neither completed nor been killed.
    bool IsActive() const;
    /// True while active and not paused (a tween waiting out its delay counts as playing).
    bool IsPlaying() const;
    /// Seconds played since the delay ended, loops included (0 when inert).
    float Elapsed() const;
    /// Seconds of one loop, or of all loops when includeLoops (infinity for endless loops).
    float Duration(bool includeLoops = true) const;
    /// Loops completed so far.
    int CompletedLoops() const;

    /// Stops the tween. With complete: jumps to its final state and fires its completion first
    /// (endless tweens just stop). A tween nested in a sequence cannot be killed on its own.
    void Kill(bool complete = false);
    /// Jumps to the final state and fires the completion (Kill(true)).
    void Complete() { Kill(true); }
    /// Stops advancing time until Play().
    TweenHandle& Pause();
    /// Resumes a paused tween.
    TweenHandle& Play();

    /// Easing of the tween (default OutQuad for tweens, Linear for sequences).
    TweenHandle& SetEase(Ease ease);
    /// Seconds to wait before the first update (only before the tween started).
    TweenHandle& SetDelay(float seconds);
    /// Loop count (-1 endless, 0 same as 1) and how the loops repeat.
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// The end value is added to the start value read at the lazy start.
    TweenHandle& SetRelative(bool relative = true);
    /// Swaps the ends now: the target jumps to the given value and tweens back to the
    /// current one. Relative: the start is current + given.
    TweenHandle& From(bool relative = false);
    /// True: advance by real (unscaled) seconds instead of game seconds.
    TweenHandle& SetUpdate(bool ignoreTimeScale);
    /// Multiplies the time this tween advances by (>= 0).
    TweenHandle& SetTimeScale(float scale);
    /// Binds the tween to a target: it dies silently with it and KillTweensOf finds it.
    TweenHandle& SetTarget(TargetRef target);

    /// Called once after the last loop (never for endless loops).
    TweenHandle& OnComplete(std::function<void()> callback);
    /// Called after every completed loop, several times in a frame that spans several loops.
    TweenHandle& OnStepComplete(std::function<void()> callback);
    /// Called after every update that applied a value.
    TweenHandle& OnUpdate(std::function<void()> callback);
    /// Called once when the tween first starts playing (after its delay).
    TweenHandle& OnStart(std::function<void()> callback);
    /// Called once when the tween is completed or killed (not when its target died).
    TweenHandle& OnKill(std::function<void()> callback);

    /// The manager that owns the tween (nullptr for a default handle).
    TweenManager* Manager() const { return manager_; }
    bool operator==(const TweenHandle&) const = default;

protected:
    friend class TweenManager;
    TweenHandle(TweenManager* manager, uint32_t index, uint32_t generation)
        : manager_(manager), index_(index), generation_(generation) {}

    TweenManager* manager_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

/// A handle to a sequence: a timeline of tweens and callbacks. Tweens added to a sequence are
/// owned by it from then on, and their own handles become inert.
class SequenceHandle : public TweenHandle {
public:
    SequenceHandle() = default;

    /// Adds the tween at the current end of the timeline (plus the tween's delay).
    SequenceHandle& Append(TweenHandle tween);
    /// Adds the tween at the start, pushing everything already there later by its length.
    SequenceHandle& Prepend(TweenHandle tween);
    /// Adds the tween at `at` seconds (plus its delay).
    SequenceHandle& Insert(float at, TweenHandle tween);
    /// Adds the tween at the start time of the item added last.
    SequenceHandle& Join(TweenHandle tween);
    /// Lengthens the timeline by seconds of nothing.
    SequenceHandle& AppendInterval(float seconds);
    /// Pushes everything later by seconds of nothing at the start.
    SequenceHandle& PrependInterval(float seconds);
    /// A zero-length action at the current end of the timeline.
    SequenceHandle& AppendCallback(std::function<void()> callback);
    /// A zero-length action at `at` seconds.
    SequenceHandle& InsertCallback(float at, std::function<void()> callback);

    // The common settings, returning the sequence handle for chaining.
    SequenceHandle& SetEase(Ease ease) { TweenHandle::SetEase(ease); return *this; }
    SequenceHandle& SetDelay(float seconds) { TweenHandle::SetDelay(seconds); return *this; }
    SequenceHandle& SetLoops(int loops, LoopType type = LoopType::Restart) { TweenHandle::SetLoops(loops, type); return *this; }
    SequenceHandle& SetUpdate(bool ignoreTimeScale) { TweenHandle::SetUpdate(ignoreTimeScale); return *this; }
    SequenceHandle& SetTimeScale(float scale) { TweenHandle::SetTimeScale(scale); return *this; }
    SequenceHandle& SetTarget(TargetRef target) { TweenHandle::SetTarget(std::move(target)); return *this; }
    SequenceHandle& Pause() { TweenHandle::Pause(); return *this; }
    SequenceHandle& Play() { TweenHandle::Play(); return *this; }
    SequenceHandle& OnComplete(std::function<void()> cb) { TweenHandle::OnComplete(std::move(cb)); return *this; }
    SequenceHandle& OnStepComplete(std::function<void()> cb) { TweenHandle::OnStepComplete(std::move(cb)); return *this; }
    SequenceHandle& OnUpdate(std::function<void()> cb) { TweenHandle::OnUpdate(std::move(cb)); return *this; }
    SequenceHandle& OnStart(std::function<void()> cb) { TweenHandle::OnStart(std::move(cb)); return *this; }
    SequenceHandle& OnKill(std::function<void()> cb) { TweenHandle::OnKill(std::move(cb)); return *this; }

private:
    friend class TweenManager;
    SequenceHandle(TweenManager* manager, uint32_t index, uint32_t generation)
        : TweenHandle(manager, index, generation) {}
};

}  // namespace engine

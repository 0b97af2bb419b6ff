#pragma once
// Inside the tween layer: the objects a TweenManager owns. Game code uses tween.h and
// tween_manager.h; nothing here is meant to be reached directly.
//
// Time model: a tween's position is seconds since its delay ended, running from 0 to
// loops × duration. Goto(position) puts the tween into the state of that position, reading
// start values lazily the first time and firing the callbacks the move crosses.
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/ease.h"
#include "engine/handle.h"
#include "engine/math_types.h"
#include "engine/tween.h"

namespace engine::tween_detail {

/// How a move of the playhead treats callbacks.
enum class GotoMode {
    Update,  ///< normal play: every callback the move crosses fires
    Jump,    ///< completing at once: only completions and updates fire
    Rewind,  ///< a sequence going back to its start between restart loops: nothing fires
};

/// Where a position falls: loop index, seconds into that loop, and completion.
struct LoopPos {
    int loop = 0;
    double t = 0;
    int completedLoops = 0;
    bool complete = false;
};

class TweenBase {
public:
    virtual ~TweenBase() = default;

    // --- settings
    TargetRef target;
    bool hasTarget = false;
    Ease ease = Ease::OutQuad;
    float delay = 0;
    int loops = 1;  ///< -1 endless
    LoopType loopType = LoopType::Restart;
    bool relative = false;
    bool ignoreTimeScale = false;
    float timeScale = 1;
    bool paused = false;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // --- state
    double delayElapsed = 0;
    double position = 0;
    int completedLoops = 0;
    bool started = false;           ///< start values read
    bool complete = false;
    bool killed = false;            ///< stopped by a kill; removed at the end of the update
    bool dead = false;              ///< target gone: removed silently
    bool nested = false;            ///< owned by a sequence
    bool inUpdate = false;          ///< its Advance is running (completion is then deferred)
    bool completeRequested = false;
    bool fromApplied = false;

    double duration = 0;  ///< seconds of one loop

    /// Seconds of one loop.
    double Duration() const { return duration; }
    virtual bool IsSequence() const { return false; }
    /// Moves to position (seconds since the delay, loops included).
    virtual void Goto(double position, GotoMode mode) = 0;
    /// Swaps start and end now (From()); false when the tween kind has no such notion.
    virtual bool ApplyFrom(bool relativeFrom) { (void)relativeFrom; return false; }

    /// Loops actually played: 1 for a zero-length tween, -1 endless.
    int EffectiveLoops() const { return !(duration > 0) ? 1 : loops < 0 ? -1 : loops == 0 ? 1 : loops; }
    /// Seconds of all loops (infinity for endless).
    double TotalDuration() const {
        const int n = EffectiveLoops();
        return n < 0 ? std::numeric_limits<double>::infinity() : n * duration;
    }
    bool TargetAlive() const { return !hasTarget || target.IsAlive(); }
    /// True once it should leave the manager (completed, killed or its target gone).
    bool Finished() const { return complete || killed || dead; }
    bool HasCallbacks() const { return onStart || onUpdate || onStepComplete || onComplete || onKill; }
    /// Where a position falls (clamped to the tween's length).
    LoopPos Locate(double position) const;

    /// One frame of a top-level tween: delay first, then the rest of the frame's time.
    void Advance(float scaledDt, float realDt);
    /// Jumps to the final state firing the completion (finite loops), then counts as killed.
    void CompleteNow();
};

/// A timeline of tweens and zero-length callbacks.
class Sequence final : public TweenBase {
public:
    Sequence() { ease = Ease::Linear; }

    bool IsSequence() const override { return true; }
    void Goto(double position, GotoMode mode) override;

    /// Adds a tween at `at` seconds (its delay is added and then dropped). False if refused.
    void AddTween(double at, std::unique_ptr<TweenBase> tween);
    /// Adds a tween at 0 and moves everything else later by its length.
    void PrependTween(std::unique_ptr<TweenBase> tween);
    void AddCallback(double at, std::function<void()> callback);
    void AppendInterval(double seconds);
    void PrependInterval(double seconds);
    double LastInsertTime() const { return lastInsert_; }

private:
    struct Item {
        double start = 0, end = 0;
        std::unique_ptr<TweenBase> tween;  ///< null for a callback
        std::function<void()> callback;
    };

    void InsertSorted(Item item);
    void ShiftAll(double seconds);
    /// Sequence-local time of loop-local time t in loop `loop` (yoyo mirroring and own ease).
    double TimelineTime(int loop, double t) const;
    void Move(double from, double to, bool includeFrom, GotoMode mode);
    void MoveForward(double from, double to, bool includeFrom, GotoMode mode);
    void MoveBackward(double from, double to, GotoMode mode);
    bool Interrupted() const { return killed || dead || completeRequested; }
    void CheckAllDead();

    std::vector<Item> items_;
    double lastInsert_ = 0;
    int playLoop_ = 0;       ///< loop of the playhead
    double playT_ = 0;       ///< seconds into that loop
    bool firstPass_ = true;  ///< callbacks at the very start still due
    bool hasCallbackItems_ = false;
};

// --- builders (validated by the manager before they are called)
std::unique_ptr<TweenBase> MakeTo(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
std::unique_ptr<TweenBase> MakeTo(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end, float duration);
std::unique_ptr<TweenBase> MakeTo(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float duration);
std::unique_ptr<TweenBase> MakeTo(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration);
std::unique_ptr<TweenBase> MakeRotate(std::function<float()> getter, std::function<void(float)> setter, float endDegrees,
                                      float duration, RotateMode mode);
std::unique_ptr<TweenBase> MakePunch(std::function<float()> getter, std::function<void(float)> setter, float punch,
                                     float duration, int vibrato, float elasticity);
std::unique_ptr<TweenBase> MakePunch(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 punch,
                                     float duration, int vibrato, float elasticity);
std::unique_ptr<TweenBase> MakePunch(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 punch,
                                     float duration, int vibrato, float elasticity);

/// Segment lengths (seconds) and offsets from the start of a punch, as scalars of the punch
/// vector: the offset of segment i is factor[i] × punch.
struct PunchShape {
    std::vector<float> durations;
    std::vector<float> factors;
};
/// The keyframes of a punch of duration seconds, vibrato and elasticity (clamped to [0, 1]).
PunchShape MakePunchShape(float duration, int vibrato, float elasticity);

/// The turn (degrees) a rotation tween makes from start towards target in the given mode.
float RotationChange(float startDegrees, float targetDegrees, RotateMode mode, bool relative);

}  // namespace engine::tween_detail

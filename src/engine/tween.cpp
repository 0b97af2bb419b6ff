/*
 * Moves values over time, alone or on the shared timeline of a sequence. Advance turns frame time
 * into a new position and calls Goto, which finds the loop with Locate, writes the value and fires
 * the callbacks. A Sequence passes its own moves on to its children through the same Goto, with a
 * mode that decides which callbacks may fire. The handles at the end look their tween up through
 * the manager on each call and set it up, mostly before its first Goto.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/tween_core.h"
#include "engine/tween_manager.h"

namespace engine {
namespace tween_detail {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Value arithmetic for every tweenable type.
inline float Blend(float a, float change, float f) { return a + change * f; }
inline Vec2 Blend(Vec2 a, Vec2 change, float f) { return a + change * f; }
inline Vec3 Blend(Vec3 a, Vec3 change, float f) { return a + change * f; }
inline Color Blend(Color a, Color change, float f) {
    return {a.r + change.r * f, a.g + change.g * f, a.b + change.b * f, a.a + change.a * f};
}
inline float Diff(float b, float a) { return b - a; }
inline Vec2 Diff(Vec2 b, Vec2 a) { return b - a; }
inline Vec3 Diff(Vec3 b, Vec3 a) { return b - a; }
inline Color Diff(Color b, Color a) { return {b.r - a.r, b.g - a.g, b.b - a.b, b.a - a.a}; }
inline float Sum(float a, float b) { return a + b; }
inline Vec2 Sum(Vec2 a, Vec2 b) { return a + b; }
inline Vec3 Sum(Vec3 a, Vec3 b) { return a + b; }
inline Color Sum(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

// Seconds into the loop as the curve sees them: odd yoyo loops play the time mirrored.
inline double CurveTime(const TweenBase& tw, int loop, double t, double d) {
    // With a duration of 2, time 0.5 in an odd yoyo loop is read as 1.5, so the way back retraces
    // the same curve.
    return (tw.loopType == LoopType::Yoyo && (loop & 1)) ? d - t : t;
}

// Shared loop and callback logic of every single-value tween; subclasses read their start
// values and write a value for a loop and a time.
class Tweener : public TweenBase {
public:
    // A negative or NaN duration fails the comparison and becomes 0.
    explicit Tweener(float seconds) { duration = seconds > 0 ? seconds : 0; }

    void Goto(double pos, GotoMode mode) override {
        if (killed || dead) return;
        if (!TargetAlive()) {
            // A lost target ends the tween before its getter or setter can run, and no callback
            // fires from here.
            dead = true;
            return;
        }
        if (!started) {
            // The start value is read on the first move, not at creation, so a tween that waits
            // for a delay or a place in a sequence begins from the value it finds then.
            Startup();
            started = true;
            if (onStart && mode != GotoMode::Rewind) onStart();
            // onStart may have killed the tween, in which case nothing more is written.
            if (killed || dead) return;
        }
        const bool wasComplete = complete;
        const LoopPos lp = Locate(pos);
        position = std::min(std::max(pos, 0.0), TotalDuration());
        Apply(lp.loop, lp.t);
        complete = lp.complete;
        // One long frame can finish several loops: going from 0.5 to 3.2 with a duration of 1
        // gives three steps. A move backwards gives a negative count, and the callback loop below
        // doesn't run.
        const int steps = lp.completedLoops - completedLoops;
        completedLoops = lp.completedLoops;
        // A rewind writes the value and updates the state but stays silent, so a sequence can
        // reset its children between loops.
        if (mode == GotoMode::Rewind) return;
        if (onUpdate) onUpdate();
        if (mode == GotoMode::Update)
            for (int i = 0; i < steps && onStepComplete && !killed; ++i) onStepComplete();
        // Fires on the change to complete, so another Goto at the end doesn't repeat it.
        if (complete && !wasComplete && onComplete) onComplete();
    }

protected:
    virtual void Startup() = 0;
    virtual void Apply(int loop, double t) = 0;
};

template <class T>
class ValueTween : public Tweener {
public:
    ValueTween(std::function<T()> getter, std::function<void(T)> setter, T end, float duration)
        : Tweener(duration), getter_(std::move(getter)), setter_(std::move(setter)), end_(end) {}

    // Swaps the roles of the two values: the given end becomes the start, and the current value
    // becomes the goal. With the target at 10 and an end of -3, a relative From runs from 7 to 10,
    // a plain one from -3 to 10.
    bool ApplyFrom(bool relativeFrom) override {
        if (!TargetAlive()) return true;
        const T current = getter_();
        start_ = relativeFrom ? Sum(current, end_) : end_;
        end_ = current;
        change_ = Diff(end_, start_);
        fromApplied = true;
        // Written at once, so the target doesn't show its old value while it waits for the first
        // move.
        setter_(start_);
        return true;
    }

protected:
    void Startup() override {
        // ApplyFrom has already fixed both ends; reading the target again would take the From
        // value as the goal's base.
        if (fromApplied) return;
        start_ = getter_();
        if (relative) end_ = Sum(start_, end_);
        change_ = Diff(end_, start_);
    }
    void Apply(int loop, double t) override {
        T base = start_;
        // Each incremental loop begins where the last one ended: from 0 with a change of 5, loop 2
        // starts at 10.
        if (loopType == LoopType::Incremental && loop > 0) base = Blend(start_, change_, float(loop));
        const float f = Evaluate(ease, float(CurveTime(*this, loop, t, duration)), float(duration));
        setter_(Blend(base, change_, f));
    }

    std::function<T()> getter_;
    std::function<void(T)> setter_;
    T end_{};
    T start_{};
    T change_{};
};

// A turn about z in degrees; the change is resolved at the lazy start by the rotate mode.
class RotationTween final : public ValueTween<float> {
public:
    RotationTween(std::function<float()> getter, std::function<void(float)> setter, float end, float duration,
                  RotateMode mode)
        : ValueTween<float>(std::move(getter), std::move(setter), end, duration), mode_(mode) {}

    bool ApplyFrom(bool relativeFrom) override {
        if (!TargetAlive()) return true;
        const float current = getter_();
        start_ = relativeFrom ? current + end_ : end_;
        if (mode_ == RotateMode::LocalAxisAdd) {
            change_ = current - start_;
        } else {
            // Measures the turn from the given angle to the current one, then places the start
            // that far before the current angle. On a shortest route from 350 to a current 10 the
            // change is 20, so the start becomes -10, the same direction as 350.
            change_ = RotationChange(start_, current, mode_, false);
            start_ = current - change_;  // ends exactly where the target was
        }
        fromApplied = true;
        setter_(start_);
        return true;
    }

protected:
    void Startup() override {
        if (fromApplied) return;
        const float current = getter_();
        change_ = RotationChange(current, end_, mode_, relative);
        // The shortest-route modes measure from the angle read back in [0, 360).
        const bool normalised = !relative && mode_ != RotateMode::LocalAxisAdd;
        // The start must match the base that RotationChange measured from. For a current angle of
        // -90 and a shortest-route target of 0, the start is 270, the change 90 and the end 360.
        start_ = normalised ? current - 360.f * std::floor(current / 360.f) : current;
        end_ = start_ + change_;
    }

private:
    RotateMode mode_;
};

// A punch: keyframes around the start value, each segment eased by OutQuad.
template <class T>
class PunchTween final : public Tweener {
public:
    PunchTween(std::function<T()> getter, std::function<void(T)> setter, T punch, float duration, PunchShape shape)
        : Tweener(duration), getter_(std::move(getter)), setter_(std::move(setter)), punch_(punch),
          shape_(std::move(shape)) {}

protected:
    void Startup() override { start_ = getter_(); }
    // Finds the segment that holds the time and blends between its two keyframes. Yoyo loops run
    // the shape backwards, while incremental loops add no offset.
    void Apply(int loop, double t) override {
        const double ct = CurveTime(*this, loop, t, duration);
        if (ct >= duration) {  // exactly back at the start, whatever the rounding of the segments
            setter_(start_);
            return;
        }
        const size_t n = shape_.durations.size();
        double segStart = 0;
        size_t i = 0;
        // Stops at the last segment whatever the time, so rounding in the summed durations can't
        // push the index past the arrays.
        for (; i + 1 < n; ++i) {
            if (ct <= segStart + shape_.durations[i]) break;
            segStart += shape_.durations[i];
        }
        // factors[i] is the value at the end of segment i, so the first segment has no keyframe
        // before it and starts from 0, the resting value.
        const float from = i == 0 ? 0.f : shape_.factors[i - 1];
        const float to = shape_.factors[i];
        const float segT = float(std::clamp(ct - segStart, 0.0, double(shape_.durations[i])));
        const float k = from + (to - from) * Evaluate(Ease::OutQuad, segT, shape_.durations[i]);
        setter_(Blend(start_, punch_, k));
    }

private:
    std::function<T()> getter_;
    std::function<void(T)> setter_;
    T punch_;
    T start_{};
    PunchShape shape_;
};

}  // namespace

// --- TweenBase

LoopPos TweenBase::Locate(double pos) const {
    const double d = duration;
    const int n = EffectiveLoops();
    const double total = n < 0 ? kInfinity : n * d;
    pos = std::clamp(pos, 0.0, total);
    // The exact end belongs to the last loop at full time, not to the start of another one. With a
    // duration of 2 and 3 loops, position 5 is loop 2 at time 1, and position 6 is loop 2 at time
    // 2, complete.
    if (n > 0 && pos >= total) return {n - 1, d, n, true};
    // Playheads mostly move a little within the loop they were in: no division needed then.
    const double k0 = double(completedLoops);
    if (const double t0 = pos - k0 * d; t0 >= 0 && t0 < d) return {completedLoops, t0, completedLoops, false};
    double k = std::floor(pos / d);
    double t = pos - k * d;
    if (t >= d) {  // rounding at a loop boundary
        k += 1;
        t = 0;
    }
    if (t < 0) t = 0;
    if (n > 0 && k >= n) return {n - 1, d, n, true};
    // An endless tween can run past the range of int, so the loop number is capped before the
    // conversion.
    const int loop = k > 2e9 ? 2000000000 : int(k);
    return {loop, t, loop, false};
}

void TweenBase::Advance(float scaledDt, float realDt) {
    if (Finished()) return;
    // Checked before the pause, so a paused tween whose target is gone still ends.
    if (!TargetAlive()) {
        dead = true;
        return;
    }
    if (paused) return;
    double dt = double(ignoreTimeScale ? realDt : scaledDt) * double(timeScale);
    if (!(dt >= 0)) dt = 0;  // negative or NaN time
    if (delayElapsed < delay) {
        // The delay runs in the tween's own time and passes its overshoot on: with a delay of 0.5,
        // 0.4 already waited and a step of 0.2, the tween plays its first 0.1 in this same frame.
        delayElapsed += dt;
        if (delayElapsed < delay) return;
        dt = delayElapsed - delay;
        delayElapsed = delay;
    }
    Goto(position + dt, GotoMode::Update);
}

void TweenBase::CompleteNow() {
    completeRequested = false;
    if (Finished()) return;
    // Jump skips the step callbacks but still allows onUpdate and onComplete. An endless tween has
    // no end to jump to and is just stopped.
    if (EffectiveLoops() > 0) Goto(TotalDuration(), GotoMode::Jump);
    // Set last, because Goto does nothing on a killed tween.
    killed = true;
}

// --- Sequence

void Sequence::InsertSorted(Item item) {
    // Upper bound puts an item after those with the same start, so callbacks at one time fire in
    // the order they were added. MoveForward relies on this sorting to stop early.
    auto at = std::upper_bound(items_.begin(), items_.end(), item.start,
                               [](double s, const Item& it) { return s < it.start; });
    items_.insert(at, std::move(item));
}

void Sequence::ShiftAll(double seconds) {
    for (Item& it : items_) {
        it.start += seconds;
        it.end += seconds;
    }
    duration += seconds;
}

void Sequence::AddTween(double at, std::unique_ptr<TweenBase> tween) {
    if (tween->loops < 0) {
        log::Err("Tween", "a tween with endless loops was added to a sequence; it plays once there");
        tween->loops = 1;
    }
    // The child's delay becomes part of its place on the timeline: added at 1 with a delay of 0.5
    // and a length of 2, it runs from 1.5 to 3.5. The delay is then cleared so that it can't count
    // again.
    const double start = std::max(0.0, at) + std::max(0.f, tween->delay);
    tween->delay = 0;
    tween->nested = true;
    Item item;
    item.start = start;
    item.end = start + tween->TotalDuration();
    duration = std::max(duration, item.end);
    // Join starts its tween here, so it begins after this child's delay, together with the child
    // itself.
    lastInsert_ = start;
    item.tween = std::move(tween);
    InsertSorted(std::move(item));
}

void Sequence::PrependTween(std::unique_ptr<TweenBase> tween) {
    if (tween->loops < 0) {
        log::Err("Tween", "a tween with endless loops was added to a sequence; it plays once there");
        tween->loops = 1;
    }
    // The length is taken before AddTween clears the delay, and the other items move over before
    // the new one goes in; otherwise it would be shifted too.
    const double length = std::max(0.f, tween->delay) + tween->TotalDuration();
    ShiftAll(length);
    AddTween(0, std::move(tween));
    // Replaces the time set by AddTween, which included the delay, so a following Join starts at
    // the very beginning.
    lastInsert_ = 0;
}

void Sequence::AddCallback(double at, std::function<void()> callback) {
    Item item;
    // A callback is an item of no length, so its start alone decides when it fires.
    item.start = item.end = std::max(0.0, at);
    item.callback = std::move(callback);
    duration = std::max(duration, item.start);
    lastInsert_ = item.start;
    hasCallbackItems_ = true;
    InsertSorted(std::move(item));
}

void Sequence::AppendInterval(double seconds) {
    // The interval counts as the last insertion, so a Join after it starts at the beginning of the
    // gap.
    lastInsert_ = duration;
    duration += std::max(0.0, seconds);
}

void Sequence::PrependInterval(double seconds) {
    ShiftAll(std::max(0.0, seconds));
    lastInsert_ = 0;
}

double Sequence::TimelineTime(int loop, double t) const {
    double x = (loopType == LoopType::Yoyo && (loop & 1)) ? duration - t : t;
    // The ease bends the time of the whole sequence, on top of the children's own eases. The
    // result needn't grow steadily, which is why Move compares the two times before it picks a
    // direction.
    if (ease != Ease::Linear && duration > 0) x = duration * double(Evaluate(ease, float(x), float(duration)));
    return x;
}

void Sequence::MoveForward(double from, double to, bool includeFrom, GotoMode mode) {
    // A callback or child may stop the sequence, so this is checked before each item.
    for (size_t i = 0; i < items_.size() && !Interrupted(); ++i) {
        Item& it = items_[i];
        if (it.start > to) break;
        if (!it.tween) {
            // The start of the span is normally left out and its end included. Over the moves 0 to
            // 1 and 1 to 2, a callback at 1 fires in the first and not again in the second.
            const bool crossed = it.start > from || (includeFrom && it.start == from);
            if (crossed && mode == GotoMode::Update && it.callback) it.callback();
            continue;
        }
        if (it.end < from || it.tween->dead) continue;
        // A child passed over in one long step is still visited. Its Goto clamps the time, so it
        // lands on its end value before later children read theirs.
        it.tween->Goto(to - it.start, mode);
    }
}

void Sequence::MoveBackward(double from, double to, GotoMode mode) {
    // Goes from last to first, so when two children change the same value, the earlier one writes
    // last and its start value is what remains.
    for (size_t i = items_.size(); i-- > 0 && !Interrupted();) {
        Item& it = items_[i];
        if (it.start > from) continue;
        if (!it.tween) {
            if (mode == GotoMode::Update && it.start >= to && it.start < from && it.callback) it.callback();
            continue;
        }
        // A child that hasn't started has nothing to undo, and a Goto here would make it read its
        // start value too early.
        if (it.end < to || !it.tween->started || it.tween->dead) continue;
        // A time before the child's start is held at 0, which puts its start value back.
        it.tween->Goto(std::max(0.0, to - it.start), mode);
    }
}

void Sequence::Move(double from, double to, bool includeFrom, GotoMode mode) {
    if (to >= from)
        MoveForward(from, to, includeFrom, mode);
    else
        MoveBackward(from, to, mode);
}

void Sequence::CheckAllDead() {
    // A sequence whose every tween lost its target and that has nothing else to call is over.
    if (hasCallbackItems_ || HasCallbacks() || items_.empty()) return;
    for (const Item& it : items_)
        if (it.tween && !it.tween->dead) return;
    dead = true;
}

void Sequence::Goto(double pos, GotoMode mode) {
    if (killed || dead) return;
    if (!TargetAlive()) {
        dead = true;
        return;
    }
    if (!started) {
        // Children aren't started here. Each reads its start value when the playhead reaches it,
        // so a tween can follow on from the one before it.
        started = true;
        if (onStart && mode != GotoMode::Rewind) onStart();
        if (Interrupted()) return;
    }
    const bool wasComplete = complete;
    const LoopPos lp = Locate(pos);
    const double d = duration;
    const bool restartLike = loopType != LoopType::Yoyo;
    const bool forward = lp.loop > playLoop_ || (lp.loop == playLoop_ && lp.t >= playT_);
    if (forward) {
        // Plays through each loop on the way instead of jumping to the last. With a duration of 2,
        // going from 1.5 to 2.5 plays 1.5 to 2, reports the step, rewinds and plays 0 to 0.5.
        for (int loop = playLoop_; loop <= lp.loop; ++loop) {
            const bool firstOfMove = loop == playLoop_;
            // Puts the children back to their start values before the next loop, without
            // callbacks. Yoyo needs no reset, since it goes on from where the last loop stopped.
            if (!firstOfMove && restartLike) MoveBackward(d, 0, GotoMode::Rewind);
            const double fromT = firstOfMove ? playT_ : 0;
            const double toT = loop == lp.loop ? lp.t : d;
            // The very first move includes its start, so a callback at 0 fires. Later restarts
            // include it again, but a yoyo turn doesn't, because the loop before it has already
            // fired the callbacks at that point.
            const bool include = firstOfMove ? firstPass_ : restartLike;
            Move(TimelineTime(loop, fromT), TimelineTime(loop, toT), include, mode);
            firstPass_ = false;
            // The playhead is stored before the check for an interruption, so it stays within the
            // loop reached when a callback stops the sequence.
            playLoop_ = loop;
            playT_ = toT;
            if (Interrupted()) break;
            const bool loopDone = loop < lp.loop || lp.complete;
            // The comparison lets a loop count once, even if Goto is called again at the finished
            // end.
            if (loopDone && completedLoops < loop + 1) {
                completedLoops = loop + 1;
                if (mode == GotoMode::Update && onStepComplete) onStepComplete();
                if (Interrupted()) break;
            }
        }
    } else {
        // Only a parent sequence playing backwards moves a nested sequence back in time.
        for (int loop = playLoop_; loop >= lp.loop; --loop) {
            const double fromT = loop == playLoop_ ? playT_ : d;
            const double toT = loop == lp.loop ? lp.t : 0;
            Move(TimelineTime(loop, fromT), TimelineTime(loop, toT), false, mode);
            playLoop_ = loop;
            playT_ = toT;
            if (Interrupted()) break;
        }
        // Going back lowers the count without a step callback, so these loops can be counted again
        // on the next way forward.
        completedLoops = lp.completedLoops;
    }
    position = std::min(std::max(pos, 0.0), TotalDuration());
    CheckAllDead();
    if (killed || dead) return;
    // Complete needs the playhead to have arrived; a move cut short in an earlier loop doesn't
    // count.
    complete = lp.complete && playLoop_ == lp.loop && playT_ == lp.t;
    if (mode == GotoMode::Rewind) return;
    if (onUpdate) onUpdate();
    if (complete && !wasComplete && onComplete) onComplete();
}

// --- builders

std::unique_ptr<TweenBase> MakeTo(std::function<float()> g, std::function<void(float)> s, float end, float d) {
    // The MakeTo overloads differ just in the value type. A further type would need its own Blend,
    // Diff and Sum as well.
    return std::make_unique<ValueTween<float>>(std::move(g), std::move(s), end, d);
}
std::unique_ptr<TweenBase> MakeTo(std::function<Vec2()> g, std::function<void(Vec2)> s, Vec2 end, float d) {
    return std::make_unique<ValueTween<Vec2>>(std::move(g), std::move(s), end, d);
}
std::unique_ptr<TweenBase> MakeTo(std::function<Vec3()> g, std::function<void(Vec3)> s, Vec3 end, float d) {
    return std::make_unique<ValueTween<Vec3>>(std::move(g), std::move(s), end, d);
}
std::unique_ptr<TweenBase> MakeTo(std::function<Color()> g, std::function<void(Color)> s, Color end, float d) {
    return std::make_unique<ValueTween<Color>>(std::move(g), std::move(s), end, d);
}
std::unique_ptr<TweenBase> MakeRotate(std::function<float()> g, std::function<void(float)> s, float end, float d,
                                      RotateMode mode) {
    return std::make_unique<RotationTween>(std::move(g), std::move(s), end, d, mode);
}
std::unique_ptr<TweenBase> MakePunch(std::function<float()> g, std::function<void(float)> s, float punch, float d,
                                     int vibrato, float elasticity) {
    return std::make_unique<PunchTween<float>>(std::move(g), std::move(s), punch, d,
                                               MakePunchShape(d, vibrato, elasticity));
}
std::unique_ptr<TweenBase> MakePunch(std::function<Vec2()> g, std::function<void(Vec2)> s, Vec2 punch, float d,
                                     int vibrato, float elasticity) {
    return std::make_unique<PunchTween<Vec2>>(std::move(g), std::move(s), punch, d,
                                              MakePunchShape(d, vibrato, elasticity));
}
std::unique_ptr<TweenBase> MakePunch(std::function<Vec3()> g, std::function<void(Vec3)> s, Vec3 punch, float d,
                                     int vibrato, float elasticity) {
    return std::make_unique<PunchTween<Vec3>>(std::move(g), std::move(s), punch, d,
                                              MakePunchShape(d, vibrato, elasticity));
}

PunchShape MakePunchShape(float duration, int vibrato, float elasticity) {
    // An elasticity of 0 makes the swings return to the start value without passing it; 1 gives
    // the full swing to the other side.
    const float e = std::clamp(std::isfinite(elasticity) ? elasticity : 1.f, 0.f, 1.f);
    // Vibrato works per second, so a longer punch gets more segments. At least two are needed, one
    // out and one back, and the cap keeps the conversion to int in range.
    const float vd = float(std::max(vibrato, 0)) * duration;
    const int n = std::max(2, vd > 1e6f ? 1000000 : int(vd));
    PunchShape shape;
    shape.durations.resize(size_t(n));
    shape.factors.resize(size_t(n));
    const float denominator = float(n) * float(n + 1);
    for (int i = 0; i < n; ++i) {
        // Segments grow longer towards the end and add up to the duration. For a duration of 1,
        // vibrato 4 and elasticity 1, they last 0.1, 0.2, 0.3 and 0.4 and end at 1, -0.75, 0.5 and
        // 0.
        shape.durations[size_t(i)] = 2 * duration * float(i + 1) / denominator;
        const float m = 1 - float(i) / float(n);
        float f;
        if (i == 0) f = 1;
        else if (i == n - 1) f = 0;
        else if (i & 1) f = -e * m;
        else f = m;
        shape.factors[size_t(i)] = f;
    }
    return shape;
}

float RotationChange(float start, float target, RotateMode mode, bool relative) {
    if (relative || mode == RotateMode::LocalAxisAdd) return target;
    const float s = start - 360.f * std::floor(start / 360.f);  // the angle read back, [0, 360)
    // The raw difference keeps extra turns: from 350 to 720 is a change of 370.
    if (mode == RotateMode::FastBeyond360) return target - s;
    // Shortest route: an end above 360 is brought into one turn (negative ends stay as they
    // are), then a change of more than half a turn is wrapped once toward zero.
    const float e = target > 360.f ? std::fmod(target, 360.f) : target;
    float d = e - s;
    // From 350 to 10 the difference is -340, which becomes 20. From 0 to 360 it becomes 0, so this
    // mode makes no full turn.
    if (std::fabs(d) > 180.f) d = d > 0 ? d - 360.f : d + 360.f;
    return d;
}

}  // namespace tween_detail

// --- handles

namespace {
tween_detail::TweenBase* Resolve(TweenManager* m, uint32_t index, uint32_t generation) {
    // The handle methods look the tween up on each call. With no result, setters do nothing and
    // queries return false or 0.
    return m ? m->Find(index, generation) : nullptr;
}
}  // namespace

bool TweenHandle::IsActive() const {
    auto* t = Resolve(manager_, index_, generation_);
    return t && !t->Finished();
}

bool TweenHandle::IsPlaying() const {
    auto* t = Resolve(manager_, index_, generation_);
    return t && !t->Finished() && !t->paused;
}

float TweenHandle::Elapsed() const {
    auto* t = Resolve(manager_, index_, generation_);
    // The position spans all loops played so far but leaves out the delay.
    return t ? float(t->position) : 0.f;
}

float TweenHandle::Duration(bool includeLoops) const {
    auto* t = Resolve(manager_, index_, generation_);
    if (!t) return 0;
    return float(includeLoops ? t->TotalDuration() : t->Duration());
}

int TweenHandle::CompletedLoops() const {
    auto* t = Resolve(manager_, index_, generation_);
    return t ? t->completedLoops : 0;
}

void TweenHandle::Kill(bool complete) {
    if (manager_) manager_->Kill(index_, generation_, complete);
}

TweenHandle& TweenHandle::Pause() {
    // Advance is what reads this flag, so a paused tween's delay stands still too, while a direct
    // Goto would still move it.
    if (auto* t = Resolve(manager_, index_, generation_)) t->paused = true;
    return *this;
}

TweenHandle& TweenHandle::Play() {
    if (auto* t = Resolve(manager_, index_, generation_)) t->paused = false;
    return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto* t = Resolve(manager_, index_, generation_)) t->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    auto* t = Resolve(manager_, index_, generation_);
    // Once playing, the delay is over and a new one is ignored. Negative or non-finite values mean
    // no delay.
    if (t && !t->started) t->delay = std::isfinite(seconds) ? std::max(0.f, seconds) : 0.f;
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    if (auto* t = Resolve(manager_, index_, generation_)) {
        // Any negative count is stored as -1, which stands for endless.
        t->loops = loops < 0 ? -1 : loops;
        t->loopType = type;
    }
    return *this;
}

TweenHandle& TweenHandle::SetRelative(bool relative) {
    auto* t = Resolve(manager_, index_, generation_);
    // Used when the end value is worked out at the start, so a later change would have no effect.
    if (t && !t->started) t->relative = relative;
    return *this;
}

TweenHandle& TweenHandle::From(bool relative) {
    auto* t = Resolve(manager_, index_, generation_);
    // A second From would swap the two ends back, so just the first one counts.
    if (!t || t->started || t->fromApplied) return *this;
    if (!t->ApplyFrom(relative)) log::Err("Tween", "From() has no meaning for this kind of tween; ignored");
    return *this;
}

TweenHandle& TweenHandle::SetUpdate(bool ignoreTimeScale) {
    if (auto* t = Resolve(manager_, index_, generation_)) t->ignoreTimeScale = ignoreTimeScale;
    return *this;
}

TweenHandle& TweenHandle::SetTimeScale(float scale) {
    // A scale of 0 holds the tween still, and a non-finite one falls back to normal speed.
    if (auto* t = Resolve(manager_, index_, generation_)) t->timeScale = std::isfinite(scale) ? std::max(0.f, scale) : 1.f;
    return *this;
}

TweenHandle& TweenHandle::SetTarget(TargetRef target) {
    if (auto* t = Resolve(manager_, index_, generation_)) {
        // Read before the move below, which may leave target.id empty.
        t->hasTarget = target.id != nullptr;
        t->target = std::move(target);
    }
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (auto* t = Resolve(manager_, index_, generation_)) t->onComplete = std::move(callback);
    return *this;
}

TweenHandle& TweenHandle::OnStepComplete(std::function<void()> callback) {
    if (auto* t = Resolve(manager_, index_, generation_)) t->onStepComplete = std::move(callback);
    return *this;
}

TweenHandle& TweenHandle::OnUpdate(std::function<void()> callback) {
    if (auto* t = Resolve(manager_, index_, generation_)) t->onUpdate = std::move(callback);
    return *this;
}

TweenHandle& TweenHandle::OnStart(std::function<void()> callback) {
    if (auto* t = Resolve(manager_, index_, generation_)) t->onStart = std::move(callback);
    return *this;
}

TweenHandle& TweenHandle::OnKill(std::function<void()> callback) {
    if (auto* t = Resolve(manager_, index_, generation_)) t->onKill = std::move(callback);
    return *this;
}

// --- sequence building

namespace {
tween_detail::Sequence* ResolveSequence(TweenManager* m, uint32_t index, uint32_t generation) {
    auto* t = Resolve(m, index, generation);
    if (!t || !t->IsSequence()) return nullptr;
    // The playhead may already have passed the new place, and the move loops hold references into
    // the item list, so the list stays fixed after the start.
    if (t->started || t->Finished()) {
        log::Err("Tween", "a sequence cannot be changed once it has started playing");
        return nullptr;
    }
    return static_cast<tween_detail::Sequence*>(t);
}
}  // namespace

SequenceHandle& SequenceHandle::Append(TweenHandle tween) {
    // The sequence is checked first, so when it refuses the change, the tween isn't taken out of
    // the manager. The other methods that add a tween keep this order.
    if (auto* s = ResolveSequence(manager_, index_, generation_))
        if (auto child = manager_->TakeForSequence(*this, tween)) s->AddTween(s->Duration(), std::move(child));
    return *this;
}

SequenceHandle& SequenceHandle::Prepend(TweenHandle tween) {
    if (auto* s = ResolveSequence(manager_, index_, generation_))
        if (auto child = manager_->TakeForSequence(*this, tween)) s->PrependTween(std::move(child));
    return *this;
}

SequenceHandle& SequenceHandle::Insert(float at, TweenHandle tween) {
    // A non-finite time becomes 0 here, and AddTween raises a negative one to 0.
    if (auto* s = ResolveSequence(manager_, index_, generation_))
        if (auto child = manager_->TakeForSequence(*this, tween)) s->AddTween(std::isfinite(at) ? at : 0.f, std::move(child));
    return *this;
}

SequenceHandle& SequenceHandle::Join(TweenHandle tween) {
    // After appending a tween of 1 second and one of 2 seconds, a joined tween starts at 1,
    // alongside the second.
    if (auto* s = ResolveSequence(manager_, index_, generation_))
        if (auto child = manager_->TakeForSequence(*this, tween)) s->AddTween(s->LastInsertTime(), std::move(child));
    return *this;
}

SequenceHandle& SequenceHandle::AppendInterval(float seconds) {
    if (auto* s = ResolveSequence(manager_, index_, generation_)) s->AppendInterval(std::isfinite(seconds) ? seconds : 0.f);
    return *this;
}

SequenceHandle& SequenceHandle::PrependInterval(float seconds) {
    if (auto* s = ResolveSequence(manager_, index_, generation_)) s->PrependInterval(std::isfinite(seconds) ? seconds : 0.f);
    return *this;
}

SequenceHandle& SequenceHandle::AppendCallback(std::function<void()> callback) {
    // Placed at the current end without making the sequence longer, so a tween appended next
    // starts at the same moment, after the callback.
    if (auto* s = ResolveSequence(manager_, index_, generation_)) s->AddCallback(s->Duration(), std::move(callback));
    return *this;
}

SequenceHandle& SequenceHandle::InsertCallback(float at, std::function<void()> callback) {
    if (auto* s = ResolveSequence(manager_, index_, generation_))
        s->AddCallback(std::isfinite(at) ? at : 0.f, std::move(callback));
    return *this;
}

}  // namespace engine

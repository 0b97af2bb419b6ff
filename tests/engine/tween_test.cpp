/*
 * Drives a tween manager with hand-fed time steps and checks the values, callbacks and counts that
 * come out. Most tests build tweens through the fixture's helpers, which read and write a Probe by
 * way of getter and setter closures, then step 1/60 s frames and compare the result with the
 * easing, loop or timeline arithmetic. Tweens are bound to their probe's lifetime, so a probe may
 * die before its tween. The later tests nest tweens and callbacks in sequences, whose own playhead
 * then decides when the nested items run. Callback order is read from a shared list of notes.
 */
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <memory>
#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/log.h"
#include "engine/math_types.h"
#include "engine/tween_core.h"
#include "engine/tween_manager.h"

// Counted under the sanitizer too: its allocator sees the same malloc calls.
#define TILETRIO_COUNT_UNDER_ASAN 1
#include "support/allocation_counter.h"

namespace {

using engine::Color;
using engine::Ease;
using engine::LoopType;
using engine::RotateMode;
using engine::SequenceHandle;
using engine::TweenHandle;
using engine::TweenManager;
using engine::Vec3;

// At this step 0.1 s is 6 frames and 0.5 s is 30, which is where the frame counts below come from.
constexpr float kDt = 1.0f / 60;

// Something a tween can animate: a value, a position, a colour, and a count of writes.
struct Probe : engine::LifeTracked {
    float value = 0;
    Vec3 pos{};
    Color color{};
    // Raised by the setters that Value and Move install, but not by the one in Turn.
    int writes = 0;
};

// Owns one manager and one probe per test. Log lines are collected as well, so a test can count
// refused operations.
class TweenTest : public ::testing::Test {
protected:
    // The sink gets the fixture as its user pointer, so TearDown has to remove it before the
    // fixture is destroyed.
    void SetUp() override {
        engine::log::SetSink([](std::string_view, std::string_view m, void* u) {
            static_cast<TweenTest*>(u)->logLines.emplace_back(m);
        }, this);
    }
    void TearDown() override { engine::log::SetSink(nullptr, nullptr); }

    // The first argument of Update is game time and the second real time. Passing dt for both
    // means a time scale of 1.
    void Frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) tweens.Update(dt, dt);
    }

    // The closures hold p by reference, while AsTarget ties the tween to p's lifetime. That tie is
    // what keeps the setter from being called on a dead probe.
    TweenHandle Value(Probe& p, float end, float duration) {
        return tweens.To(
            p.AsTarget(), [&p] { return p.value; },
            [&p](float v) {
                p.value = v;
                ++p.writes;
            },
            end, duration);
    }
    TweenHandle Move(Probe& p, Vec3 end, float duration) {
        return tweens.To(
            p.AsTarget(), [&p] { return p.pos; },
            [&p](Vec3 v) {
                p.pos = v;
                ++p.writes;
            },
            end, duration);
    }
    TweenHandle Turn(Probe& p, float end, float duration, RotateMode mode = RotateMode::Fast) {
        return tweens.Rotate(
            p.AsTarget(), [&p] { return p.value; }, [&p](float v) { p.value = v; }, end, duration, mode);
    }
    // The text is captured by value because the callback runs long after the argument is gone.
    // Notes land in calls in firing order, which the tests compare as a whole.
    std::function<void()> Note(std::string text) {
        return [this, text] { calls.push_back(text); };
    }

    // Members are destroyed in reverse order, so the probe dies before the manager, which may
    // still hold tweens bound to it.
    TweenManager tweens;
    Probe probe;
    std::vector<std::string> calls;
    std::vector<std::string> logLines;
};

// ---------------------------------------------------------------- start, delay, evaluation

TEST_F(TweenTest, StartValueIsReadAtTheFirstUpdateAfterTheDelay) {
    probe.value = 0;
    Value(probe, 10, 1).SetEase(Ease::Linear).SetDelay(0.5f);
    Frames(10);
    EXPECT_EQ(probe.writes, 0) << "nothing is written while the delay runs";
    probe.value = 4;  // moved by someone else before the tween starts
    Frames(20);       // delay over at frame 30, with a few nanoseconds left over
    EXPECT_NEAR(probe.value, 4, 1e-4f);
    // Half of the 1 s duration. The start was read as 4 and not 0, so the value is 4 + (10 - 4) *
    // 0.5 = 7.
    Frames(30);
    EXPECT_NEAR(probe.value, 4 + 6 * 0.5f, 1e-3f);
}

TEST_F(TweenTest, DelayIsConsumedFirstAndTheRestOfTheFrameApplies) {
    Value(probe, 10, 1).SetEase(Ease::Linear).SetDelay(0.1f);
    // One step longer than the delay: 0.1 s is used up by the delay and the other 0.15 s moves the
    // tween, giving 1.5 out of 10.
    tweens.Update(0.25f, 0.25f);
    EXPECT_NEAR(probe.value, 1.5f, 1e-5f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndTheValueIsNotClamped) {
    Value(probe, 10, 1);
    tweens.Update(0.25f, 0.25f);
    // OutQuad is t * (2 - t), so at t = 0.25 it is 0.25 * 1.75 = 0.4375 and the value 4.375.
    EXPECT_NEAR(probe.value, 10 * 0.25f * 1.75f, 1e-5f);

    Probe back;
    Value(back, 1, 1).SetEase(Ease::OutBack);
    tweens.Update(0.6f, 0.6f);
    EXPECT_GT(back.value, 1.0f) << "OutBack overshoots its end";
}

TEST_F(TweenTest, CompletesOnTheFrameItsDurationIsReached) {
    int completes = 0, kills = 0;
    Move(probe, {3, 4, 5}, 0.5f).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    // 0.5 s is 30 frames. Nothing may fire at 29, and the summed float steps must not push
    // completion to 31. A natural end fires OnComplete and also OnKill.
    Frames(29);
    EXPECT_EQ(completes, 0);
    Frames(1);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(probe.pos, (Vec3{3, 4, 5}));
    EXPECT_EQ(tweens.Count(), 0);
    Frames(5);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, ColourFillAndValueTweens) {
    // The expected values rest on Color{} being opaque white: after 15 of 30 frames alpha is
    // half-way from 1 to 0, and red stays at 1 because start and end agree.
    tweens.To(probe.AsTarget(), [this] { return probe.color; }, [this](Color c) { probe.color = c; },
              Color{1, 1, 1, 0}, 0.5f).SetEase(Ease::Linear);
    Frames(15);
    EXPECT_NEAR(probe.color.a, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(probe.color.r, 1.f);

    Probe fill;
    fill.value = 0.5f;
    tweens.Fill(fill.AsTarget(), [&] { return fill.value; }, [&](float v) { fill.value = v; }, 1.7f, 0.2f);
    Frames(12);
    EXPECT_FLOAT_EQ(fill.value, 1.f) << "a fill's end is clamped to [0, 1]";

    std::vector<float> seen;
    tweens.Value(2, 4, 0.1f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
    Frames(6);
    // One call per frame and no extra one for the starting value. The third of six is half-way
    // from 2 to 4, so 3.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_NEAR(seen[2], 3.f, 1e-3f);
    EXPECT_FLOAT_EQ(seen.back(), 4.f);
}

TEST_F(TweenTest, RelativeEndIsAddedToTheLazyStart) {
    probe.value = 1;
    // The offset is added to the value found after the delay, 5 + 2 = 7, and not to the 1 that was
    // there when the tween was made.
    Value(probe, 2, 0.1f).SetRelative().SetDelay(0.05f);
    probe.value = 5;
    Frames(12);
    EXPECT_FLOAT_EQ(probe.value, 7.f);
}

TEST_F(TweenTest, FromJumpsAtOnceAndTweensBackToTheCurrentValue) {
    probe.pos = {1, 1, 1};
    // From swaps the ends: the given value becomes the start, and the value the probe holds now
    // becomes the end.
    Move(probe, {0, 0, 0}, 0.2f).From();
    EXPECT_EQ(probe.pos, (Vec3{0, 0, 0})) << "the given value is applied when From() is called";
    Frames(12);
    EXPECT_EQ(probe.pos, (Vec3{1, 1, 1}));

    probe.value = 3;
    // A relative From starts at current plus given, 3 + 2 = 5, and runs back to 3. Half of its 12
    // frames leaves it at 4.
    Value(probe, 2, 0.2f).From(/*relative=*/true).SetEase(Ease::Linear);
    EXPECT_FLOAT_EQ(probe.value, 5.f);
    Frames(6);
    EXPECT_NEAR(probe.value, 4.f, 1e-3f);
    Frames(6);
    EXPECT_FLOAT_EQ(probe.value, 3.f);
}

TEST_F(TweenTest, ZeroDurationJumpsToTheEndAtItsFirstUpdate) {
    int completes = 0;
    Value(probe, 9, 0).OnComplete([&] { ++completes; });
    // Creating the tween writes nothing, even with no duration. It waits in the manager for its
    // first update.
    EXPECT_EQ(probe.value, 0.f);
    EXPECT_EQ(tweens.Count(), 1);
    Frames(1);
    EXPECT_EQ(probe.value, 9.f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(tweens.Count(), 0);
}

// ---------------------------------------------------------------- punch

TEST(PunchShapeTest, SegmentsGrowLinearlyAndOffsetsDecay) {
    // V = 10, D = 0.5: five segments of D·{1,2,3,4,5}/15, offsets P, −0.8eP, 0.6P, −0.4eP, 0.
    const auto shape = engine::tween_detail::MakePunchShape(0.5f, 10, 0.5f);
    ASSERT_EQ(shape.durations.size(), 5u);
    // The weights 1 to 5 add up to 15, so segment i lasts 0.5 * i / 15 s and the five together
    // fill the duration.
    const float durations[] = {0.5f / 15, 1.f / 15, 1.5f / 15, 2.f / 15, 2.5f / 15};
    // The offsets shrink by a fifth per segment. The negative swings are also multiplied by the
    // elasticity, here 0.5, so -0.8 becomes -0.4 and -0.4 becomes -0.2.
    const float factors[] = {1, -0.4f, 0.6f, -0.2f, 0};
    float sum = 0;
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(shape.durations[i], durations[i], 1e-6f) << i;
        EXPECT_NEAR(shape.factors[i], factors[i], 1e-6f) << i;
        sum += shape.durations[i];
    }
    EXPECT_NEAR(sum, 0.5f, 1e-6f);

    // The segment count is vibrato times duration: 10 * 0.1 = 1 is raised to 2, and 10 * 2 gives
    // 20.
    EXPECT_EQ(engine::tween_detail::MakePunchShape(0.1f, 10, 1).durations.size(), 2u) << "at least two segments";
    EXPECT_EQ(engine::tween_detail::MakePunchShape(2.f, 10, 1).durations.size(), 20u);
    EXPECT_FLOAT_EQ(engine::tween_detail::MakePunchShape(2.f, 10, 3).factors[1], -0.95f) << "elasticity clamps to 1";
}

TEST_F(TweenTest, PunchPassesItsKeyframesEasedOutQuadAndReturnsToTheStart) {
    probe.pos = {1, 2, 3};
    const Vec3 punch{10, 0, -5};
    int completes = 0;
    tweens.Punch(probe.AsTarget(), [this] { return probe.pos; }, [this](Vec3 v) { probe.pos = v; }, punch, 0.5f, 10, 1)
        .SetEase(Ease::InQuart)  // a punch's segments stay OutQuad whatever the ease
        .OnComplete([&] { ++completes; });
    const Vec3 start{1, 2, 3};
    // Half-way through segment 0 (0 → P): OutQuad(0.5) = 0.75.
    tweens.Update(0.5f / 30, 0.5f / 30);
    EXPECT_NEAR(probe.pos.x, start.x + 7.5f, 1e-4f);
    EXPECT_NEAR(probe.pos.z, start.z - 3.75f, 1e-4f);
    // End of each segment: the keyframes P, −0.8P, 0.6P, −0.4P.
    const float ends[] = {1.f / 30, 3.f / 30, 6.f / 30, 10.f / 30};
    const float factors[] = {1, -0.8f, 0.6f, -0.4f};
    float now = 0.5f / 30;
    for (int i = 0; i < 4; ++i) {
        // Update takes a step and not a position, so the distance from the last keyframe is passed
        // to land exactly on the next.
        tweens.Update(ends[i] - now, ends[i] - now);
        now = ends[i];
        EXPECT_NEAR(probe.pos.x, start.x + factors[i] * punch.x, 1e-3f) << "keyframe " << i;
        EXPECT_NEAR(probe.pos.y, start.y, 1e-5f);
    }
    Frames(30);
    EXPECT_EQ(probe.pos, start);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, PunchWithoutElasticityNeverCrossesTheStart) {
    probe.value = 0;
    // With elasticity 0 the negative offsets become 0, so the value swings between the start and
    // the positive side.
    tweens.Punch(probe.AsTarget(), [this] { return probe.value; }, [this](float v) { probe.value = v; }, 20.f, 1.f, 10, 0);
    float lowest = 0;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        lowest = std::min(lowest, probe.value);
    }
    EXPECT_GE(lowest, -1e-4f);
    EXPECT_EQ(probe.value, 0.f);
}

TEST_F(TweenTest, PunchOfNoDurationMakesNoTween) {
    TweenHandle h = tweens.Punch(probe.AsTarget(), [this] { return probe.value; }, [this](float v) { probe.value = v; },
                                 1.f, 0.f);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(tweens.Count(), 0);
}

TEST_F(TweenTest, RestartLoopsOfAPunchRepeatFromTheSameStart) {
    probe.pos = {1, 1, 1};
    int steps = 0;
    tweens.Punch(probe.AsTarget(), [this] { return probe.pos; }, [this](Vec3 v) { probe.pos = v; }, {0.3f, 0.3f, 0.3f},
                 0.2f, 10, 2).SetLoops(3, LoopType::Restart).OnStepComplete([&] { ++steps; });
    // A loop is 0.2 s, or 12 frames. Frame 13 is one frame into the second loop, so one step has
    // fired and the position is off the start again. The 23 frames below bring the total to 36,
    // the end of the third loop.
    Frames(13);
    EXPECT_EQ(steps, 1);
    EXPECT_NE(probe.pos, (Vec3{1, 1, 1}));
    Frames(23);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(probe.pos, (Vec3{1, 1, 1}));
}

// ---------------------------------------------------------------- loops

struct LoopCase {
    const char* name;
    LoopType type;
    int loops;
    float atHalfOfSecondLoop;  // value 1.5 D into the play (Linear, 0 → 10)
    float atEnd;
};

TEST_F(TweenTest, LoopTypesFollowTheirFormulas) {
    // In the second loop Restart runs 0 to 10 again, Yoyo runs 10 to 0, and Incremental runs on
    // from 10 to 20. Half-way these give 5, 5 and 15. Yoyo ends at the start after an even number
    // of loops.
    const LoopCase cases[] = {
        {"restart x2", LoopType::Restart, 2, 5, 10},
        {"yoyo x2 ends at the start", LoopType::Yoyo, 2, 5, 0},
        {"yoyo x3 ends at the end", LoopType::Yoyo, 3, 5, 10},
        {"incremental x3", LoopType::Incremental, 3, 15, 30},
    };
    for (const LoopCase& c : cases) {
        TweenManager m;
        Probe p;
        int completes = 0;
        m.To(p.AsTarget(), [&] { return p.value; }, [&](float v) { p.value = v; }, 10.f, 0.5f)
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnComplete([&] { ++completes; });
        // 45 frames are 0.75 s, one and a half loops of 0.5 s. The next batch runs past the end on
        // purpose, so a second completion would be noticed.
        for (int i = 0; i < 45; ++i) m.Update(kDt, kDt);
        EXPECT_NEAR(p.value, c.atHalfOfSecondLoop, 1e-3f) << c.name;
        for (int i = 0; i < 30 * c.loops; ++i) m.Update(kDt, kDt);
        EXPECT_FLOAT_EQ(p.value, c.atEnd) << c.name;
        EXPECT_EQ(completes, 1) << c.name;
    }
}

TEST_F(TweenTest, YoyoMirrorsTimeBeforeEasing) {
    // On the way back the curve plays backwards: at u = 0.25 of loop 1 the value is f(0.75).
    Value(probe, 1, 1).SetEase(Ease::InQuad).SetLoops(2, LoopType::Yoyo);
    tweens.Update(1.25f, 1.25f);
    // f(0.75) is 0.5625. Mirroring the eased value instead of the time would give 1 - 0.25 * 0.25
    // = 0.9375.
    EXPECT_NEAR(probe.value, 0.75f * 0.75f, 1e-5f);
}

TEST_F(TweenTest, AFrameSpanningSeveralLoopsFiresEveryStepCompletion) {
    Value(probe, 1, 0.01f).SetLoops(5).OnStepComplete(Note("step")).OnComplete(Note("done"));
    // Five loops of 0.01 s fit in this one step. Their completions are fired one by one and not
    // merged, with the final one last.
    tweens.Update(0.25f, 0.25f);
    EXPECT_EQ(calls, (std::vector<std::string>{"step", "step", "step", "step", "step", "done"}));
}

TEST_F(TweenTest, EndlessLoopsNeverCompleteAndCompletingThemJustStops) {
    TweenHandle h = Value(probe, 1, 0.1f).SetLoops(-1, LoopType::Yoyo).OnComplete(Note("done")).OnStepComplete(Note("step"));
    EXPECT_TRUE(std::isinf(h.Duration()));
    // 10 s of loops lasting 0.1 s makes 100. The 3 frames after that stop the yoyo in the middle
    // of a loop, so a jump to either end would show.
    Frames(600);
    EXPECT_TRUE(h.IsActive());
    EXPECT_EQ(h.CompletedLoops(), 100);
    EXPECT_EQ(calls.size(), 100u);
    Frames(3);
    const float stoppedAt = probe.value;
    h.Kill(/*complete=*/true);
    EXPECT_FALSE(h.IsActive());
    Frames(3);
    EXPECT_EQ(probe.value, stoppedAt);
    EXPECT_EQ(calls.size(), 100u) << "no completion for an endless tween";
}

TEST_F(TweenTest, LoopsZeroMeansOnce) {
    int completes = 0;
    Value(probe, 1, 0.1f).SetLoops(0).OnComplete([&] { ++completes; });
    Frames(6);
    EXPECT_EQ(completes, 1);
}

// ---------------------------------------------------------------- rotation

struct TurnCase {
    float start, target;
    RotateMode mode;
    bool relative;
    float expectedEnd;
};

TEST_F(TweenTest, RotationModesPickTheirTurn) {
    // The written angle is not wrapped: 350 to 10 ends at 370, because the turn is start plus 20.
    // In Fast mode 725 is first read back as 5 and then turns to 90, while the adding cases keep
    // the full start, 725 + 90 = 815.
    const TurnCase cases[] = {
        {0, 90, RotateMode::Fast, false, 90},
        {10, 350, RotateMode::Fast, false, -10},     // −20 the short way
        {350, 10, RotateMode::Fast, false, 370},     // +20 the short way
        {0, 370, RotateMode::Fast, false, 10},       // an end above 360 is taken mod 360
        {725, 90, RotateMode::Fast, false, 90},      // the start is read back in [0, 360)
        {0, -90, RotateMode::Fast, false, -90},
        {0, 720, RotateMode::FastBeyond360, false, 720},
        {30, -30, RotateMode::FastBeyond360, false, -30},
        {725, 90, RotateMode::LocalAxisAdd, false, 815},
        {725, 90, RotateMode::Fast, true, 815},
    };
    for (const TurnCase& c : cases) {
        TweenManager m;
        Probe p;
        p.value = c.start;
        m.Rotate(p.AsTarget(), [&] { return p.value; }, [&](float v) { p.value = v; }, c.target, 0.5f, c.mode)
            .SetRelative(c.relative);
        for (int i = 0; i < 30; ++i) m.Update(kDt, kDt);
        EXPECT_NEAR(p.value, c.expectedEnd, 1e-3f) << "from " << c.start << " to " << c.target;
    }
}

TEST_F(TweenTest, SpinWheelTurnsClockwiseAboutFourTimesToItsSlot) {
    // To 45k − 1800 the short-route mode turns clockwise through 1440 + s − 45k, ending at 45k.
    for (float s : {0.f, 30.f, 359.f})
        for (int k : {0, 3, 7}) {
            TweenManager m;
            Probe p;
            p.value = s;
            float lowest = s, highest = s;
            m.Rotate(p.AsTarget(), [&] { return p.value; }, [&](float v) { p.value = v; }, 45.f * k - 1800, 5.f)
                .SetEase(Ease::InOutExpo)
                .OnUpdate([&] {
                    lowest = std::min(lowest, p.value);
                    highest = std::max(highest, p.value);
                });
            for (int i = 0; i < 300; ++i) m.Update(kDt, kDt);
            // For s = 30 and k = 3 the requested end is 135 - 1800 = -1665, but the wheel turns by
            // -1335 and stops at -1305, one full turn short of it and at the same angle.
            EXPECT_NEAR(p.value, s - (1440 + s - 45.f * k), 1e-2f) << "s = " << s << " k = " << k;
            // std::fmod keeps the sign of its first argument, so ten full turns are added to make
            // it positive: -1305 + 3600 = 2295, which leaves 135.
            EXPECT_NEAR(std::fmod(p.value + 3600.f, 360.f), 45.f * k, 1e-2f);
            EXPECT_LE(highest, s + 1e-3f) << "never turns anticlockwise";
        }
}

TEST_F(TweenTest, IncrementalRelativeTurnKeepsASteadySpeed) {
    probe.value = 10;
    Turn(probe, 90, 1, RotateMode::Fast).SetRelative().SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
    // 2.5 loops of 90 degrees give 225. Each loop goes on from where the last one ended, without a
    // jump.
    Frames(150);
    EXPECT_NEAR(probe.value, 10 + 225, 1e-2f);
}

// ---------------------------------------------------------------- stopping

TEST_F(TweenTest, KillWithoutCompleteStopsWhereItIs) {
    TweenHandle h = Value(probe, 10, 1).SetEase(Ease::Linear).OnComplete(Note("done")).OnKill(Note("kill"));
    Frames(30);
    h.Kill();
    EXPECT_FALSE(h.IsActive());
    Frames(30);
    EXPECT_NEAR(probe.value, 5, 1e-3f);
    EXPECT_EQ(calls, (std::vector<std::string>{"kill"}));
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheFinalState) {
    // The end is where the last loop would have stopped, not simply the target value: two yoyo
    // loops finish at 0 and two incremental ones at 20.
    const struct {
        int loops;
        LoopType type;
        float end;
    } cases[] = {{1, LoopType::Restart, 10}, {2, LoopType::Yoyo, 0}, {3, LoopType::Yoyo, 10}, {2, LoopType::Incremental, 20}};
    for (const auto& c : cases) {
        TweenManager m;
        Probe p;
        int completes = 0;
        TweenHandle h = m.To(p.AsTarget(), [&] { return p.value; }, [&](float v) { p.value = v; }, 10.f, 1.f)
                            .SetLoops(c.loops, c.type)
                            .OnComplete([&] { ++completes; });
        m.Update(0.3f, 0.3f);
        h.Complete();
        EXPECT_FLOAT_EQ(p.value, c.end) << c.loops;
        EXPECT_EQ(completes, 1);
        // A further update must not fire OnComplete again, and after it the tween is no longer
        // counted.
        m.Update(kDt, kDt);
        EXPECT_EQ(completes, 1);
        EXPECT_EQ(m.Count(), 0);
    }
}

TEST_F(TweenTest, CompletingATweenThatHasNotStartedReadsItsStartAndEnds) {
    probe.value = 2;
    int completes = 0;
    // Complete skips the delay but still has to read the start, since the end is relative to it: 2
    // + 4 = 6.
    Value(probe, 4, 1).SetRelative().SetDelay(1).OnComplete([&] { ++completes; }).Complete();
    EXPECT_FLOAT_EQ(probe.value, 6.f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, KilledTweenIsRemovedAtTheEndOfTheUpdateThatKilledIt) {
    TweenHandle victim = Value(probe, 1, 1);
    Probe other;
    // The victim was created first, so it has already been advanced when this callback kills it.
    // Its removal still falls within the same Update, which is why the count drops after one
    // frame.
    Value(other, 1, 1).OnUpdate([&] { victim.Kill(); });
    EXPECT_EQ(tweens.Count(), 2);
    Frames(1);
    EXPECT_EQ(tweens.Count(), 1);
    EXPECT_FALSE(victim.IsActive());
}

TEST_F(TweenTest, CompleteFromInsideItsOwnCallbackFinishesAfterTheUpdate) {
    int completes = 0;
    TweenHandle h;
    // The lambda is made before h is assigned, so h is captured by reference. By the time the
    // callback runs it holds the finished chain's handle.
    h = Value(probe, 10, 1).OnUpdate([&] { h.Complete(); }).OnComplete([&] { ++completes; });
    Frames(1);
    EXPECT_FLOAT_EQ(probe.value, 10.f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, KillTweensOfActsOnTopLevelTweensOfThatTargetOnly) {
    Probe other;
    TweenHandle a = Value(probe, 1, 1).OnComplete(Note("a done"));
    TweenHandle b = Move(probe, {1, 1, 1}, 1).OnComplete(Note("b done"));
    TweenHandle c = Value(other, 1, 1);
    SequenceHandle s = tweens.CreateSequence();  // not bound to the probe
    Probe nestedTarget;
    s.Append(Value(nestedTarget, 1, 0.5f));
    Frames(1);
    EXPECT_EQ(tweens.CountOf(&probe), 2);
    // Returns the number of tweens it stopped. With complete set, they jump to their ends and fire
    // OnComplete in creation order.
    EXPECT_EQ(tweens.KillTweensOf(probe.AsTarget(), /*complete=*/true), 2);
    EXPECT_EQ(tweens.KillTweensOf(&nestedTarget), 0) << "tweens nested in a sequence are not found";
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    EXPECT_TRUE(c.IsActive());
    EXPECT_TRUE(s.IsActive());
    EXPECT_EQ(calls, (std::vector<std::string>{"a done", "b done"}));
    EXPECT_FLOAT_EQ(probe.value, 1.f);
}

TEST_F(TweenTest, DeadTargetStopsTheTweenSilently) {
    auto target = std::make_unique<Probe>();
    int writes = 0, callbacks = 0;
    // A raw pointer into the target stands in for a setter with no lifetime check of its own, so
    // the manager's check of the target is all that prevents a late write.
    float* slot = &target->value;
    tweens.To(target->AsTarget(), [slot] { return *slot; },
              [slot, &writes](float v) {
                  *slot = v;
                  ++writes;
              },
              1.f, 1.f)
        .OnComplete([&] { ++callbacks; })
        .OnKill([&] { ++callbacks; })
        .OnUpdate([&] { ++callbacks; });
    Frames(10);
    const int writesBefore = writes;
    // OnUpdate has been counting so far. Starting again from 0 leaves only the callbacks fired
    // after the target's death, and there should be none, not even OnKill.
    callbacks = 0;
    target.reset();  // the setter would now write freed memory
    Frames(60);
    EXPECT_EQ(writes, writesBefore);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(tweens.Count(), 0);
}

TEST_F(TweenTest, HandleToAFinishedTweenStaysInertWhenItsSlotIsReused) {
    TweenHandle old = Value(probe, 1, 0.1f);
    Frames(10);
    EXPECT_FALSE(old.IsActive());
    Probe other;
    TweenHandle fresh = Value(other, 1, 1);
    // The old handle must not reach the new tween, whichever slot that one took. Calls on it do
    // nothing and can still be chained.
    old.Kill();
    old.SetEase(Ease::Linear).OnComplete(Note("old"));
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_FALSE(old.IsActive());
    EXPECT_EQ(old.Elapsed(), 0.f);
    // A default-made handle refers to no tween and accepts the same calls.
    TweenHandle none;
    none.Kill(true);
    EXPECT_FALSE(none.IsActive());
}

// ---------------------------------------------------------------- time

TEST_F(TweenTest, TimeScalesAndRealTime) {
    Probe scaled, real, fast;
    Value(scaled, 1, 1).SetEase(Ease::Linear);
    Value(real, 1, 1).SetEase(Ease::Linear).SetUpdate(true);
    Value(fast, 1, 1).SetEase(Ease::Linear).SetTimeScale(2);
    // Game time is half of real time here. After 30 frames the scaled tween is at 0.25, the one on
    // real time at 0.5, and the one with its own scale of 2 at 0.25 * 2 = 0.5.
    for (int i = 0; i < 30; ++i) tweens.Update(kDt * 0.5f, kDt);  // global time scale 0.5
    EXPECT_NEAR(scaled.value, 0.25f, 1e-4f);
    EXPECT_NEAR(real.value, 0.5f, 1e-4f);
    EXPECT_NEAR(fast.value, 0.5f, 1e-4f);
    for (int i = 0; i < 30; ++i) tweens.Update(0, kDt);  // game time paused
    EXPECT_NEAR(scaled.value, 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(real.value, 1.f);
}

TEST_F(TweenTest, PausedTweenHoldsUntilPlayed) {
    TweenHandle h = Value(probe, 1, 1).SetEase(Ease::Linear);
    Frames(15);
    h.Pause();
    EXPECT_FALSE(h.IsPlaying());
    Frames(30);
    EXPECT_NEAR(h.Elapsed(), 0.25f, 1e-4f);
    h.Play();
    // 15 frames before the pause and 15 after it make 0.5 s. The 30 paused frames do not count.
    Frames(15);
    EXPECT_NEAR(probe.value, 0.5f, 1e-4f);
}

TEST_F(TweenTest, TweenCreatedInACallbackStartsOnTheNextUpdate) {
    Probe second;
    second.value = 0;
    Value(probe, 1, 0.1f).OnComplete([&] { Value(second, 1, 0.5f).SetEase(Ease::Linear); });
    // The first tween ends in the sixth update and its callback creates the second one inside that
    // update. The single tween counted is therefore the new one.
    Frames(6);
    EXPECT_EQ(tweens.Count(), 1);
    EXPECT_EQ(second.value, 0.f) << "not advanced in the update that created it";
    Frames(1);
    EXPECT_NEAR(second.value, kDt / 0.5f, 1e-4f);
}

TEST_F(TweenTest, ClearDropsEverythingWithoutCallbacks) {
    Value(probe, 1, 1).OnKill(Note("kill")).OnComplete(Note("done"));
    tweens.CreateSequence().AppendCallback(Note("cb"));
    tweens.Clear();
    EXPECT_EQ(tweens.Count(), 0);
    // Runs beyond the 1 s duration, so a tween or sequence that survived Clear would have fired by
    // now.
    Frames(70);
    EXPECT_TRUE(calls.empty());

    // From inside a callback too.
    Value(probe, 1, 1).OnUpdate([&] { tweens.Clear(); });
    // Stands behind the tween that clears the manager, so it must not be advanced even in the
    // update where Clear is called.
    Value(probe, 2, 1).OnUpdate(Note("second"));
    Frames(2);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(tweens.Count(), 0);
}

TEST_F(TweenTest, SteadyFramesDoNotAllocate) {
    std::vector<std::unique_ptr<Probe>> probes;
    for (int i = 0; i < 200; ++i) {
        Probe& p = *probes.emplace_back(std::make_unique<Probe>());
        // The durations run from 0.50 to 2.49 s, so the loop turns are spread over many frames and
        // are part of what is measured.
        Move(p, {1, 2, 3}, 0.5f + 0.01f * float(i)).SetLoops(-1, LoopType::Yoyo);
    }
    SequenceHandle s = tweens.CreateSequence();
    s.Append(Value(probe, 1, 0.3f)).AppendCallback([] {}).Append(Value(probe, 0, 0.3f)).SetLoops(-1, LoopType::Yoyo);
    // Creating a tween must raise the counter. Without this check, a counter that sees nothing
    // would let the test pass.
    const long atCreation = test_support::AllocationCount();
    Value(probe, 2, 100);
    EXPECT_GT(test_support::AllocationCount(), atCreation) << "the counter sees creation-time allocations";
    // The first frames, when the tweens start, are kept out of the measurement.
    Frames(2);
    const long before = test_support::AllocationCount();
    Frames(120);
    EXPECT_EQ(test_support::AllocationCount() - before, 0);
}

// ---------------------------------------------------------------- sequences

TEST_F(TweenTest, SequenceBuildsItsTimelineFromAppendInsertJoinAndIntervals) {
    SequenceHandle s = tweens.CreateSequence();
    s.Append(Value(probe, 1, 0.2f));              // 0 … 0.2
    s.AppendInterval(0.1f);                       // 0.3
    s.Append(Move(probe, {1, 0, 0}, 0.5f).SetDelay(0.1f));  // 0.4 … 0.9
    s.Join(Move(probe, {1, 0, 0}, 0.1f));         // with the last: 0.4 … 0.5
    s.Insert(1.5f, Value(probe, 1, 0.25f));       // 1.5 … 1.75
    s.InsertCallback(0.4f, Note("cb"));
    EXPECT_NEAR(s.Duration(), 1.75f, 1e-6f);
    // Putting time in front shifts the items already placed, so the total grows from 1.75 to 2 s.
    s.PrependInterval(0.25f);
    EXPECT_NEAR(s.Duration(), 2.f, 1e-6f);
}

TEST_F(TweenTest, SequenceCallbacksFireWhenThePlayheadCrossesThem) {
    SequenceHandle s = tweens.CreateSequence();
    s.InsertCallback(0, Note("at 0"));
    s.InsertCallback(0.1f, Note("at 0.1"));
    s.InsertCallback(0.5f, Note("at 0.5"));
    s.OnComplete(Note("done"));
    // A callback at time 0 waits for the first update and does not fire when it is added. After 5
    // frames the playhead is at 0.083 s, still short of 0.1.
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"at 0"}));
    Frames(4);
    EXPECT_EQ(calls.size(), 1u);
    Frames(1);  // playhead passes 0.1 in frame 6
    EXPECT_EQ(calls.back(), "at 0.1");
    Frames(24);
    EXPECT_EQ(calls, (std::vector<std::string>{"at 0", "at 0.1", "at 0.5", "done"}));
}

TEST_F(TweenTest, SequenceItemsAtTheSameTimeRunInTheOrderAdded) {
    SequenceHandle s = tweens.CreateSequence();
    s.InsertCallback(0.1f, Note("first"));
    s.Insert(0.1f, Value(probe, 1, 0.1f).OnStart(Note("tween")));
    s.InsertCallback(0.1f, Note("third"));
    // Added last but earliest in time: items are ordered by time first, and by order of adding
    // only among equals.
    s.InsertCallback(0.05f, Note("earlier"));
    Frames(12);
    EXPECT_EQ(calls, (std::vector<std::string>{"earlier", "first", "tween", "third"}));
}

TEST_F(TweenTest, NestedTweensStartLazilyWhenThePlayheadReachesThem) {
    probe.value = 0;
    SequenceHandle s = tweens.CreateSequence();
    s.Insert(0.5f, Value(probe, 10, 0.5f).SetEase(Ease::Linear));
    Frames(15);
    probe.value = 4;  // changed before the nested tween starts
    // 45 frames are 0.75 s, half-way through the nested tween. Its start was read at 0.5 s, when
    // the probe held 4.
    Frames(30);
    EXPECT_NEAR(probe.value, 4 + 6 * 0.5f, 0.05f);
    Frames(15);
    EXPECT_FLOAT_EQ(probe.value, 10.f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, TileFlightTimeline) {
    // Scale up then down, a slower move, and a sound at 0.1; the landing fires at 0.3 s.
    Probe group, tile;
    group.pos = {1, 1, 1};
    tile.pos = {5, 5, 0};
    SequenceHandle s = tweens.CreateSequence();
    s.Insert(0, Move(group, {1.1f, 1.1f, 1.1f}, 0.1f).SetEase(Ease::OutQuad));
    s.Insert(0, Move(tile, {0, 0, 0}, 0.3f).SetEase(Ease::OutQuad));
    s.Insert(0.1f, Move(group, {1, 1, 1}, 0.2f).SetEase(Ease::InQuad));
    s.InsertCallback(0.1f, Note("wind"));
    s.OnComplete(Note("landed"));
    Frames(6);
    EXPECT_NEAR(group.pos.x, 1.1f, 1e-3f);
    EXPECT_EQ(calls, (std::vector<std::string>{"wind"}));
    // 17 frames are 0.283 s. The 18th reaches 0.3 s, where the slowest move and the sequence end
    // together.
    Frames(11);
    EXPECT_EQ(calls.size(), 1u);
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"wind", "landed"}));
    EXPECT_EQ(group.pos, (Vec3{1, 1, 1}));
    EXPECT_EQ(tile.pos, (Vec3{0, 0, 0}));
}

TEST_F(TweenTest, ZeroLengthTweenInASequenceAppliesWhenReached) {
    SequenceHandle s = tweens.CreateSequence();
    s.Insert(0.2f, Value(probe, 7, 0));
    // Carries the sequence on past the zero-length tween, so the value applied at 0.2 s comes from
    // reaching the tween and not from the sequence completing.
    s.AppendInterval(0.1f);
    Frames(11);
    EXPECT_EQ(probe.value, 0.f);
    Frames(1);
    EXPECT_EQ(probe.value, 7.f);
}

TEST_F(TweenTest, YoyoSequencePlaysBackwardsAndFiresCallbacksInReverse) {
    SequenceHandle s = tweens.CreateSequence();
    s.InsertCallback(0, Note("a"));
    s.Insert(0, Value(probe, 10, 0.5f).SetEase(Ease::Linear));
    s.InsertCallback(0.2f, Note("b"));
    s.InsertCallback(0.3f, Note("c"));
    s.SetLoops(2, LoopType::Yoyo).OnStepComplete(Note("step")).OnComplete(Note("done"));
    Frames(30);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c", "step"}));
    EXPECT_FLOAT_EQ(probe.value, 10.f);
    // A quarter second into the backward pass the playhead is at 0.25 s. It has crossed 0.3 again,
    // so "c" fires a second time, but not yet 0.2.
    Frames(15);
    EXPECT_NEAR(probe.value, 5.f, 1e-3f) << "the nested tween runs backwards";
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c", "step", "c"}));
    Frames(15);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c", "step", "c", "b", "a", "step", "done"}));
    EXPECT_FLOAT_EQ(probe.value, 0.f);
}

TEST_F(TweenTest, RestartSequenceRewindsAndFiresCallbacksEveryLoop) {
    probe.value = 0;
    SequenceHandle s = tweens.CreateSequence();
    s.InsertCallback(0, Note("start"));
    s.Insert(0.1f, Value(probe, 10, 0.1f).SetEase(Ease::Linear).OnComplete(Note("tween done")));
    s.SetLoops(3, LoopType::Restart).OnComplete(Note("done"));
    Frames(9);
    EXPECT_NEAR(probe.value, 5.f, 1e-3f);
    // 15 frames with 12 to a loop. The probe reads 0 although the nested tween has not been
    // reached in this loop, so the rewind itself puts the old start value back.
    Frames(6);  // 0.05 s into loop 1: rewound, nested tween not reached yet
    EXPECT_EQ(probe.value, 0.f);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "tween done", "start"}));
    Frames(21);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "tween done", "start", "tween done", "start", "tween done",
                                               "done"}));
}

TEST_F(TweenTest, EndlessYoyoSequenceWithNestedLoops) {
    // Scale up and down 5 times, a punch at 2 s, the whole thing back and forth forever.
    probe.pos = {1, 1, 1};
    SequenceHandle s = tweens.CreateSequence();
    // Five loops of 0.4 s fill the 2 s before the punch. The count is odd, so the yoyo stops at
    // 1.1 and the punch starts from there.
    s.Insert(0, Move(probe, {1.1f, 1.1f, 1.1f}, 0.4f).SetEase(Ease::Linear).SetLoops(5, LoopType::Yoyo));
    s.Insert(2, tweens.Punch(probe.AsTarget(), [this] { return probe.pos; }, [this](Vec3 v) { probe.pos = v; },
                             {0.1f, 0.1f, 0.1f}, 1, 2, 1));
    s.SetLoops(-1, LoopType::Yoyo);
    // The false argument asks for the length of one pass without the loops, here 2 + 1 s.
    EXPECT_NEAR(s.Duration(false), 3.f, 1e-6f);
    Frames(120);
    EXPECT_NEAR(probe.pos.x, 1.1f, 1e-3f) << "five yoyo loops end up";
    Frames(60);
    EXPECT_NEAR(probe.pos.x, 1.1f, 1e-3f) << "the punch returns to its start";
    Frames(180);
    EXPECT_NEAR(probe.pos.x, 1.f, 1e-3f) << "back to the start after the backward pass";
    EXPECT_TRUE(s.IsActive());
}

TEST_F(TweenTest, NestedTweenWithDeadTargetIsSkippedAndTheSequenceGoesOn) {
    auto doomed = std::make_unique<Probe>();
    float* slot = &doomed->value;
    int writes = 0;
    SequenceHandle s = tweens.CreateSequence();
    s.Append(tweens.To(doomed->AsTarget(), [slot] { return *slot; },
                       [slot, &writes](float v) {
                           *slot = v;
                           ++writes;
                       },
                       1.f, 0.5f));
    s.AppendCallback(Note("end"));
    Frames(5);
    doomed.reset();
    const int before = writes;
    // The target died after 5 of the tween's 30 frames. The callback placed behind the tween is
    // still reached.
    Frames(30);
    EXPECT_EQ(writes, before);
    EXPECT_EQ(calls, (std::vector<std::string>{"end"}));
}

TEST_F(TweenTest, SequenceOfOnlyDeadTweensEnds) {
    auto doomed = std::make_unique<Probe>();
    SequenceHandle s = tweens.CreateSequence();
    s.Append(Value(*doomed, 1, 1));
    Frames(2);
    doomed.reset();
    // With its one tween dead and no callback left, the sequence ends at once instead of running
    // out its 1 s.
    Frames(1);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceBoundToATargetDiesWithIt) {
    auto owner = std::make_unique<Probe>();
    SequenceHandle s = tweens.CreateSequence(owner->AsTarget());
    s.AppendInterval(1).AppendCallback(Note("late"));
    Frames(10);
    // The sequence itself is bound to the owner, so it is found as a top-level tween of that
    // target. The second sequence tests the other way to go, the owner's death.
    EXPECT_EQ(tweens.KillTweensOf(owner.get()), 1);
    SequenceHandle t = tweens.CreateSequence(owner->AsTarget());
    t.AppendInterval(1).AppendCallback(Note("late"));
    owner.reset();
    Frames(70);
    EXPECT_TRUE(calls.empty());
}

TEST_F(TweenTest, CompletingASequenceJumpsItsTweensToTheEnd) {
    Probe a, b;
    SequenceHandle s = tweens.CreateSequence();
    s.Append(Value(a, 1, 0.2f).OnComplete(Note("a done")));
    s.InsertCallback(0.25f, Note("cb"));
    s.Append(Value(b, 2, 0.2f));
    s.OnComplete(Note("done"));
    Frames(3);
    s.Complete();
    EXPECT_FLOAT_EQ(a.value, 1.f);
    EXPECT_FLOAT_EQ(b.value, 2.f);
    // "cb" is missing: completing jumps over the sequence's remaining callbacks, while the nested
    // tweens still fire their own OnComplete.
    EXPECT_EQ(calls, (std::vector<std::string>{"a done", "done"}));
}

TEST_F(TweenTest, SequenceRefusesTweensThatAlreadyPlayedAndChangesAfterStart) {
    TweenHandle played = Value(probe, 1, 1);
    Frames(1);
    SequenceHandle s = tweens.CreateSequence();
    s.Append(played);
    EXPECT_NEAR(s.Duration(), 0.f, 1e-6f);
    EXPECT_TRUE(played.IsActive()) << "a refused tween keeps running on its own";
    // A sequence cannot be put inside itself. This call is refused and logged like the append of
    // the played tween above and the interval added after the start below, which makes the three
    // log lines.
    s.Append(s);
    TweenHandle fresh = Value(probe, 1, 0.5f);
    s.Append(fresh);
    EXPECT_FALSE(fresh.IsActive()) << "a nested tween's own handle is inert";
    Frames(1);
    s.AppendInterval(3);
    EXPECT_NEAR(s.Duration(), 0.5f, 1e-6f);
    EXPECT_EQ(logLines.size(), 3u);
}

TEST_F(TweenTest, SequenceDelayAndEmptySequence) {
    SequenceHandle s = tweens.CreateSequence();
    s.InsertCallback(0, Note("start")).SetDelay(0.1f);
    Frames(5);
    EXPECT_TRUE(calls.empty());
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"start"}));

    SequenceHandle empty = tweens.CreateSequence();
    empty.OnComplete(Note("empty done"));
    Frames(1);
    EXPECT_EQ(calls.back(), "empty done");
}

TEST_F(TweenTest, SequenceEaseShapesItsOwnTimeline) {
    SequenceHandle s = tweens.CreateSequence();
    s.Append(Value(probe, 1, 1).SetEase(Ease::Linear));
    s.SetEase(Ease::InQuad);
    // The sequence's ease bends its playhead: at half time InQuad puts it at 0.25 s, and the
    // linear nested tween shows exactly that.
    Frames(30);
    EXPECT_NEAR(probe.value, 0.25f, 1e-3f);
}

TEST_F(TweenTest, NestedSequenceRunsOnItsParentsTime) {
    SequenceHandle inner = tweens.CreateSequence();
    // Append places the tween after the callback at 0.1 s, so the inner sequence is 0.3 s long.
    // Inserted at 0.2 s, it makes the outer one 0.5 s and its callback falls at 0.3 s on the outer
    // time.
    inner.InsertCallback(0.1f, Note("inner")).Append(Value(probe, 1, 0.2f).SetEase(Ease::Linear));
    SequenceHandle outer = tweens.CreateSequence();
    outer.InsertCallback(0.2f, Note("outer")).Insert(0.2f, inner).OnComplete(Note("done"));
    EXPECT_NEAR(outer.Duration(), 0.5f, 1e-6f) << "the inner tween follows the callback at 0.1";
    Frames(17);
    EXPECT_EQ(calls, (std::vector<std::string>{"outer"}));
    Frames(1);  // 0.3 s
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner"}));
    Frames(11);
    EXPECT_LT(probe.value, 1.f);
    Frames(1);
    EXPECT_FLOAT_EQ(probe.value, 1.f);
    EXPECT_EQ(calls.back(), "done");
}

TEST_F(TweenTest, CallbackThatKillsItsSequenceStopsTheRest) {
    SequenceHandle s = tweens.CreateSequence();
    s.InsertCallback(0.1f, [&] {
        calls.push_back("first");
        s.Kill();
    });
    // Due at the same time as the killing callback but added after it, so it must be dropped
    // although the playhead has already reached it.
    s.InsertCallback(0.1f, Note("second"));
    s.OnComplete(Note("done")).OnKill(Note("kill"));
    Frames(10);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "kill"}));
    EXPECT_EQ(tweens.Count(), 0);
}

TEST_F(TweenTest, CallbackThatCompletesItsSequenceJumpsToTheEnd) {
    Probe late;
    SequenceHandle s = tweens.CreateSequence();
    s.InsertCallback(0.1f, [&] { s.Complete(); });
    s.InsertCallback(0.2f, Note("skipped"));
    s.Insert(0.5f, Value(late, 3, 0.5f));
    s.OnComplete(Note("done"));
    // The callback at 0.1 s completes the sequence. The one at 0.2 s is jumped over, and the tween
    // at 0.5 s, which had not started, still ends up at 3.
    Frames(6);
    EXPECT_EQ(calls, (std::vector<std::string>{"done"}));
    EXPECT_FLOAT_EQ(late.value, 3.f);
}

TEST_F(TweenTest, ToastTimeline) {
    // At 0.1 s three 0.5 s fades and a move start together; the toast goes at 0.6 s.
    Probe bg, text;
    bg.color.a = 1;
    text.color.a = 1;
    SequenceHandle s = tweens.CreateSequence();
    auto fade = [this](Probe& p) {
        return tweens.To(p.AsTarget(), [&p] { return p.color.a; }, [&p](float a) { p.color.a = a; }, 0.f, 0.5f)
            .SetEase(Ease::InExpo);
    };
    s.Insert(0.1f, fade(bg));
    // Join gives this move the start time of the fade just inserted, 0.1 s, and the next fade gets
    // the same. With 0.5 s each they end together at 0.6 s, frame 36.
    s.Join(Move(bg, {0, 300, 0}, 0.5f).SetRelative());
    s.Join(fade(text));
    s.OnComplete(Note("destroy"));
    Frames(35);
    EXPECT_TRUE(calls.empty());
    EXPECT_GT(bg.color.a, 0.f);
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"destroy"}));
    EXPECT_EQ(bg.color.a, 0.f);
    EXPECT_EQ(text.color.a, 0.f);
    EXPECT_EQ(bg.pos, (Vec3{0, 300, 0}));
}

}  // namespace

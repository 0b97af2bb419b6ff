// Timed routines: exact frame counts for waits on game and real time, time scale, waits on
// frames and predicates, nesting, and stopping through the owner's lifetime or a handle
// (with the routine's locals destroyed when it stops).
#include "engine/routine.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app_time.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "lifecycle_probe.h"

namespace engine {
namespace {

using testing::kFrame;
using testing::LogCapture;

// Counts its own destruction, so a test sees a stopped routine's locals go away.
struct Guard {
    // Points at a counter owned by the test, which must outlive the coroutine frame holding the
    // Guard, because the destructor writes through it.
    int* destroyed;
    explicit Guard(int* d) : destroyed(d) {}
    // A copy would add a second increment for one local, so copying is off and a count of 1 means
    // exactly one Guard went away.
    Guard(const Guard&) = delete;
    ~Guard() { ++*destroyed; }
};

// A component to own routines.
class Host : public ComponentBase<Host> {
public:
    // The scene is not stepped in these tests. Routines resume from Routines().Tick(), so the host
    // needs no update of its own.
    bool WantsUpdate() const override { return false; }
};

// The clock and the routine runner are reached through global functions and outlive a single test,
// so the fixture empties both around each one. The scene and host are per-test members.
class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::SetEnabled(false);
        app_time::Reset();
        Routines().Clear();
        host = scene.CreateRoot("Host")->AddComponent<Host>();
    }
    // Runs before the scene member is destroyed, so a routine still waiting is dropped while its
    // owner exists.
    void TearDown() override { Routines().Clear(); }
    /// One frame: the clock moves 1/60 s, then waiting routines resume.
    void Frame(int n = 1) {
        // The clock has to move before the tick. A tick in the frame where a wait began resumes
        // nothing, so the reverse order would make waits end one step late.
        for (int i = 0; i < n; ++i) {
            app_time::Advance(kFrame);
            Routines().Tick();
        }
    }
    /// Frames until done (or the limit); returns the number of frames stepped.
    int FramesUntil(const bool& done, int limit = 10000) {
        // done is a reference, so the loop sees the routine's write from inside Frame(). If it is
        // already true the result is 0. At the limit the count is returned without failing, and
        // the caller's comparison has to catch it.
        int n = 0;
        while (!done && n < limit) {
            Frame();
            ++n;
        }
        return n;
    }

    Scene scene{"Routines"};
    Host* host = nullptr;
    std::vector<std::string> trace;
};

// done must stay alive until the routine has ended or been cleared, because it is written after
// the wait.
Routine WaitGame(float s, bool* done) {
    co_await WaitSeconds(s);
    *done = true;
}
Routine WaitReal(float s, bool* done) {
    co_await WaitSecondsRealtime(s);
    *done = true;
}

TEST_F(RoutineTest, GameTimeWaitsEndOnTheExactFrame) {
    struct Case {
        float seconds;
        int afterFrames;  // before starting, to check far from time 0 too
        int frames;
    };
    // The expected count is the wait in frames, rounded up, and at least 1. For example 0.1 s is 6
    // frames and 0.02 s is 1.2, so 2. Waits of 0 and -1 s still take one frame, since a wait does
    // not end in the frame it began. The late starts, up to 216000 frames or one hour, show that
    // the count does not drift as the clock grows.
    const Case cases[] = {
        {0.1f, 0, 6},     {0.1f, 100003, 6}, {0.5f, 0, 30},   {0.5f, 7, 30}, {1.0f, 0, 60},
        {1.0f, 216000, 60}, {kFrame, 0, 1},  {0.02f, 0, 2},   {0.0f, 0, 1},  {0.0f, 33, 1},
        {-1.0f, 0, 1},    {2.5f, 1, 150},
    };
    for (const Case& k : cases) {
        app_time::Reset();
        // No routine is waiting yet, so the clock is advanced alone, without ticking.
        for (int i = 0; i < k.afterFrames; ++i) app_time::Advance(kFrame);
        bool done = false;
        Routines().Start(nullptr, WaitGame(k.seconds, &done));
        EXPECT_FALSE(done);
        EXPECT_EQ(FramesUntil(done), k.frames) << k.seconds << " s after " << k.afterFrames << " frames";
    }
}

TEST_F(RoutineTest, TimeScaleStretchesGameWaitsButNotRealTimeWaits) {
    struct Case {
        float scale;
        int gameFrames;  // -1: never within the limit
        int realFrames;
    };
    // A game wait of 0.1 s needs 6 / scale frames: 12 at half speed, 3 at double speed and no end
    // at scale 0. The real-time wait stays at 6 throughout.
    const Case cases[] = {{1.0f, 6, 6}, {0.5f, 12, 6}, {2.0f, 3, 6}, {0.0f, -1, 6}};
    for (const Case& k : cases) {
        app_time::Reset();
        app_time::SetTimeScale(k.scale);
        bool game = false, real = false;
        Routines().Start(nullptr, WaitGame(0.1f, &game));
        Routines().Start(nullptr, WaitReal(0.1f, &real));
        int gameAt = -1, realAt = -1;
        // Runs the full 600 frames, 10 s of real time, instead of stopping early, so that -1 at
        // scale 0 means the wait really did not end. The checks below keep the first frame on
        // which each flag was seen.
        for (int f = 1; f <= 600; ++f) {
            Frame();
            if (game && gameAt < 0) gameAt = f;
            if (real && realAt < 0) realAt = f;
        }
        EXPECT_EQ(gameAt, k.gameFrames) << "scale " << k.scale;
        EXPECT_EQ(realAt, k.realFrames) << "scale " << k.scale;
        // At scale 0 the game wait is still suspended and holds a pointer to this pass's game
        // flag. It must be dropped before that flag goes out of scope.
        Routines().Clear();
    }
    app_time::SetTimeScale(1);
}

TEST_F(RoutineTest, FrozenGameWaitResumesWhenTimeRunsAgain) {
    bool done = false;
    Routines().Start(nullptr, WaitGame(0.1f, &done));
    Frame(3);  // half the wait
    app_time::SetTimeScale(0);
    // The frozen frames add nothing to the wait. It has 3 of its 6 frames behind it, so after time
    // runs again the 2 frames below make 5 and one more ends it.
    Frame(100);
    EXPECT_FALSE(done);
    app_time::SetTimeScale(1);
    Frame(2);
    EXPECT_FALSE(done);
    Frame();
    EXPECT_TRUE(done);
}

Routine Steps(std::vector<std::string>* t) {
    t->push_back("begin");
    co_await NextFrame{};
    t->push_back("frame 1");
    co_await NextFrame{};
    t->push_back("frame 2");
}

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWaitThenOneStepPerFrame) {
    auto h = Routines().Start(nullptr, Steps(&trace));
    EXPECT_TRUE(h.IsValid());
    EXPECT_TRUE(Routines().IsRunning(h));
    EXPECT_EQ(trace, (std::vector<std::string>{"begin"}));
    Routines().Tick();  // a tick within the same frame resumes nothing
    EXPECT_EQ(trace.size(), 1u);
    Frame();
    EXPECT_EQ(trace.back(), "frame 1");
    Frame();
    EXPECT_EQ(trace.back(), "frame 2");
    // The body ran off its end during the last tick, and the runner drops a finished routine
    // within that same tick.
    EXPECT_FALSE(Routines().IsRunning(h));
    EXPECT_EQ(Routines().Count(), 0u);
}

Routine NoWait(std::vector<std::string>* t) {
    t->push_back("all");
    // There is no co_await in the body, so this statement is what makes the function a coroutine.
    co_return;
}

TEST_F(RoutineTest, RoutineWithoutWaitsEndsInsideStart) {
    auto h = Routines().Start(host, NoWait(&trace));
    EXPECT_EQ(trace, (std::vector<std::string>{"all"}));
    // The routine was over before Start returned, so there is nothing left for a handle to refer
    // to.
    EXPECT_FALSE(h.IsValid());
    EXPECT_FALSE(Routines().IsRunning(h));
    EXPECT_EQ(Routines().Count(), 0u);
}

Routine UntilFlag(const bool* flag, bool* done) {
    // The predicate holds a pointer and reads the flag afresh on each check, which lets the test
    // flip it between frames.
    co_await WaitUntil{[flag] { return *flag; }};
    *done = true;
}

TEST_F(RoutineTest, WaitUntilChecksOncePerFrameFromTheNextFrame) {
    bool flag = true, done = false;
    Routines().Start(nullptr, UntilFlag(&flag, &done));
    EXPECT_FALSE(done);  // already true, but not checked in the frame it began
    Frame();
    EXPECT_TRUE(done);

    flag = false;
    done = false;
    Routines().Start(nullptr, UntilFlag(&flag, &done));
    Frame(5);
    EXPECT_FALSE(done);
    flag = true;
    Frame();
    EXPECT_TRUE(done);
}

// A predicate that starts another routine must not leave the runner walking a moved entry.
Routine Spawner(bool* done) {
    co_await WaitUntil{[] {
        // The starts happen while Tick is walking its routines, and 64 of them are meant to force
        // its storage to grow. The inner lambda captures nothing because its closure is a
        // temporary, gone before the routine resumes; a capture would dangle.
        for (int i = 0; i < 64; ++i) Routines().Start(nullptr, []() -> Routine { co_await NextFrame{}; }());
        return true;
    }};
    *done = true;
}

TEST_F(RoutineTest, PredicateThatStartsRoutinesIsSafe) {
    bool done = false;
    Routines().Start(nullptr, Spawner(&done));
    Frame();
    EXPECT_TRUE(done);
    // The 64 routines began their NextFrame wait during the previous tick, so they end in the next
    // one.
    Frame(2);
    EXPECT_EQ(Routines().Count(), 0u);
}

Routine Child(std::vector<std::string>* t, float wait) {
    t->push_back("child in");
    // With a wait of 0 or less the await is skipped and the child runs straight through, so one
    // function covers both the waiting and the immediate case.
    if (wait > 0) co_await WaitSeconds(wait);
    t->push_back("child out");
}
Routine Parent(std::vector<std::string>* t, float wait) {
    t->push_back("parent in");
    co_await Child(t, wait);
    t->push_back("parent on");
    co_await Child(t, 0);
    t->push_back("parent out");
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndBeforeTheCallerGoesOn) {
    // 0.05 s is 3 frames. Start returns once the child reaches its wait, and the parent is
    // suspended behind it.
    auto h = Routines().Start(host, Parent(&trace, 0.05f));
    EXPECT_EQ(trace, (std::vector<std::string>{"parent in", "child in"}));
    Frame(2);
    EXPECT_EQ(trace.size(), 2u);
    Frame();  // the child's 3 frames are over; the rest runs in the same frame
    EXPECT_EQ(trace, (std::vector<std::string>{"parent in", "child in", "child out", "parent on", "child in",
                                               "child out", "parent out"}));
    EXPECT_FALSE(Routines().IsRunning(h));
}

TEST_F(RoutineTest, NestedRoutinesWithoutWaitsRunInsideStart) {
    Routines().Start(host, Parent(&trace, 0));
    EXPECT_EQ(trace.size(), 7u);
    EXPECT_EQ(Routines().Count(), 0u);
}

Routine Inner(std::vector<std::string>* t) {
    t->push_back("inner start");
    co_await NextFrame{};
    t->push_back("inner next");
}
Routine Outer(Host* host, std::vector<std::string>* t) {
    co_await NextFrame{};
    t->push_back("outer before");
    // Inner runs up to its first wait inside this call, so "inner start" lands between the two
    // outer entries.
    host->StartRoutine(Inner(t));
    t->push_back("outer after");
    co_await NextFrame{};
    t->push_back("outer next");
}

TEST_F(RoutineTest, RoutineStartingAnotherRunsItAtOnceAndNotTwiceInAFrame) {
    host->StartRoutine(Outer(host, &trace));
    // Inner is started in the middle of this tick. Its wait began in the current frame, so the
    // same tick must not resume it.
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"outer before", "inner start", "outer after"}));
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"outer before", "inner start", "outer after", "outer next",
                                               "inner next"}));
    EXPECT_EQ(Routines().Count(), 0u);
}

Routine Guarded(int* destroyed, int* resumed) {
    Guard g(destroyed);
    // The loop has no exit, so the Guard can go away only when the routine is stopped from
    // outside.
    for (;;) {
        co_await NextFrame{};
        ++*resumed;
    }
}

TEST_F(RoutineTest, StopsWithItsOwnerAndDestroysItsLocals) {
    struct Case {
        const char* how;
        std::function<void(Host*, RoutineHandle&)> stop;
    };
    // Each entry is one way to end the routine. The owner sits on a child node, so the parent
    // entries check that switching off or destroying an ancestor reaches it too.
    const Case cases[] = {
        {"node deactivated", [](Host* h, RoutineHandle&) { h->GetNode()->SetActive(false); }},
        {"parent deactivated", [](Host* h, RoutineHandle&) { h->GetNode()->Parent()->SetActive(false); }},
        {"node destroyed", [](Host* h, RoutineHandle&) { h->GetNode()->Destroy(); }},
        {"parent destroyed", [](Host* h, RoutineHandle&) { h->GetNode()->Parent()->Destroy(); }},
        {"handle", [](Host* h, RoutineHandle& r) { h->StopRoutine(r); }},
        {"stop all", [](Host* h, RoutineHandle&) { h->StopAllRoutines(); }},
        {"runner stop", [](Host*, RoutineHandle& r) { Routines().Stop(r); }},
    };
    for (const Case& k : cases) {
        Node* parent = scene.CreateRoot("Parent");
        // Some of the cases destroy the parent, so the raw pointer may be used after the flush
        // only while this reference still holds.
        WeakRef<Node> parentAlive(parent);
        Host* h = parent->AddChild("Child")->AddComponent<Host>();
        int destroyed = 0, resumed = 0;
        RoutineHandle r = h->StartRoutine(Guarded(&destroyed, &resumed));
        Frame(2);
        ASSERT_EQ(resumed, 2) << k.how;
        ASSERT_TRUE(Routines().IsRunning(r)) << k.how;
        // The stop functions take r by non-const reference, so a copy made beforehand is used to
        // ask about the routine afterwards.
        RoutineHandle copy = r;
        k.stop(h, r);
        // Checked before FlushDestroyed: the locals go at the moment of the stop, not when the
        // node is finally freed.
        EXPECT_EQ(destroyed, 1) << k.how << ": locals destroyed when it stops";
        EXPECT_FALSE(Routines().IsRunning(copy)) << k.how;
        scene.FlushDestroyed();
        Frame(3);
        EXPECT_EQ(resumed, 2) << k.how << ": never resumed again";
        EXPECT_EQ(destroyed, 1) << k.how;
        if (parentAlive) parent->SetActive(true);  // reactivation does not revive it
        Frame(2);
        EXPECT_EQ(resumed, 2) << k.how;
        EXPECT_EQ(Routines().Count(), 0u) << k.how;
        RoutineHandle again = copy;
        Routines().Stop(again);  // stopping an ended routine is harmless
        if (parentAlive) parent->Destroy();
        scene.FlushDestroyed();
    }
}

Routine SwitchOwnNodeOff(Host* h, std::vector<std::string>* t, int* destroyed, bool destroy) {
    Guard g(destroyed);
    co_await NextFrame{};
    t->push_back("before");
    if (destroy)
        h->GetNode()->Destroy();
    else
        h->GetNode()->SetActive(false);
    t->push_back("after");  // the routine runs on to its next wait, then stops
    co_await NextFrame{};
    t->push_back("never");
}

TEST_F(RoutineTest, RoutineThatSwitchesOffOrDestroysItsOwnNode) {
    for (bool destroy : {false, true}) {
        trace.clear();
        Host* h = scene.CreateRoot("Self")->AddComponent<Host>();
        int destroyed = 0;
        auto r = h->StartRoutine(SwitchOwnNodeOff(h, &trace, &destroyed, destroy));
        // A single frame covers the resume, the switch-off, the run to the next wait and the stop,
        // so the Guard is already gone when it returns.
        Frame();
        EXPECT_EQ(trace, (std::vector<std::string>{"before", "after"})) << destroy;
        EXPECT_EQ(destroyed, 1) << destroy;
        EXPECT_FALSE(Routines().IsRunning(r)) << destroy;
        scene.FlushDestroyed();
        Frame(2);
        EXPECT_EQ(trace.size(), 2u) << destroy;
        // In the destroy case the flush has already freed h, so it may be touched only when the
        // node was merely deactivated.
        if (!destroy) h->GetNode()->Destroy();
        scene.FlushDestroyed();
    }
}

// Takes a pointer because the handle does not exist until Start has returned. It is read after the
// first wait, when the caller has filled it in.
Routine StopSelf(RoutineHandle* self, std::vector<std::string>* t) {
    co_await NextFrame{};
    t->push_back("stopping");
    Routines().Stop(*self);
    co_await NextFrame{};
    t->push_back("never");
}

TEST_F(RoutineTest, RoutineThatStopsItselfByHandle) {
    RoutineHandle self;
    self = Routines().Start(host, StopSelf(&self, &trace));
    Frame(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"stopping"}));
    EXPECT_EQ(Routines().Count(), 0u);
}

Routine NestedGuarded(int* destroyed) {
    Guard outer(destroyed);
    co_await [](int* d) -> Routine {
        Guard inner(d);
        // 10 s is 600 frames, so the inner routine is still waiting when the test stops it after
        // 5.
        co_await WaitSeconds(10);
    }(destroyed);
}

TEST_F(RoutineTest, StoppingANestedRoutineDestroysEveryLevel) {
    int destroyed = 0;
    auto r = host->StartRoutine(NestedGuarded(&destroyed));
    Frame(5);
    EXPECT_EQ(destroyed, 0);
    host->StopRoutine(r);
    // One for the inner Guard and one for the outer: stopping the outer handle destroys the whole
    // chain of frames.
    EXPECT_EQ(destroyed, 2);
}

TEST_F(RoutineTest, FreeRoutineOutlivesNodes) {
    bool done = false;
    // With a null owner the routine is tied to no node, so destroying the host below must not end
    // it.
    Routines().Start(nullptr, WaitGame(0.05f, &done));
    host->GetNode()->Destroy();
    scene.FlushDestroyed();
    Frame(3);
    EXPECT_TRUE(done);
}

Routine Throws(bool* reached) {
    co_await NextFrame{};
    *reached = true;
    throw std::runtime_error("tile vanished");
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutineAndIsLogged) {
    LogCapture logs;
    bool reached = false, other = false;
    // The throwing routine is started first, so the other one stands behind it in the tick. An
    // exception escaping the runner would keep that one from finishing its 3 frames.
    Routines().Start(nullptr, Throws(&reached));
    Routines().Start(nullptr, WaitGame(0.05f, &other));
    Frame(3);
    EXPECT_TRUE(reached);
    EXPECT_TRUE(other);
    EXPECT_TRUE(logs.Has("tile vanished"));
    EXPECT_EQ(Routines().Count(), 0u);
}

}  // namespace
}  // namespace engine

#pragma once
// Timed routines: C++20 coroutines that a component starts and that wait on game time,
// real time or frames, the way the game's timelines read:
//
//     Routine LosePopup2::ShowViews() {
//         co_await WaitSeconds(0.1f);
//         popupReward->ShowView();
//     }
//
// A routine runs at once up to its first wait. Every wait ends on a later frame (a wait of 0
// ends at the next frame). A routine stops when its component's node leaves the active tree,
// is destroyed, or when it is stopped through its handle. `co_await OtherRoutine()` runs a
// nested routine to its end before the caller goes on.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/handle.h"

namespace engine {

class Component;

struct RoutineWait {
    enum class Kind : uint8_t { NextFrame, GameSeconds, RealSeconds, Predicate };
    Kind kind = Kind::NextFrame;
    double until = 0;               // clock value at which the wait ends
    uint64_t frame = 0;             // frame in which the wait began
    std::function<bool()> predicate;
};

struct [[nodiscard]] Routine {
    struct promise_type {
        RoutineWait wait;
        std::coroutine_handle<promise_type> child;  // nested routine to run before resuming

        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(o.handle) { o.handle = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle) handle.destroy();
            handle = o.handle;
            o.handle = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }

    /// Awaiting a routine runs it as a nested routine.
    bool await_ready() const noexcept { return !handle; }
    void await_suspend(Handle parent) noexcept {
        parent.promise().child = handle;
        handle = {};
    }
    void await_resume() const noexcept {}

    Handle handle;
};

/// Waits S seconds of game time (scaled by the global time scale).
struct WaitSeconds {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Waits S seconds of real time (not scaled).
struct WaitSecondsRealtime {
    explicit WaitSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Waits until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Waits until the predicate holds, checked once per frame from the next frame on.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

/// A generation-checked handle to a running routine; inert once it ended.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsValid() const { return id_ != 0; }
    uint64_t Id() const { return id_; }

private:
    friend class RoutineRunner;
    explicit RoutineHandle(uint64_t id) : id_(id) {}
    uint64_t id_ = 0;
};

class RoutineRunner {
public:
    ~RoutineRunner();
    /// Starts a routine owned by owner (may be null for a free routine); it runs at once up to
    /// its first wait.
    RoutineHandle Start(Component* owner, Routine routine);
    /// Stops one routine (no effect when it already ended).
    void Stop(RoutineHandle& handle);
    /// Stops every routine of an owner.
    void StopAllOf(const Component* owner);
    /// True while the routine is running.
    bool IsRunning(const RoutineHandle& handle) const;
    /// Resumes the routines whose waits are over; called once per frame after Update.
    void Tick();
    /// Number of running routines.
    size_t Count() const;
    /// Stops every routine.
    void Clear();

private:
    struct Entry {
        uint64_t id = 0;
        const Component* owner = nullptr;
        std::weak_ptr<const void> ownerLife;
        bool hasOwner = false;
        bool stopped = false;
        bool running = false;
        std::vector<Routine::Handle> stack;  // innermost routine last
    };
    void Run(Entry& e);
    static bool WaitOver(const RoutineWait& w);
    static void DestroyStack(Entry& e);

    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    int depth_ = 0;  // > 0 while Tick or Start is resuming routines
};

/// The app's routine runner.
RoutineRunner& Routines();

}  // namespace engine

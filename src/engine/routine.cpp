#include "engine/routine.h"

#include <algorithm>
#include <exception>

#include "engine/app_time.h"
#include "engine/log.h"
#include "engine/node.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log::Err("Routine", "a routine ended with an exception: {}", e.what());
    } catch (...) {
        log::Err("Routine", "a routine ended with an unknown exception");
    }
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& w = h.promise().wait;
    w.kind = RoutineWait::Kind::GameSeconds;
    w.until = app_time::Time() + double(seconds);
    w.frame = app_time::FrameCount();
}

void WaitSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    auto& w = h.promise().wait;
    w.kind = RoutineWait::Kind::RealSeconds;
    w.until = app_time::RealTime() + double(seconds);
    w.frame = app_time::FrameCount();
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& w = h.promise().wait;
    w.kind = RoutineWait::Kind::NextFrame;
    w.frame = app_time::FrameCount();
}

void WaitUntil::await_suspend(Routine::Handle h) noexcept {
    auto& w = h.promise().wait;
    w.kind = RoutineWait::Kind::Predicate;
    w.frame = app_time::FrameCount();
    w.predicate = std::move(predicate);
}

RoutineRunner& Routines() {
    // Never destroyed: nodes still alive when the process exits stop their routines from their
    // destructors, after function statics made later are gone. App::Shutdown clears it.
    static RoutineRunner* runner = new RoutineRunner;
    return *runner;
}

RoutineRunner::~RoutineRunner() { Clear(); }

void RoutineRunner::DestroyStack(Entry& e) {
    for (auto it = e.stack.rbegin(); it != e.stack.rend(); ++it) it->destroy();
    e.stack.clear();
}

RoutineHandle RoutineRunner::Start(Component* owner, Routine routine) {
    if (!routine.handle) return {};
    Entry e;
    e.id = nextId_++;
    e.owner = owner;
    e.hasOwner = owner != nullptr;
    if (owner) e.ownerLife = owner->LifeToken();
    e.stack.push_back(routine.handle);
    routine.handle = {};
    const uint64_t id = e.id;
    entries_.push_back(std::move(e));
    // Run at once up to the first wait. The entry may move while it runs (a routine may
    // start others), so it is found again by id afterwards.
    ++depth_;
    Run(entries_.back());
    --depth_;
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.id == id; });
    if (it == entries_.end()) return {};
    if (it->stack.empty() || it->stopped) {
        if (depth_ == 0) {
            DestroyStack(*it);
            entries_.erase(it);
        }
        return {};
    }
    return RoutineHandle(id);
}

// Resumes the innermost routine until it waits; finished routines hand control to their parent.
void RoutineRunner::Run(Entry& first) {
    const uint64_t id = first.id;
    auto find = [&]() -> Entry* {
        for (auto& x : entries_)
            if (x.id == id) return &x;
        return nullptr;
    };
    Entry* e = &first;
    while (e && !e->stopped && !e->stack.empty()) {
        Routine::Handle top = e->stack.back();
        e->running = true;
        top.resume();
        e = find();  // entries_ may have grown while the routine ran
        if (!e) return;
        e->running = false;
        if (e->stopped) break;
        if (top.done()) {
            top.destroy();
            e->stack.pop_back();
            continue;  // the parent goes on in the same frame
        }
        if (auto child = top.promise().child) {
            top.promise().child = {};
            e->stack.push_back(child);
            continue;
        }
        break;  // waiting
    }
}

bool RoutineRunner::WaitOver(const RoutineWait& w) {
    if (app_time::FrameCount() <= w.frame) return false;
    constexpr double kEps = 1e-6;
    switch (w.kind) {
        case RoutineWait::Kind::NextFrame: return true;
        case RoutineWait::Kind::GameSeconds: return app_time::Time() + kEps >= w.until;
        case RoutineWait::Kind::RealSeconds: return app_time::RealTime() + kEps >= w.until;
        case RoutineWait::Kind::Predicate: return !w.predicate || w.predicate();
    }
    return true;
}

void RoutineRunner::Tick() {
    ++depth_;
    // Only the routines that exist now are resumed this frame; those started meanwhile ran already.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count && i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.stopped || e.stack.empty()) continue;
        if (e.hasOwner && e.ownerLife.expired()) {
            e.stopped = true;
            continue;
        }
        // A predicate may start routines, which can move the entries; look ours up again.
        if (!WaitOver(e.stack.back().promise().wait)) continue;
        if (entries_[i].stopped) continue;
        Run(entries_[i]);
    }
    --depth_;
    if (depth_ == 0) {
        for (auto& e : entries_)
            if (e.stopped || e.stack.empty()) DestroyStack(e);
        std::erase_if(entries_, [](const Entry& e) { return e.stack.empty(); });
    }
}

void RoutineRunner::Stop(RoutineHandle& handle) {
    for (auto& e : entries_)
        if (e.id == handle.id_) {
            e.stopped = true;
            if (!e.running && depth_ == 0) DestroyStack(e);
        }
    if (depth_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.stack.empty(); });
    handle = {};
}

void RoutineRunner::StopAllOf(const Component* owner) {
    if (!owner) return;
    bool any = false;
    for (auto& e : entries_)
        if (e.hasOwner && e.owner == owner && !e.stopped) {
            e.stopped = true;
            any = true;
            if (!e.running && depth_ == 0) DestroyStack(e);
        }
    if (any && depth_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.stack.empty(); });
}

bool RoutineRunner::IsRunning(const RoutineHandle& handle) const {
    for (auto& e : entries_)
        if (e.id == handle.id_) return !e.stopped && !e.stack.empty();
    return false;
}

size_t RoutineRunner::Count() const {
    size_t n = 0;
    for (auto& e : entries_)
        if (!e.stopped && !e.stack.empty()) ++n;
    return n;
}

void RoutineRunner::Clear() {
    for (auto& e : entries_) DestroyStack(e);
    entries_.clear();
}

}  // namespace engine

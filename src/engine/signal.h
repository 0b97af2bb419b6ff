#pragma once
// A multicast event with owner-bound listeners. A listener whose owner is destroyed is
// skipped and dropped at the next emit, so an event never calls into a dead object.
// Listeners may connect and disconnect (themselves or others) while the event is emitting.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

#include "engine/handle.h"

namespace engine {

/// Identifies one connection of a Signal; 0 is never a valid id.
using ConnectionId = uint64_t;

template <class... Args>
class Signal {
public:
    using Listener = std::function<void(Args...)>;

    Signal() = default;
    // Connections belong to one event; copying it would duplicate callbacks into owners
    // that never asked for them.
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    /// Adds a listener bound to owner; it is dropped once the owner is gone. An owner with a
    /// null id means "no owner": the listener lives until it is disconnected. Returns its id,
    /// or 0 (nothing connected) for an empty function or an owner that is already gone.
    ConnectionId Connect(const TargetRef& owner, Listener fn) {
        if (!fn) return 0;
        const bool owned = owner.id != nullptr;
        if (owned && !owner.IsAlive()) return 0;
        const ConnectionId id = nextId_++;
        entries_.push_back(Entry{id, owner.id, owner.life, owned, true, std::move(fn)});
        ++liveCount_;
        return id;
    }

    /// Adds a listener without owner; it lives until it is disconnected.
    ConnectionId Connect(Listener fn) { return Connect(TargetRef{}, std::move(fn)); }

    /// Removes one listener; unknown or already removed ids are ignored.
    void Disconnect(ConnectionId id) {
        if (id == 0) return;
        for (Entry& e : entries_) {
            if (e.id == id && e.live) {
                Kill(e);
                break;
            }
        }
        CompactIfIdle();
    }

    /// Removes every listener bound to the owner with this id.
    void DisconnectAll(const void* ownerId) {
        if (ownerId == nullptr) return;
        for (Entry& e : entries_)
            if (e.live && e.ownerId == ownerId) Kill(e);
        CompactIfIdle();
    }

    /// Removes every listener.
    void Clear() {
        for (Entry& e : entries_)
            if (e.live) Kill(e);
        CompactIfIdle();
    }

    /// Calls every live listener in connection order. Listeners connected during this emit are
    /// first called by the next one; a listener disconnected during it is not called any more.
    void Emit(Args... args) {
        ++emitDepth_;
        // Only entries present at the start are called; the deque keeps their addresses
        // stable while listeners append new ones.
        const size_t count = entries_.size();
        for (size_t i = 0; i < count; ++i) {
            Entry& e = entries_[i];
            if (!e.live) continue;
            if (e.owned && e.life.expired()) {
                Kill(e);
                continue;
            }
            e.fn(args...);
        }
        --emitDepth_;
        CompactIfIdle();
    }

    /// Number of listeners still connected (owners that died since the last emit included).
    size_t Count() const { return liveCount_; }
    bool Empty() const { return liveCount_ == 0; }

private:
    struct Entry {
        ConnectionId id;
        const void* ownerId;
        std::weak_ptr<const void> life;
        bool owned;
        bool live;
        Listener fn;
    };

    void Kill(Entry& e) {
        // The function itself may be running right now (a listener disconnecting itself),
        // so it is only destroyed when no emit is on the stack.
        e.live = false;
        --liveCount_;
        dead_ = true;
    }

    void CompactIfIdle() {
        if (emitDepth_ != 0 || !dead_) return;
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.live; }),
                       entries_.end());
        dead_ = false;
    }

    std::deque<Entry> entries_;
    ConnectionId nextId_ = 1;
    size_t liveCount_ = 0;
    int emitDepth_ = 0;
    bool dead_ = false;
};

}  // namespace engine

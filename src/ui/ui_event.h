#pragma once
// UIEvent: a list of listeners without arguments, as the screens bind them to buttons and views
// ("on click completed", "on show completed"). Listeners can be bound to an owner and are then
// dropped when the owner goes away. Copying a component that holds an event (a template being
// cloned) gives the copy an empty event: listeners belong to the object they were added to.
#include "engine/signal.h"

class UIEvent : public engine::Signal<> {
public:
    UIEvent() = default;
    UIEvent(const UIEvent&) : engine::Signal<>() {}
    UIEvent& operator=(const UIEvent&) { return *this; }

    /// Adds a listener that lives until it is removed; returns its id.
    engine::ConnectionId AddListener(Listener fn) { return Connect(std::move(fn)); }
    /// Adds a listener dropped automatically when owner is destroyed; returns its id.
    engine::ConnectionId AddListener(const engine::TargetRef& owner, Listener fn) { return Connect(owner, std::move(fn)); }
    /// Removes one listener by id.
    void RemoveListener(engine::ConnectionId id) { Disconnect(id); }
    /// Removes every listener.
    void RemoveAllListeners() { Clear(); }
    /// Calls every listener once, in the order they were added.
    void Invoke() { Emit(); }
};

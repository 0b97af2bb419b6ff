#pragma once
// The signal a part of the game screen raises: a copy of the part (its object cloned) starts
// with no listeners, since its listeners belong to the original's screen.
#include "engine/signal.h"

template <class... Args>
class PartSignal : public engine::Signal<Args...> {
public:
    PartSignal() = default;
    PartSignal(const PartSignal&) : engine::Signal<Args...>() {}
    PartSignal& operator=(const PartSignal&) { return *this; }
};

#pragma once
// Seconds of real time for budgets of work done inside one frame (the fair deal's check at a
// level's start). Unlike the frame clock it moves while a frame runs. Tests pin it to a source of
// their own, so no test waits on the machine's speed.
#include <functional>

namespace engine::work_clock {

/// Seconds of real time from an arbitrary origin, never going back (or the pinned source's value).
double Seconds();

/// Reads the clock from source until UseSystemClock() (tests).
void Pin(std::function<double()> source);
/// Back to the system's steady clock.
void UseSystemClock();

}  // namespace engine::work_clock

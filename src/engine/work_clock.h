#pragma once
// Seconds of processor time for budgets of work done inside one frame (the fair deal's check at a
// level's start): the time the calling thread has run, so a machine busy with other programs does
// not cut the work short, and unlike the frame clock it moves while a frame runs. Tests pin it to a
// source of their own, so no test waits on the machine's speed.
#include <functional>

namespace engine::work_clock {

/// Seconds of processor time the calling thread has used (the steady clock where the platform has
/// no such clock), or the pinned source's value.
double Seconds();

/// Reads the clock from source until UseSystemClock() (tests).
void Pin(std::function<double()> source);
/// Back to the system's clock.
void UseSystemClock();

}  // namespace engine::work_clock

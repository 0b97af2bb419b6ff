/*
 * Gives a running count of seconds whose start depends on the clock behind it, so the difference
 * between two readings from the same source is what counts.
 */
#include "engine/work_clock.h"

#include <time.h>

#include <chrono>
#include <utility>

namespace engine::work_clock {
namespace {
std::function<double()> gPinned;
}  // namespace

double Seconds() {
    if (gPinned) return gPinned();
#if defined(CLOCK_THREAD_CPUTIME_ID) && !defined(__EMSCRIPTEN__)
    timespec ts{};
    // If the call fails, the steady clock below answers instead.
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) == 0) return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
#endif
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Pin(std::function<double()> source) { gPinned = std::move(source); }

void UseSystemClock() { gPinned = nullptr; }

}  // namespace engine::work_clock

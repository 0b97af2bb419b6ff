#include "engine/work_clock.h"

#include <chrono>
#include <utility>

namespace engine::work_clock {
namespace {
std::function<double()> gPinned;
}  // namespace

double Seconds() {
    if (gPinned) return gPinned();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Pin(std::function<double()> source) { gPinned = std::move(source); }

void UseSystemClock() { gPinned = nullptr; }

}  // namespace engine::work_clock

/*
 * Reads the monotonic clock only when the environment variable is exactly "1"; when unset or
 * holding another value, nothing is printed and the answer is false.
 */
#include "engine/startup_measure.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace engine {

bool MeasuredFirstPresent() {
    const char* measure = std::getenv("TILETRIO_QUIT_AFTER_FIRST_PRESENT");
    if (!measure || std::string_view(measure) != "1") return false;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "first present %.6f\n", double(now.tv_sec) + double(now.tv_nsec) * 1e-9);
    return true;
}

}  // namespace engine

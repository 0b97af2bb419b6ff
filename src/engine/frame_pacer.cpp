#include "engine/frame_pacer.h"

#include <algorithm>

namespace engine {

int FramePacer::Take(double elapsedSeconds) {
    pending_ += std::max(0.0, elapsedSeconds);
    pending_ = std::min(pending_, kMaxCatchUp);
    int steps = 0;
    // A little slack so that frames exactly one step apart never fall one short by rounding.
    while (pending_ + 1e-9 >= step_) {
        pending_ = std::max(0.0, pending_ - step_);
        ++steps;
    }
    return steps;
}

}  // namespace engine

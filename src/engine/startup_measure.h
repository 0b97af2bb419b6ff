#pragma once
// The start-up measurement (tools/perf/first_frame.py): with TILETRIO_QUIT_AFTER_FIRST_PRESENT=1
// in the environment the game prints the moment of its first present and ends there.

namespace engine {

/// Called once the first frame is presented: prints "first present SECONDS" (the monotonic
/// clock) to standard error and answers true when the measurement asks the run to end.
bool MeasuredFirstPresent();

}  // namespace engine

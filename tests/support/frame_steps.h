#pragma once
// Stepping the app's own frame loop at 1/60 s, shared by the test fixtures.
#include <cmath>
#include <functional>

#include "engine/app.h"

namespace test_support {

inline constexpr float kFrameSeconds = 1.0f / 60.0f;

/// Runs n frames of 1/60 s of game and real time.
inline void StepFrames(int n) {
    for (int i = 0; i < n; ++i) engine::App::Get().Step(kFrameSeconds);
}
/// Runs the frames nearest to s seconds.
inline void StepNearestSeconds(double s) { StepFrames(int(std::lround(s * 60.0))); }
/// Steps until pred holds (checked after each frame); the frames taken, or -1 after maxFrames.
inline int StepFramesUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 1; i <= maxFrames; ++i) {
        StepFrames(1);
        if (pred()) return i;
    }
    return -1;
}

}  // namespace test_support

#pragma once
// The one frame clock. The app loop advances it; everything else reads the time it is handed
// or asks here. Game time is scaled by the global time scale; real time is not.
#include <cstdint>

namespace engine::app_time {

/// Seconds of game time (scaled) the current frame advanced.
float DeltaTime();
/// Seconds of real time the current frame advanced.
float UnscaledDeltaTime();
/// Seconds of game time since the app started.
double Time();
/// Seconds of real time since the app started.
double RealTime();
/// Frames completed since start.
uint64_t FrameCount();
/// Global time scale (1 = normal, 0 = paused game time).
float TimeScale();
void SetTimeScale(float scale);
/// Target frames per second of the windowed loop.
int TargetFrameRate();
void SetTargetFrameRate(int fps);

/// Advances the clock by one frame of real seconds; used by the app loop and by tests.
void Advance(float realSeconds);
/// Resets to time 0, frame 0, scale 1 (tests).
void Reset();

}  // namespace engine::app_time

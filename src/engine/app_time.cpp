/*
 * Holds the frame clock in file-level variables: Advance moves them on and the getters read them
 * back, so the readings stay the same between two calls of Advance.
 */
#include "engine/app_time.h"

namespace engine::app_time {
namespace {
float gDt = 0, gRealDt = 0, gScale = 1;
double gTime = 0, gRealTime = 0;
uint64_t gFrame = 0;
int gTargetFps = 60;
}  // namespace

float DeltaTime() { return gDt; }
float UnscaledDeltaTime() { return gRealDt; }
double Time() { return gTime; }
double RealTime() { return gRealTime; }
uint64_t FrameCount() { return gFrame; }
float TimeScale() { return gScale; }
void SetTimeScale(float scale) { gScale = scale < 0 ? 0 : scale; }
int TargetFrameRate() { return gTargetFps; }
void SetTargetFrameRate(int fps) { gTargetFps = fps > 0 ? fps : 60; }

void Advance(float realSeconds) {
    gRealDt = realSeconds;
    // The scale counts from the next Advance on: 0.02 s at scale 0.5 adds 0.01 to game time.
    gDt = realSeconds * gScale;
    gTime += double(gDt);
    gRealTime += double(realSeconds);
    ++gFrame;
}

void Reset() {
    gDt = gRealDt = 0;
    gScale = 1;
    gTime = gRealTime = 0;
    gFrame = 0;
}

}  // namespace engine::app_time

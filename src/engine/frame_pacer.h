#pragma once
// How many fixed steps a pass of the windowed loop runs for the real time that went by. Frames
// that come slower than the step (a busy browser tab at 8 fps, a stalled desktop) are caught up
// step by step, so game time follows real time; the time carried over is capped at kMaxCatchUp,
// so a tab that was hidden for minutes (no frames at all) comes back with at most that much game
// time, not a burst of it.
namespace engine {

class FramePacer {
public:
    /// Real time owed at most, seconds: down to 4 frames a second, game time is real time.
    static constexpr double kMaxCatchUp = 0.25;

    explicit FramePacer(double stepSeconds) : step_(stepSeconds) {}
    void SetStep(double stepSeconds) { step_ = stepSeconds; }
    double Step() const { return step_; }
    /// Adds elapsed real seconds and returns the number of steps due now.
    int Take(double elapsedSeconds);
    /// Real seconds until the next step is due.
    double UntilNextStep() const { return step_ - pending_; }
    void Reset() { pending_ = 0; }

private:
    double step_;
    double pending_ = 0;
};

}  // namespace engine

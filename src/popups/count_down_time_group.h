#pragma once
// CountDownTimeGroup: a countdown display, as text "HH:MM:SS" (refreshed at most every 0.1 s)
// and/or an image filled by the time left. When it reaches zero it shows 00:00:00, stops and
// calls its callback with COUNTDOWN_TIME_TYPE::END.
//
// The time left is read from the device clock at every frame, never summed from frame times:
// a phone keeps no frames going while the game is in the background, and that time counts.
// A countdown to a stored moment (the next free spin, the next daily gift) reads its seconds
// from a source at every frame, so it follows the stamp and the clock wherever they go; a
// plain countdown of some seconds ends at a device-clock moment fixed when it is set and never
// shows more than it was set to (a clock moved back does not lengthen it). A jump of the time
// left (back from the background, the clock changed) shows at once.
#include <cstdint>
#include <functional>
#include <string>

#include "data/config_types.h"
#include "engine/handle.h"
#include "engine/node.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"

class CountDownTimeGroup : public engine::ComponentBase<CountDownTimeGroup> {
public:
    bool UseText = true;
    bool isRound = false;
    bool isUse_S = false;
    engine::WeakRef<engine::TextLabel> timeTxt;
    bool UseImage = false;
    engine::WeakRef<engine::Image> timeImg;
    // Seconds, kept in double: a day's countdown in float would lose the tenths it shows.
    double initTime = 0;
    double countTime = 0;
    double lastCountDownTime = 0;
    bool isStartCountTime = false;
    std::function<void(COUNTDOWN_TIME_TYPE)> CountDownTimeGroup_Callback = [](COUNTDOWN_TIME_TYPE) {};

    /// Counts down seconds from now on the device clock, and shows them.
    void InitCountDownTimeGroup(double seconds);
    /// Counts down what secondsLeft answers at every frame (seconds, 0 or less at the end);
    /// wholeWait is the full wait, for the image's fill. Shows it at once.
    void InitCountDownSource(std::function<double()> secondsLeft, double wholeWait);
    void StartCountDownTime();
    void StopCountDownTime();
    void InitCallBack(std::function<void(COUNTDOWN_TIME_TYPE)> callback);
    void ShowTime();
    void Update(float dt) override;
    void OnCloned(const engine::CloneMap& map) override;

    /// The text for seconds left: "HH:MM:SS" up to 99:59:59, then days and hours ("4d 04h"), and
    /// from 1000 days on days alone ("27029d"): never wider than eight characters below 10^8 days.
    static std::string FormatCountDown(double seconds);

private:
    /// The seconds left now, by the device clock.
    double SecondsLeft() const;

    std::function<double()> source_;
    int64_t endMillis_ = 0;   // device-clock end of a plain countdown (ms since 1970, UTC)
    double sinceText_ = 0;    // seconds of frames since the text was last refreshed
};

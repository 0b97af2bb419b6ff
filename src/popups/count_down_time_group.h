#pragma once
// CountDownTimeGroup: a countdown display, as text "HH:MM:SS" (refreshed at most every 0.1 s)
// and/or an image filled by the time left. When it reaches zero it shows 00:00:00, stops and
// calls its callback with COUNTDOWN_TIME_TYPE::END.
#include <functional>
#include <string>

#include "data/config_types.h"
#include "engine/handle.h"
#include "engine/particle_burst.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "engine/node.h"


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

    /// Sets the seconds to count down from and shows them.
    void InitCountDownTimeGroup(double seconds);
    void StartCountDownTime();
    void StopCountDownTime();
    void InitCallBack(std::function<void(COUNTDOWN_TIME_TYPE)> callback);
    void ShowTime();
    void Update(float dt) override;
    void OnCloned(const engine::CloneMap& map) override;

    /// The text for seconds left: whole hours (not limited to two digits), minutes, seconds.
    static std::string FormatCountDown(double seconds);
};

#pragma once
// DailyWinPopup: the daily puzzle solved. It shows the day, the time of play, the streak, what the
// win paid (the day's coins, the streak's booster; nothing for a catch-up or a replay) and, when
// the cloud knows them, how the other players did that day. "Back to the calendar" returns to the
// menu with the daily popup open. The records are written before it opens (daily::RecordWin).
#include <optional>
#include <string>

#include "data/daily_records.h"
#include "engine/handle.h"
#include "engine/tween.h"
#include "ui/layout.h"
#include "ui/layout_nodes.h"
#include "ui/popup.h"

class FKUIButton;
class FKUIView;
namespace engine {
class TextLabel;
}

class DailyWinPopup : public PopupBase<DailyWinPopup> {
public:
    engine::WeakRef<FKUIView> popup;
    engine::WeakRef<FKUIButton> btnCalendar;
    engine::WeakRef<engine::TextLabel> txtDate, txtTime, txtStreak, txtReward, txtFigures;
    engine::WeakRef<engine::Node> rewardGroup;

    std::string_view PopupName() const override { return "DailyWinPopup"; }
    void Bind(const Layout& layout) override;
    static std::span<const NodeBind<DailyWinPopup>> LayoutBinds();
    bool WantsUpdate() const override { return false; }
    void OnDestroy() override { timeline_.Kill(); }

    void ShowDailyWinPopup(const engine::CivilDate& date, int seconds, const daily::WinOutcome& outcome);
    void TouchCalendar();

    /// The coins the win paid: "+100", or "" when it paid none.
    static std::string RewardText(const daily::WinOutcome& outcome);
    /// The streak and the streak's booster when one was paid: "7 days in a row · +1 Hint".
    static std::string StreakLine(const daily::WinOutcome& outcome);

private:
    engine::SequenceHandle timeline_;
};

/// Builds the daily win popup, closed, into the game screen's popup host.
DailyWinPopup* AddDailyWinPopup(PopupHost& host);

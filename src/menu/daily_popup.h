#pragma once
// DailyPopup: the daily puzzle's calendar. The month as a grid of days (Day1 ... Day31, a week a
// row from Monday): solved days green with a check, today ringed, days to come and days too long
// ago to catch up greyed. Above it the month with the way to the previous month and back; below it
// the streak, today's best time, the day's figures from the cloud when they are known, and
// btnPlay for today's board. A day of the last 30 not yet solved can be chosen and played
// ("Catch up"), without the day's reward.
#include <array>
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

class DailyPopup : public PopupBase<DailyPopup> {
public:
    static constexpr float kCellPitch = 114.0f;  // reference pixels from one day's cell to the next
    static constexpr float kFirstRowY = 440.0f;  // the first week's row in the panel

    engine::WeakRef<FKUIView> popup;
    engine::WeakRef<FKUIButton> btnClose, btnPlay, btnPrevMonth, btnNextMonth;
    engine::WeakRef<engine::TextLabel> txtMonth, txtStreak, txtBest, txtFigures, txtPlay;
    engine::WeakRef<engine::Node> grid, dayTemplate;

    std::string_view PopupName() const override { return "DailyPopup"; }
    void Bind(const Layout& layout) override;
    static std::span<const NodeBind<DailyPopup>> LayoutBinds();
    bool WantsUpdate() const override { return false; }
    void OnDestroy() override { timeline_.Kill(); }

    /// Opens on the current month with today chosen.
    void OpenDailyPopup();
    void TouchPrevMonth();
    void TouchNextMonth();
    /// A day's cell of the month shown: a playable day becomes the one btnPlay plays.
    void TouchDay(int day);
    void TouchPlay();
    void TouchClose();

    /// What the popup shows now (the automation state and the tests read it).
    engine::CivilDate Today() const { return today_; }
    engine::CivilDate ShownMonth() const { return month_; }
    engine::CivilDate Chosen() const { return chosen_; }

    /// "January 2027".
    static std::string MonthTitle(const engine::CivilDate& month);
    /// Today's line under the streak: "Today's best: 1:23" or "Today's board is waiting".
    static std::string BestText(const daily::Records& records, const engine::CivilDate& today);
    /// btnPlay's label for the chosen day: "Play today", "Play again", "Catch up 12 Jan".
    static std::string PlayText(const daily::Records& records, const engine::CivilDate& chosen,
                                const engine::CivilDate& today);

private:
    enum class CellLook { Playable, Solved, Closed };
    void MakeCells();
    void ShowMonth();
    void ShowChosen();
    CellLook LookOf(const daily::Records& records, const engine::CivilDate& day) const;

    std::array<engine::WeakRef<engine::Node>, 31> cells_;
    engine::CivilDate today_, month_, chosen_;
    engine::SequenceHandle timeline_;
};

/// Builds the daily popup, closed, into the menu's popup host.
DailyPopup* AddDailyPopup(PopupHost& host);

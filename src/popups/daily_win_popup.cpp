/*
 * Fills the daily win popup from a recorded outcome and plays its opening. ShowDailyWinPopup
 * writes the texts, hides the parts and locks the popup, then a sequence shows the panel at 0.05
 * s, the reward at 0.4 s if there is one, and the calendar button at 0.6 s together with the
 * unlock. TouchCalendar closes the panel and goes on to the menu.
 */
#include "popups/daily_win_popup.h"

#include <fmt/format.h>

#include "audio/sound_manager.h"
#include "engine/text_label.h"
#include "engine/tween_manager.h"
#include "popups/daily_figures_line.h"
#include "popups/popup_parts.h"
#include "popups/scene_exit.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "ui/popup_host.h"

namespace {

std::string BoosterName(ITEMHELP_TYPE t) {
    switch (t) {
        case ITEMHELP_TYPE::UNDO: return "Undo";
        case ITEMHELP_TYPE::SUGGEST: return "Hint";
        case ITEMHELP_TYPE::SHUFFLE: return "Shuffle";
    }
    // A value without a case above still gives a readable line, "+1 booster".
    return "booster";
}

void SetText(const engine::WeakRef<engine::TextLabel>& t, const std::string& text) {
    if (engine::TextLabel* label = t.Get()) label->SetText(text);
}

}  // namespace

DailyWinPopup* AddDailyWinPopup(PopupHost& host) { return host.Add<DailyWinPopup>("Layout/daily_win_popup"); }

std::span<const NodeBind<DailyWinPopup>> DailyWinPopup::LayoutBinds() {
    using P = DailyWinPopup;
    // Static, so the span returned below stays valid after the call.
    static constexpr NodeBind<P> kNodes[] = {
        Blocker<P>("lockGroup"),          Into<&P::popup>("popup"),
        Into<&P::btnCalendar>("btnCalendar"), Into<&P::txtDate>("txtDate"),
        Into<&P::txtTime>("txtTime"),     Into<&P::txtStreak>("txtStreak"),
        Into<&P::rewardGroup>("rewardGroup"), Into<&P::txtReward>("rewardGroup/txtReward"),
        Into<&P::txtFigures>("txtFigures")};
    return kNodes;
}

void DailyWinPopup::Bind(const Layout&) {
    popup_parts::OnClick(btnCalendar, AsTarget(), [this] { TouchCalendar(); });
}

std::string DailyWinPopup::RewardText(const daily::WinOutcome& outcome) {
    // The empty string also tells ShowDailyWinPopup to leave the reward group hidden.
    return outcome.coins > 0 ? fmt::format("+{}", outcome.coins) : "";
}

std::string DailyWinPopup::StreakLine(const daily::WinOutcome& outcome) {
    std::string text = outcome.streak > 0 ? daily::StreakText(outcome.streak) : "A catch-up day";
    if (outcome.booster) text += fmt::format(" \u00b7 +1 {}", BoosterName(*outcome.booster));
    return text;
}

void DailyWinPopup::ShowDailyWinPopup(const engine::CivilDate& date, int seconds, const daily::WinOutcome& outcome) {
    BeginOpen();
    SetText(txtDate, fmt::format("{} {}", date.day, daily::MonthName(date.month)));
    std::string time = fmt::format("Time {}", daily::PlayTimeText(seconds));
    // Only a repeat solve without a new best names the best time beside its own.
    if (!outcome.firstSolve && !outcome.newBest) time += fmt::format(" (best {})", daily::PlayTimeText(outcome.best.seconds));
    SetText(txtTime, time);
    SetText(txtStreak, StreakLine(outcome));
    const std::string reward = RewardText(outcome);
    SetText(txtReward, reward);
    if (engine::TextLabel* t = txtFigures.Get()) DailyFiguresLine::On(t->GetNode())->Watch(date);
    // An earlier opening may have left these parts shown; the reward group must start hidden
    // because a win without coins never schedules its showing.
    popup_parts::HideNow(popup);
    popup_parts::HideNow(btnCalendar);
    popup_parts::HideNow(rewardGroup.Get());
    SetLocked(true);
    if (SoundManager::instance) SoundManager::instance->PlaySound_Win();
    // Steps left from an earlier opening would otherwise show parts or unlock the popup too early
    // in this one.
    timeline_.Kill();
    timeline_ = engine::Tweens().CreateSequence(AsTarget());
    timeline_.InsertCallback(0.05f, [this] { popup_parts::Show(popup); });
    if (!reward.empty()) timeline_.InsertCallback(0.4f, [this] { popup_parts::Show(rewardGroup.Get()); });
    timeline_.InsertCallback(0.6f, [this] {
        popup_parts::Show(btnCalendar);
        SetLocked(false);
    });
}

void DailyWinPopup::TouchCalendar() {
    // The scene change waits in the close callback, which captures nothing and so does not depend
    // on the popup still existing.
    ClosePanel(popup.Get(), [] {
        if (scene_exit::CanLoad("Menu")) scene_exit::Load("Menu", daily::ShowCalendar{});
    });
}

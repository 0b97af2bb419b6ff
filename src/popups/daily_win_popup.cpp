#include "popups/daily_win_popup.h"

#include <fmt/format.h>

#include "audio/sound_manager.h"
#include "data/daily_cloud.h"
#include "engine/text_label.h"
#include "engine/tween_manager.h"
#include "popups/popup_parts.h"
#include "popups/scene_exit.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "ui/popup_host.h"

namespace {

constexpr const char* kMonths[12] = {"January", "February", "March", "April", "May", "June",
                                     "July", "August", "September", "October", "November", "December"};

std::string BoosterName(ITEMHELP_TYPE t) {
    switch (t) {
        case ITEMHELP_TYPE::UNDO: return "Undo";
        case ITEMHELP_TYPE::SUGGEST: return "Hint";
        case ITEMHELP_TYPE::SHUFFLE: return "Shuffle";
    }
    return "booster";
}

void SetText(const engine::WeakRef<engine::TextLabel>& t, const std::string& text) {
    if (engine::TextLabel* label = t.Get()) label->SetText(text);
}

}  // namespace

DailyWinPopup* AddDailyWinPopup(PopupHost& host) { return host.Add<DailyWinPopup>("Layout/daily_win_popup"); }

BoundNodes DailyWinPopup::LayoutBinds() {
    static constexpr std::string_view kBinds[] = {"lockGroup", "popup", "btnCalendar", "txtDate", "txtTime",
                                                  "txtStreak", "rewardGroup", "rewardGroup/txtReward", "txtFigures"};
    return kBinds;
}

void DailyWinPopup::Bind(const Layout& layout) {
    lockGroup = layout.Find("lockGroup");
    popup = layout.Get<FKUIView>("popup");
    btnCalendar = layout.Get<FKUIButton>("btnCalendar");
    txtDate = layout.Get<engine::TextLabel>("txtDate");
    txtTime = layout.Get<engine::TextLabel>("txtTime");
    txtStreak = layout.Get<engine::TextLabel>("txtStreak");
    rewardGroup = layout.Find("rewardGroup");
    txtReward = layout.Get<engine::TextLabel>("rewardGroup/txtReward");
    txtFigures = layout.Get<engine::TextLabel>("txtFigures");
    popup_parts::OnClick(btnCalendar, AsTarget(), [this] { TouchCalendar(); });
}

std::string DailyWinPopup::FormatPlayTime(int seconds) {
    seconds = std::max(0, seconds);
    if (seconds >= 3600) return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

std::string DailyWinPopup::StreakText(int streak) {
    if (streak <= 0) return "No streak yet";
    return fmt::format("{} {} in a row", streak, streak == 1 ? "day" : "days");
}

std::string DailyWinPopup::RewardText(const daily::WinOutcome& outcome) {
    return outcome.coins > 0 ? fmt::format("+{}", outcome.coins) : "";
}

std::string DailyWinPopup::StreakLine(const daily::WinOutcome& outcome) {
    std::string text = StreakText(outcome.streak);
    if (outcome.booster) text += fmt::format(" \u00b7 +1 {}", BoosterName(*outcome.booster));
    return text;
}

void DailyWinPopup::ShowDailyWinPopup(const engine::CivilDate& date, int seconds, const daily::WinOutcome& outcome) {
    BeginOpen();
    date_ = date;
    figuresShown_.clear();
    daily_cloud::AskFigures(date);
    SetText(txtDate, fmt::format("{} {}", date.day, kMonths[(date.month - 1) % 12]));
    std::string time = fmt::format("Time {}", FormatPlayTime(seconds));
    if (!outcome.firstSolve && !outcome.newBest) time += fmt::format(" (best {})", FormatPlayTime(outcome.best.seconds));
    SetText(txtTime, time);
    SetText(txtStreak, StreakLine(outcome));
    const std::string reward = RewardText(outcome);
    SetText(txtReward, reward);
    SetFigures("");
    popup_parts::HideNow(popup);
    popup_parts::HideNow(btnCalendar);
    popup_parts::HideNow(rewardGroup.Get());
    SetLocked(true);
    if (SoundManager::instance) SoundManager::instance->PlaySound_Win();
    timeline_.Kill();
    timeline_ = engine::Tweens().CreateSequence(AsTarget());
    timeline_.InsertCallback(0.05f, [this] { popup_parts::Show(popup); });
    if (!reward.empty()) timeline_.InsertCallback(0.4f, [this] { popup_parts::Show(rewardGroup.Get()); });
    timeline_.InsertCallback(0.6f, [this] {
        popup_parts::Show(btnCalendar);
        SetLocked(false);
    });
}

void DailyWinPopup::Update(float) {
    if (!IsOnScreen()) return;
    const std::optional<daily_cloud::Figures> f = daily_cloud::FiguresOf(date_);
    const std::string text = f ? daily_cloud::FiguresText(*f) : "";
    if (text != figuresShown_) SetFigures(text);
}

void DailyWinPopup::SetFigures(const std::string& text) {
    figuresShown_ = text;
    SetText(txtFigures, text);
    if (engine::TextLabel* t = txtFigures.Get()) t->GetNode()->SetActive(!text.empty());
}

void DailyWinPopup::TouchCalendar() {
    ClosePanel(popup.Get(), [] {
        if (scene_exit::CanLoad("Menu")) scene_exit::Load("Menu", daily::ShowCalendar{});
    });
}

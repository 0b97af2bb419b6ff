/*
 * Draws one month of daily boards as a grid of day cells and starts the board the player picks.
 * Three dates drive it: today_, taken on opening; month_, held as the first day of the month on
 * view; and chosen_, the day the play button stands for. Opening and paging go through ShowMonth,
 * which lays out the cells and ends in ShowChosen, while picking a day needs ShowChosen alone.
 * Bind has to come first, since it makes the cells that both of them walk through.
 */
#include "menu/daily_popup.h"

#include <fmt/format.h>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/text_label.h"
#include "engine/tween_manager.h"
#include "engine/ui_image.h"
#include "ui/view_parts.h"
#include "popups/daily_figures_line.h"
#include "screen/play_scene.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "ui/notification_popup.h"
#include "ui/popup_host.h"

using engine::CivilDate;
using view_parts::Hide;
using view_parts::NodeOf;
using view_parts::OnClick;
using view_parts::ShowPart;

namespace {

constexpr std::string_view kTag = "DailyPopup";

// A month is held as its first day, so that two months can be compared as plain dates.
CivilDate FirstOfMonth(const CivilDate& d) { return {d.year, d.month, 1}; }
// January steps back into the year before: {2025, 1, 1} gives {2024, 12, 1}.
CivilDate PreviousMonth(const CivilDate& m) { return m.month == 1 ? CivilDate{m.year - 1, 12, 1} : CivilDate{m.year, m.month - 1, 1}; }

void SetText(const engine::WeakRef<engine::TextLabel>& t, const std::string& text) {
    if (engine::TextLabel* label = t.Get()) label->SetText(text);
}

}  // namespace

DailyPopup* AddDailyPopup(PopupHost& host) { return host.Add<DailyPopup>("Layout/daily_popup"); }

std::span<const NodeBind<DailyPopup>> DailyPopup::LayoutBinds() {
    using P = DailyPopup;
    static constexpr NodeBind<P> kNodes[] = {
        Blocker<P>("lockGroup"),
        Into<&P::popup>("popup"),
        Into<&P::btnClose>("btnClose"),
        Into<&P::btnPlay>("btnPlay"),
        Into<&P::txtPlay>("btnPlay/txtPlay"),
        Into<&P::btnPrevMonth>("btnPrevMonth"),
        Into<&P::btnNextMonth>("btnNextMonth"),
        Into<&P::txtMonth>("txtMonth"),
        Into<&P::txtStreak>("txtStreak"),
        Into<&P::txtBest>("txtBest"),
        Into<&P::txtFigures>("txtFigures"),
        Into<&P::grid>("grid"),
        Into<&P::dayTemplate>("dayTemplate"),
        // The day cell's parts, found in each cell made from the template.
        Checked<P>("dayTemplate/txtDay"),
        Checked<P>("dayTemplate/ring"),
        Checked<P>("dayTemplate/check")};
    return kNodes;
}

void DailyPopup::Bind(const Layout&) {
    const engine::TargetRef me = AsTarget();
    OnClick(btnClose, me, [this] { TouchClose(); });
    OnClick(btnPlay, me, [this] { TouchPlay(); });
    OnClick(btnPrevMonth, me, [this] { TouchPrevMonth(); });
    OnClick(btnNextMonth, me, [this] { TouchNextMonth(); });
    MakeCells();
}

// Makes 31 cells once, enough for the longest month; ShowMonth then moves, hides and repaints them
// instead of making new ones. The cell of day d stands at index d - 1.
void DailyPopup::MakeCells() {
    engine::Node* templ = dayTemplate.Get();
    engine::Node* parent = grid.Get();
    if (!templ || !parent) return;
    templ->SetActive(false);
    for (int d = 1; d <= 31; ++d) {
        engine::Node* cell = templ->Clone(parent);
        cell->SetName(fmt::format("Day{}", d));
        if (auto* t = cell->Find("txtDay") ? cell->Find("txtDay")->GetComponent<engine::TextLabel>() : nullptr)
            t->SetText(std::to_string(d));
        cells_[size_t(d - 1)] = cell;
        // The listener holds the day's number and not a date, because the same cell serves each
        // month; TouchDay joins it with month_.
        if (auto* b = cell->GetComponent<FKUIButton>())
            b->OnPointerClickCallBack_Completed.AddListener(AsTarget(), [this, d] { TouchDay(d); });
    }
}

std::string DailyPopup::MonthTitle(const CivilDate& month) {
    return fmt::format("{} {}", daily::MonthName(month.month), month.year);
}

std::string DailyPopup::BestText(const daily::Records& records, const CivilDate& today) {
    const auto it = records.days.find(today);
    if (it == records.days.end()) return "Today's board is waiting";
    return fmt::format("Today's best: {}", daily::PlayTimeText(it->second.seconds));
}

// The label tells apart today and an earlier day, each solved or not, so that the player sees
// which board the button will start.
std::string DailyPopup::PlayText(const daily::Records& records, const CivilDate& chosen, const CivilDate& today) {
    if (chosen == today) return daily::Solved(records, today) ? "Play again" : "Play today";
    if (daily::Solved(records, chosen)) return fmt::format("Play {} {} again", chosen.day, daily::ShortMonthName(chosen.month));
    return fmt::format("Catch up {} {}", chosen.day, daily::ShortMonthName(chosen.month));
}

DailyPopup::CellLook DailyPopup::LookOf(const daily::Records& records, const CivilDate& day) const {
    // Tested first, so a solved day keeps its solved look even where CanPlay would refuse it.
    if (daily::Solved(records, day)) return CellLook::Solved;
    return daily::CanPlay(day, today_) ? CellLook::Playable : CellLook::Closed;
}

void DailyPopup::OpenDailyPopup() {
    BeginOpen();
    // Taken once, so that the limits, the rings and the looks of the cells agree with each other
    // while the popup is open. The three dates must be set before ShowMonth reads them.
    today_ = daily::Today();
    month_ = FirstOfMonth(today_);
    chosen_ = today_;
    if (engine::TextLabel* t = txtFigures.Get()) DailyFiguresLine::On(t->GetNode())->Watch(today_);
    ShowMonth();
    SetLocked(false);
    Hide(NodeOf(popup));
    Hide(NodeOf(btnClose));
    Hide(NodeOf(btnPlay));
    // Stops the callbacks of an earlier opening, which would otherwise show the buttons ahead of
    // time.
    timeline_.Kill();
    timeline_ = engine::Tweens().CreateSequence(AsTarget());
    timeline_.InsertCallback(0.01f, [this] { ShowPart(NodeOf(popup)); });
    timeline_.InsertCallback(0.3f, [this] { ShowPart(NodeOf(btnPlay)); });
    timeline_.InsertCallback(0.4f, [this] { ShowPart(NodeOf(btnClose)); });
}

void DailyPopup::ShowMonth() {
    const daily::Records records = daily::Load();
    SetText(txtMonth, MonthTitle(month_));
    // Monday first: the column of the month's first day.
    const int firstColumn = (engine::DayOfWeek(month_) + 6) % 7;
    const int days = engine::DaysInMonth(month_.year, month_.month);
    for (int d = 1; d <= 31; ++d) {
        engine::Node* cell = cells_[size_t(d - 1)].Get();
        if (!cell) continue;
        // Days past the month's end are hidden and not removed, because a longer month needs their
        // cells again.
        if (d > days) {
            cell->SetActive(false);
            continue;
        }
        const CivilDate day{month_.year, month_.month, d};
        // Slots count from the grid's top left, seven to a row. In a month that starts on a
        // Wednesday firstColumn is 2, so day 15 has slot 16: column 2, row 2. A 31-day month
        // starting on a Sunday reaches slot 36, the sixth row.
        const int slot = firstColumn + d - 1;
        // Column 3 lies at x = 0, so the seven columns spread evenly to both sides; rows go down
        // from kFirstRowY.
        cell->SetLocalPosition({-3 * kCellPitch + float(slot % 7) * kCellPitch, kFirstRowY - float(slot / 7) * kCellPitch, 0});
        cell->SetActive(true);
        // The press animation returns the cell to where it stands in this month.
        if (auto* b = cell->GetComponent<FKUIButton>()) b->RecordStartValues();
        const CellLook look = LookOf(records, day);
        if (auto* img = cell->GetComponent<engine::Image>())
            img->SetTexture(look == CellLook::Solved   ? "UI/Popup/day_cell_solved"
                            : look == CellLook::Closed ? "UI/Popup/day_cell_future"
                                                       : "UI/Popup/day_cell");
        if (engine::Node* check = cell->Find("check")) check->SetActive(look == CellLook::Solved);
        if (engine::Node* txt = cell->Find("txtDay"))
            if (auto* t = txt->GetComponent<engine::TextLabel>())
                t->color = look == CellLook::Closed ? engine::Color{0.62f, 0.6f, 0.7f, 1} : engine::Color{0.27f, 0.2f, 0.45f, 1};
    }
    // Paging covers this month and the one before. The buttons disappear at these limits, and
    // TouchPrevMonth and TouchNextMonth test the same limits again.
    const CivilDate earliest = PreviousMonth(FirstOfMonth(today_));
    if (engine::Node* prev = NodeOf(btnPrevMonth)) prev->SetActive(month_ > earliest);
    if (engine::Node* next = NodeOf(btnNextMonth)) next->SetActive(month_ < FirstOfMonth(today_));
    const int streak = daily::StreakOn(records, today_);
    SetText(txtStreak, streak > 0 ? daily::StreakText(streak) : "Solve today's board to start a streak");
    SetText(txtBest, BestText(records, today_));
    // The rings depend on the month on view, so they are set anew after each change of month.
    ShowChosen();
}

// Sets the rings and the play button's text without moving a cell. For a shorter month the loop
// also forms dates such as 31 June; they match no real day, and their cells are hidden by
// ShowMonth.
void DailyPopup::ShowChosen() {
    const daily::Records records = daily::Load();
    for (int d = 1; d <= 31; ++d) {
        engine::Node* cell = cells_[size_t(d - 1)].Get();
        if (!cell) continue;
        const CivilDate day{month_.year, month_.month, d};
        engine::Node* ring = cell->Find("ring");
        if (!ring) continue;
        // Today wears the gold ring; a day chosen to catch up a blue one.
        ring->SetActive(day == today_ || day == chosen_);
        if (auto* img = ring->GetComponent<engine::Image>())
            img->color = day == today_ ? engine::Color::White() : engine::Color{0.35f, 0.6f, 1.0f, 1};
    }
    // chosen_ outlasts paging, so the button can name a day of the month that is not on view.
    SetText(txtPlay, PlayText(records, chosen_, today_));
}

void DailyPopup::TouchPrevMonth() {
    const CivilDate earliest = PreviousMonth(FirstOfMonth(today_));
    if (month_ <= earliest) return;
    month_ = PreviousMonth(month_);
    ShowMonth();
}

void DailyPopup::TouchNextMonth() {
    if (month_ >= FirstOfMonth(today_)) return;
    // December steps on into January of the next year, the reverse of PreviousMonth.
    month_ = month_.month == 12 ? CivilDate{month_.year + 1, 1, 1} : CivilDate{month_.year, month_.month + 1, 1};
    ShowMonth();
}

void DailyPopup::TouchDay(int day) {
    if (day < 1 || day > engine::DaysInMonth(month_.year, month_.month)) return;
    const CivilDate d{month_.year, month_.month, day};
    // A refused day leaves chosen_ as it was. The date alone picks the message: a day after today_
    // has yet to open, and one that is not later is taken as too old to catch up.
    if (!daily::CanPlay(d, today_)) {
        if (d > today_) NotificationPopup::AddNotification(fmt::format("This board opens on {} {}", d.day, daily::ShortMonthName(d.month)));
        else NotificationPopup::AddNotification(fmt::format("Only the last {} days can be caught up", daily::kCatchUpDays));
        return;
    }
    chosen_ = d;
    // The month has not changed, so the cells need no new layout.
    ShowChosen();
}

void DailyPopup::TouchPlay() {
    const CivilDate day = chosen_;
    // Asks for the date afresh instead of using today_, because the popup can stay open past
    // midnight and a board at the edge of the catch-up days may have closed meanwhile.
    if (!daily::CanPlay(day, daily::Today())) {
        engine::log::Info(kTag, "{} can no longer be played", engine::FormatCivilDate(day));
        ShowMonth();
        return;
    }
    engine::log::Info(kTag, "play the daily board of {}", engine::FormatCivilDate(day));
    // The scene is loaded from the closing callback, which holds its own copy of the date and
    // needs nothing from the popup.
    ClosePanel(popup.Get(), [day] {
        engine::App::Get().Scenes().LoadScene(play_scene::kName, play_scene::Arguments{0, day});
    });
}

void DailyPopup::TouchClose() { ClosePanel(popup.Get(), nullptr); }


/*
 * Keeps a text label in step with one day's figures by polling: Watch asks the cloud once, and
 * Update then looks for the answer at each call.
 */
#include "popups/daily_figures_line.h"

#include "data/daily_cloud.h"
#include "engine/text_label.h"

DailyFiguresLine* DailyFiguresLine::On(engine::Node* node) {
    if (auto* line = node->GetComponent<DailyFiguresLine>()) return line;
    return node->AddComponent<DailyFiguresLine>();
}

void DailyFiguresLine::Watch(const engine::CivilDate& day) {
    day_ = day;
    watching_ = true;
    // Clears the earlier day's figures, so they do not stand beside a new date during the wait.
    Show("");
    daily_cloud::AskFigures(day);
}

void DailyFiguresLine::Update(float) {
    if (!watching_) return;
    const std::optional<daily_cloud::Figures> f = daily_cloud::FiguresOf(day_);
    const std::string text = f ? daily_cloud::FiguresText(*f) : "";
    // The label is written only when the text changes.
    if (text != shown_) Show(text);
}

void DailyFiguresLine::Show(const std::string& text) {
    shown_ = text;
    if (auto* label = GetNode()->GetComponent<engine::TextLabel>()) label->SetText(text);
    // The line's own node stays active so it keeps watching; an empty text draws nothing.
}

#include "screen/top_bar.h"

#include <fmt/format.h>

#include "data/config.h"
#include "data/daily_records.h"
#include "engine/text_label.h"
#include "screen/game_play_manager.h"
#include "screen/in_game_tutorials.h"
#include "ui/fk_ui_button.h"

void TopBar::Start() {
    const engine::TargetRef me = AsTarget();
    if (FKUIButton* b = btnPause.Get()) b->OnPointerClickCallBack_Completed.AddListener(me, [this] { TouchPause(); });
    if (FKUIButton* b = btnWatchVideo.Get())
        b->OnPointerClickCallBack_Completed.AddListener(me, [this] { TouchWatchVideo(); });
}

void TopBar::SetLevelText(int level) {
    if (engine::TextLabel* t = txtLevel.Get()) t->SetText(fmt::format("Level: {}", level));
}

std::string TopBar::DailyTitle(const engine::CivilDate& date) {
    return fmt::format("Daily \u00b7 {} {}", date.day, daily::ShortMonthName(date.month));
}

void TopBar::SetDailyText(const engine::CivilDate& date) {
    engine::TextLabel* t = txtLevel.Get();
    if (!t) return;
    // The date is longer than a level's number: it takes a smaller size where it needs one.
    const int size = t->FontSize();
    t->SetText(DailyTitle(date));
    t->FitFontSize(size);
}

void TopBar::SetInteractable(bool on) {
    for (const auto* b : {&btnPause, &btnWatchVideo})
        if (FKUIButton* button = b->Get()) button->SetInteractable(on);
}

void TopBar::TouchPause() {
    if (Config::gameState != GAME_STATE::PLAYING) return;
    if (GamePlayManager* screen = GetNode()->GetComponent<GamePlayManager>()) {
        screen->OpenPausePopup();
        screen->Tutorials().HideTut_HandGuide();
    }
}

void TopBar::TouchWatchVideo() {
    if (Config::gameState != GAME_STATE::PLAYING) return;
    if (GamePlayManager* screen = GetNode()->GetComponent<GamePlayManager>()) {
        screen->OpenSpinPopup();
        screen->Tutorials().HideTut_HandGuide();
    }
}

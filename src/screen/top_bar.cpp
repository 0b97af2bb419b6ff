/*
 * Connects the strip's two buttons to the game state and the popups. A completed click reaches a
 * Touch method, which goes on only while the shared PlayState is playing, tries to open its popup
 * and then emits tapped. The signal therefore fires even when the screen has no such popup. The
 * pause path writes PAUSE into that shared state, while the spin path leaves it alone.
 */
#include "screen/top_bar.h"

#include <fmt/format.h>

#include "data/config.h"
#include "data/daily_records.h"
#include "engine/text_label.h"
#include "engine/log.h"
#include "popups/pause_popup2.h"
#include "popups/spin_popup.h"
#include "screen/screen_popup.h"
#include "ui/fk_ui_button.h"

namespace {
constexpr const char* kTag = "GamePlayManager";
}  // namespace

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
    // Without a bound play state the tap is dropped, just as it is outside play.
    if (!play || !play->IsPlaying()) return;
    OpenPausePopup();
    tapped.Emit();
}

void TopBar::TouchWatchVideo() {
    if (!play || !play->IsPlaying()) return;
    OpenSpinPopup();
    tapped.Emit();
}

void TopBar::OpenPausePopup() {
    PausePopup2* pause = ScreenPopup<PausePopup2>();
    if (!pause) {
        engine::log::Info(kTag, "pause popup not built; play goes on");
        return;
    }
    // The state changes only after the popup was found; set earlier, a missing popup would leave
    // the game paused with nothing on screen to resume it.
    if (play) play->gameState = GAME_STATE::PAUSE;
    pause->OpenPausePopup(play ? play->level : 1);
}

void TopBar::OpenSpinPopup() {
    if (auto* spin = ScreenPopup<SpinPopup>()) {
        spin->OpenSpinPopup();
        return;
    }
    engine::log::Info(kTag, "no spin popup on this screen; play goes on");
}

/*
 * Pauses a level behind a panel with sound, music, rate, restart, home and close buttons. Opening
 * raises the blocker and shows the panel by a routine; the end of the panel's show animation drops
 * the blocker. Closing hides the panel, and the end of that animation takes the popup off the
 * screen. Restart and home load at the tap without waiting for a hide. The field stateClosePopup
 * records which way out was chosen, and both animation callbacks read it.
 */
#include "popups/pause_popup2.h"

#include "ads/api.h"
#include "audio/music_manager.h"
#include "audio/sound_manager.h"
#include "data/config.h"
#include "engine/app_time.h"
#include "engine/ui_image.h"
#include "popups/popup_parts.h"
#include "popups/scene_exit.h"
#include "popups/popup_owner.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "ui/layout.h"

std::span<const NodeBind<PausePopup2>> PausePopup2::LayoutBinds() {
    using P = PausePopup2;
    static constexpr NodeBind<P> kNodes[] = {
        Blocker<P>("lockGroup"),          Into<&P::popup>("popup"),         Into<&P::btnMusic>("btnMusic"),
        Into<&P::btnSound>("btnSound"),   Into<&P::btnRate>("btnRate"),     Into<&P::iconSound>("iconSound"),
        Into<&P::iconMusic>("iconMusic"), Into<&P::btnHome>("btnHome"),     Into<&P::btnRestart>("btnRestart"),
        Into<&P::btnClose>("btnClose")};
    return kNodes;
}

void PausePopup2::Bind(const Layout&) {
    const engine::TargetRef me = AsTarget();
    if (FKUIView* v = popup.Get()) {
        // The view's own completion events, not fixed delays, unlock the panel and finish the
        // close, so both follow the real length of the animations.
        v->ShowBehavior.onCallback_Completed.AddListener(me, [this] { ShowView_Finished(); });
        v->HideBehavior.onCallback_Completed.AddListener(me, [this] { HideView_Finished(); });
    }
    popup_parts::OnClick(btnHome, me, [this] { TouchHome(); });
    popup_parts::OnClick(btnRestart, me, [this] { TouchRestart(); });
    popup_parts::OnClick(btnClose, me, [this] { TouchClose(); });
    popup_parts::OnClick(btnSound, me, [this] { TouchSound(); });
    popup_parts::OnClick(btnMusic, me, [this] { TouchMusic(); });
    popup_parts::OnClick(btnRate, me, [this] { TouchRate(); });
    ShowIconSound();
    ShowIconMusic();
}

void PausePopup2::OpenPausePopup(int _level) {
    level = _level;
    // Clears a restart or home left from an earlier use; with it still set, the blocker would stay
    // up after the show and a close would leave the level.
    stateClosePopup = STATE_CLOSEPOPUP::CONTINNUE;
    StopAllRoutines();
    BeginOpen();
    if (SoundManager::instance) SoundManager::instance->PlaySound_Popup();
    // Up until ShowView_Finished, so no button is taken while the panel is still coming in.
    SetLocked(true);
    // Read again at each opening, since the settings may have changed elsewhere since Bind.
    ShowIconSound();
    ShowIconMusic();
    StartRoutine(OpenPopup_IEnumerator());
}

engine::Routine PausePopup2::OpenPopup_IEnumerator() {
    // Hidden here, in the routine, so the panel animates in afresh even if the last opening left
    // it halfway.
    popup_parts::HideNow(popup);
    popup_parts::HideNow(btnClose);
    co_await engine::WaitSeconds{0.1f};
    popup_parts::Show(popup);
    co_await engine::WaitSeconds{0.2f};
    popup_parts::Show(btnClose);
}

// Drops the blocker of OpenPausePopup. The state alone cannot tell a close from an open panel, as
// TouchClose also sets CONTINNUE; hence the second test, whether the panel is already hiding.
void PausePopup2::ShowView_Finished() {
    // A close tapped before the panel had shown keeps its blocker up.
    if (stateClosePopup == STATE_CLOSEPOPUP::CONTINNUE && !(popup && popup->IsHiding())) SetLocked(false);
}

void PausePopup2::ShowIconSound() {
    if (engine::Image* img = iconSound.Get()) img->SetTexture(Config::isSound ? soundOn : soundOff);
}

void PausePopup2::ShowIconMusic() {
    if (engine::Image* img = iconMusic.Get()) img->SetTexture(Config::isMusic ? musicOn : musicOff);
}

void PausePopup2::TouchSound() {
    // The setting is flipped first, because the icon is drawn from Config and not from a state of
    // its own.
    Config::SetSound(!Config::isSound);
    ShowIconSound();
}

void PausePopup2::TouchMusic() {
    Config::SetMusic(!Config::isMusic);
    // The setting and the icon change even when there is no music manager; only the playback step
    // is skipped.
    if (MusicManager* music = MusicManager::instance) {
        if (Config::isMusic) music->PlayMusicBG();
        else music->StopMusicBG();
    }
    ShowIconMusic();
}

void PausePopup2::TouchRate() {
    if (PopupOwner* owner = OwnerOf(*this)) owner->OpenRatePopup();
}

void PausePopup2::TouchClose() {
    // The same value the popup opens with, so HideView_Finished takes its last path and
    // deactivates the popup.
    stateClosePopup = STATE_CLOSEPOPUP::CONTINNUE;
    SetLocked(true);
    if (FKUIView* v = popup.Get()) v->HideView();
}

void PausePopup2::TouchRestart() {
    // Set before the load, so a show animation that ends in the meantime does not drop the
    // blocker.
    stateClosePopup = STATE_CLOSEPOPUP::RESTART;
    SetLocked(true);
    API::ShowInterstitial();
    scene_exit::Replay(*this);
}

void PausePopup2::TouchHome() {
    // Comes before any change of state: when the menu cannot be loaded, the panel stays open and
    // its buttons keep working.
    if (!scene_exit::CanLoad("Menu")) return;
    stateClosePopup = STATE_CLOSEPOPUP::HOME;
    SetLocked(true);
    API::ShowInterstitial();
    scene_exit::Load("Menu");
}

void PausePopup2::HideView_Finished() {
    // Normal speed comes back on every path below, since the time scale belongs to the engine and
    // not to this popup.
    engine::app_time::SetTimeScale(1.0f);
    // Leaving the level: the popup stays up until its scene goes, so play never resumes under it.
    if (stateClosePopup == STATE_CLOSEPOPUP::HOME) return scene_exit::Load("Menu");
    // A hide that ends with restart or home chosen asks for that exit again instead of uncovering
    // the level.
    if (stateClosePopup == STATE_CLOSEPOPUP::RESTART) return scene_exit::Replay(*this);
    // Continue: the popup leaves the screen, and play resumes once no other popup is on it.
    Deactivate();
}

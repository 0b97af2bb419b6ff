/*
 * Runs the settings panel: opening it resets the close state, redraws both switch icons from the
 * stored settings and shows the panel and its close button by a short sequence. The sound and
 * music buttons flip their setting in place and leave the panel open. Close, rate and cloud
 * instead record in stateClosePopup what should follow, then hide the panel, and
 * PopupHideView_Finished reads that state once hiding is over.
 */
#include "menu/setting_popup.h"

#include "audio/music_manager.h"
#include "audio/sound_manager.h"
#include "data/config.h"
#include "engine/tween_manager.h"
#include "engine/ui_image.h"
#include "menu/menu_manager.h"
#include "ui/view_parts.h"
#include "ui/layout.h"

using view_parts::Hide;
using view_parts::NodeOf;
using view_parts::OnClick;
using view_parts::ShowPart;

std::span<const NodeBind<SettingPopup>> SettingPopup::LayoutBinds() {
    using P = SettingPopup;
    // Static because the returned span only points at this array; a plain local would be gone when
    // the caller reads it.
    static constexpr NodeBind<P> kNodes[] = {
        Blocker<P>("lockGroup"),            Into<&P::popup>("popup"),           Into<&P::btnClose>("btnClose"),
        Into<&P::btnRate>("btnRate"),       Into<&P::btnSound>("btnSound"),     Into<&P::btnMusic>("btnMusic"),
        Into<&P::icon_Sound>("icon_Sound"), Into<&P::icon_Music>("icon_Music"), Into<&P::btnCloud>("btnCloud")};
    return kNodes;
}

void SettingPopup::Bind(const Layout&) {
    const engine::TargetRef me = AsTarget();
    OnClick(btnClose, me, [this] { TouchClose(); });
    OnClick(btnSound, me, [this] { TouchSound(); });
    OnClick(btnMusic, me, [this] { TouchMusic(); });
    OnClick(btnRate, me, [this] { TouchRate(); });
    OnClick(btnCloud, me, [this] { TouchCloud(); });
}

void SettingPopup::OpenSettingPopup() {
    BeginOpen();
    InitViews();
}

void SettingPopup::InitViews() {
    if (SoundManager::instance) SoundManager::instance->PlaySound_Popup();
    stateClosePopup = STATE_CLOSEPOPUP::CLOSE;
    SetLocked(false);
    Hide(NodeOf(popup));
    Hide(NodeOf(btnClose));
    for (auto* b : {btnSound.Get(), btnMusic.Get(), btnRate.Get(), btnCloud.Get()})
        if (b) b->GetNode()->SetActive(true);
    ShowButtonSound();
    ShowButtonMusic();
    // Stops the sequence of an earlier opening, whose callbacks could otherwise show parts of this
    // one ahead of time.
    timeline_.Kill();
    timeline_ = engine::Tweens().CreateSequence(AsTarget());
    timeline_.InsertCallback(0.01f, [this] { ShowPart(NodeOf(popup)); });
    timeline_.InsertCallback(0.4f, [this] { ShowPart(NodeOf(btnClose)); });
}

void SettingPopup::ShowButtonSound() {
    if (engine::Image* img = icon_Sound.Get()) {
        img->SetTexture(Config::isSound ? sprite_SoundOn : sprite_SoundOff);
        img->SetNativeSize();
    }
}

void SettingPopup::ShowButtonMusic() {
    if (engine::Image* img = icon_Music.Get()) {
        img->SetTexture(Config::isMusic ? sprite_MusicOn : sprite_MusicOff);
        img->SetNativeSize();
    }
}

void SettingPopup::TouchSound() {
    Config::SetSound(!Config::isSound);
    ShowButtonSound();
}

void SettingPopup::TouchMusic() {
    // The setting flips first, since both the music player below and the icon go by the new value.
    Config::SetMusic(!Config::isMusic);
    if (MusicManager* music = MusicManager::instance) {
        if (Config::isMusic) music->PlayMusicBG();
        else music->StopMusicBG();
    }
    ShowButtonMusic();
}

void SettingPopup::TouchClose() {
    stateClosePopup = STATE_CLOSEPOPUP::CLOSE;
    ClosePanel(popup.Get(), [this] { PopupHideView_Finished(); });
}

void SettingPopup::TouchRate() {
    // Set before the panel starts to hide, because the callback chooses the next popup from this
    // value.
    stateClosePopup = STATE_CLOSEPOPUP::RATE;
    ClosePanel(popup.Get(), [this] { PopupHideView_Finished(); });
}

void SettingPopup::TouchCloud() {
    stateClosePopup = STATE_CLOSEPOPUP::CLOUD;
    ClosePanel(popup.Get(), [this] { PopupHideView_Finished(); });
}

void SettingPopup::PopupHideView_Finished() {
    // The root is already inactive; the rate popup opens on the menu's host.
    MenuManager* owner = menu.Get();
    // After a plain close the state is CLOSE, so neither line opens anything.
    if (stateClosePopup == STATE_CLOSEPOPUP::RATE && owner) owner->OpenRatePopup();
    if (stateClosePopup == STATE_CLOSEPOPUP::CLOUD && owner) owner->OpenCloudPopup();
}

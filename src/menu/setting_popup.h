#pragma once
// SettingPopup: the menu's settings. Sound effects and music switch on and off (stored at once;
// the music stops or starts at once), and the rate button leads to the rate popup once this
// panel has finished hiding; the cloud button leads to the cloud save popup the same way.
#include <string>

#include "engine/handle.h"
#include "engine/tween.h"
#include "ui/layout.h"
#include "ui/layout_nodes.h"
#include "ui/popup.h"

namespace engine {
class Image;
}
class FKUIButton;
class FKUIView;
class MenuManager;

class SettingPopup : public PopupBase<SettingPopup> {
public:
    /// What happens once the panel has hidden.
    enum class STATE_CLOSEPOPUP { CLOSE = 0, RATE = 1, CLOUD = 2 };

    engine::WeakRef<FKUIView> popup;
    engine::WeakRef<FKUIButton> btnClose, btnRate, btnSound, btnMusic, btnCloud;
    engine::WeakRef<engine::Image> icon_Sound, icon_Music;
    std::string sprite_SoundOn = "UI/Common/icon_sound_on";
    std::string sprite_SoundOff = "UI/Common/icon_sound_off";
    std::string sprite_MusicOn = "UI/Common/icon_music_on";
    std::string sprite_MusicOff = "UI/Common/icon_music_off";
    STATE_CLOSEPOPUP stateClosePopup = STATE_CLOSEPOPUP::CLOSE;
    /// The menu it belongs to, which opens the rate and cloud popups after it (handed over by
    /// the menu scene).
    engine::WeakRef<MenuManager> menu;

    std::string_view PopupName() const override { return "SettingPopup"; }
    void Bind(const Layout& layout) override;
    /// The nodes of the popup's layout, each named once with where it goes (ui/layout_nodes.h).
    static std::span<const NodeBind<SettingPopup>> LayoutBinds();
    bool WantsUpdate() const override { return false; }
    void OnDestroy() override { timeline_.Kill(); }

    void OpenSettingPopup();
    void TouchClose();
    void TouchSound();
    void TouchMusic();
    void TouchRate();
    void TouchCloud();
    void ShowButtonSound();
    void ShowButtonMusic();

private:
    void InitViews();
    void PopupHideView_Finished();
    engine::SequenceHandle timeline_;
};

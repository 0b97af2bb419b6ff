#pragma once
// PausePopup2: the pause of a level. Continue, restart or home; the sound and music switches
// (stored at once); the rate prompt.
//
//   opening:  0.1 s panel, +0.2 s close button; the blocker drops when the panel has shown
//   continue: the panel hides, then play goes on; restart and home load their scene at the tap
#include <string>
#include <string_view>

#include "engine/handle.h"
#include "engine/routine.h"
#include "ui/layout.h"
#include "ui/layout_nodes.h"
#include "ui/popup.h"

namespace engine {
class Image;
}
class FKUIButton;
class FKUIView;
class Layout;

class PausePopup2 : public PopupBase<PausePopup2> {
public:
    enum class STATE_CLOSEPOPUP { CONTINNUE = 0, RESTART = 1, HOME = 2, LEVELSELECT = 3 };

    engine::WeakRef<FKUIView> popup;
    engine::WeakRef<FKUIButton> btnMusic;
    engine::WeakRef<FKUIButton> btnSound;
    engine::WeakRef<FKUIButton> btnRate;
    engine::WeakRef<engine::Image> iconSound;
    std::string soundOn = "UI/Common/icon_sound_on", soundOff = "UI/Common/icon_sound_off";
    engine::WeakRef<engine::Image> iconMusic;
    std::string musicOn = "UI/Common/icon_music_on", musicOff = "UI/Common/icon_music_off";
    engine::WeakRef<FKUIButton> btnHome;
    engine::WeakRef<FKUIButton> btnRestart;
    engine::WeakRef<FKUIButton> btnClose;
    STATE_CLOSEPOPUP stateClosePopup = STATE_CLOSEPOPUP::CONTINNUE;
    int level = 1;

    std::string_view PopupName() const override { return "PausePopup2"; }
    void Bind(const Layout& layout) override;
    /// The nodes of the popup's layout, each named once with where it goes (ui/layout_nodes.h).
    static std::span<const NodeBind<PausePopup2>> LayoutBinds();

    /// Opens the popup over the level being played (the game screen has set PAUSE).
    void OpenPausePopup(int level);

    void TouchSound();
    void TouchMusic();
    void TouchRate();
    void TouchClose();
    void TouchRestart();
    void TouchHome();
    void ShowIconSound();
    void ShowIconMusic();

    bool WantsUpdate() const override { return false; }

private:
    engine::Routine OpenPopup_IEnumerator();
    void ShowView_Finished();
    void HideView_Finished();
};

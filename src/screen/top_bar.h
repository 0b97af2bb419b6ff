#pragma once
#include <string>

#include "engine/civil_date.h"
// TopBar: the game screen's top strip: the pause and spin buttons, the level text and the
// star bar. It shows the level being played, opens the pause and spin popups on the two buttons'
// taps and signals each tap (the tutorials take their hand away).
#include "board/play_state.h"
#include "engine/handle.h"
#include "engine/node.h"
#include "screen/part_signal.h"

namespace engine {
class TextLabel;
}
class FKUIButton;
class StarGroup;

class TopBar : public engine::ComponentBase<TopBar> {
public:
    engine::WeakRef<FKUIButton> btnPause;
    engine::WeakRef<FKUIButton> btnWatchVideo;
    engine::WeakRef<engine::TextLabel> txtLevel;
    engine::WeakRef<engine::Node> coinGroup;  // the coin counter, which claims fly into
    StarGroup* starGroup = nullptr;  // lives on a child of the screen
    // The level's state (the game screen's).
    PlayState* play = nullptr;
    /// A button of the bar acted in play (pause or spin).
    PartSignal<> tapped;

    /// Binds the buttons' completed clicks to TouchPause and TouchWatchVideo.
    void Start() override;
    bool WantsUpdate() const override { return false; }

    /// "Level: n".
    void SetLevelText(int level);
    /// The daily puzzle's title in the level text's place ("Daily · 3 Jan").
    void SetDailyText(const engine::CivilDate& date);
    /// "Daily · 3 Jan".
    static std::string DailyTitle(const engine::CivilDate& date);
    /// Pause and spin answer taps, or not (a finished level).
    void SetInteractable(bool on);

    void TouchPause();
    void TouchWatchVideo();
    /// The pause popup over play (play pauses); without one, play goes on.
    void OpenPausePopup();
    /// The spin wheel; without one on this screen, play goes on.
    void OpenSpinPopup();
};

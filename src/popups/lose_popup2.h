#pragma once
// LosePopup2: a full tray. On the first loss of an attempt it offers to go on with the same
// board, for a rewarded video or for 100 coins; declining, or a second loss after a revive,
// leads to restart and home.
//
//   offers:   0.1 s panel, +0.1 s video revive, +0.1 s coin revive (blocker down), +2.5 s
//             "no thanks" (2.8 s after opening)
//   actions:  panel at once, 0.1 s restart (blocker down), 2 s later home
#include <string_view>

#include "engine/handle.h"
#include "engine/routine.h"
#include "ui/layout.h"
#include "ui/layout_nodes.h"
#include "ui/popup.h"

class FKUIButton;
class FKUIView;
class Layout;

class LosePopup2 : public PopupBase<LosePopup2> {
public:
    enum class REWARD_ACTION { REVIVE = 0, CLOSE = 1 };

    engine::WeakRef<FKUIView> popupReward;
    engine::WeakRef<engine::Node> txtCleanAllBoxs;
    engine::WeakRef<FKUIButton> btnContinue_Video;
    engine::WeakRef<FKUIButton> btnContinue_Coin;
    engine::WeakRef<FKUIButton> btnNoThanks;
    engine::WeakRef<FKUIView> popupAction;
    engine::WeakRef<FKUIButton> btnRestart;
    engine::WeakRef<FKUIButton> btnHome;
    REWARD_ACTION rewardAction = REWARD_ACTION::CLOSE;
    int level = 0;
    bool isRevive = false;

    std::string_view PopupName() const override { return "LosePopup2"; }
    void Bind(const Layout& layout) override;
    /// The nodes of the popup's layout, each named once with where it goes (ui/layout_nodes.h).
    static std::span<const NodeBind<LosePopup2>> LayoutBinds();

    /// Opens the popup for a lost level; with isRevive the attempt was revived already and
    /// only restart and home are offered.
    void ShowLosePopup(int level, bool isRevive);

    void TouchContinue_Video();
    void TouchContinue_Coin();
    void TouchNoThank();
    void TouchRestart();
    void TouchHome();

    bool WantsUpdate() const override { return false; }

private:
    engine::Routine ShowViews();
    void Revive();
    void PopupReward_HideView_Finished();
    engine::Routine OpenPopup_Action();

    bool revived_ = false;  // this opening has revived the board (once, whichever way)
    int videoRequest_ = 0;  // the request whose answer is awaited; 0: none
};

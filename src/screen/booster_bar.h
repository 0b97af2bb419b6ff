#pragma once
// BoosterBar: the three booster buttons of the game screen (Undo, hint, Shuffle) with their
// counts, add marks and level locks, the popups for a booster that ran out, and the idle hint:
// from level 5 on, ten seconds of play without a tap point the hand at a useful booster. It
// signals what happened (a booster used, a button touched, the idle hint due); the tutorials
// listen.
#include <functional>
#include <string_view>

#include "board/play_state.h"
#include "data/config.h"
#include "engine/handle.h"
#include "engine/node.h"
#include "engine/routine.h"
#include "screen/part_signal.h"

namespace engine {
class TextLabel;
}
class FKUIButton;
class ButtonItemLockManager;
class GameLevelManager;

class BoosterBar : public engine::ComponentBase<BoosterBar> {
public:
    // Unlock levels of the boosters: locked while the level is below.
    static constexpr int UNLOCK_LEVEL_UNDO = 2;
    static constexpr int UNLOCK_LEVEL_SUGGEST = 3;
    static constexpr int UNLOCK_LEVEL_SHUFFLE = 4;

    engine::WeakRef<FKUIButton> btnUndo;
    engine::WeakRef<engine::TextLabel> txtUndoCount;
    engine::WeakRef<engine::Node> txtUndoAdd;
    engine::WeakRef<engine::Node> objUndoBG;
    engine::WeakRef<FKUIButton> btnSuggest;
    engine::WeakRef<engine::TextLabel> txtSuggestCount;
    engine::WeakRef<engine::Node> txtSuggestAdd;
    engine::WeakRef<engine::Node> objSuggestBG;
    engine::WeakRef<FKUIButton> btnShuffle;
    engine::WeakRef<engine::TextLabel> txtShuffleCount;
    engine::WeakRef<engine::Node> txtShuffleAdd;
    engine::WeakRef<engine::Node> objShuffleBG;
    engine::WeakRef<engine::Node> bgFooter;
    /// The group of the three booster buttons (and their lessons); it slides in with the footer.
    engine::WeakRef<engine::Node> boosterGroup;
    ButtonItemLockManager* lockUndo = nullptr;
    ButtonItemLockManager* lockSuggest = nullptr;
    ButtonItemLockManager* lockShuffle = nullptr;
    float timeAutoSuggest_Shuffle = 0.0f;
    int badgeFontSize_[3] = {0, 0, 0};  // each badge's size in the layout, by ITEMHELP_TYPE
    bool isShowAutoSuggest_Shuffle = false;
    // Boosters used on this board (the daily puzzle records them with its time).
    int usedThisLevel = 0;

    // The level's state (the game screen's) and the board the boosters act on.
    PlayState* play = nullptr;
    engine::WeakRef<GameLevelManager> board;
    // Whether the named popup is on screen (the idle hint waits under some).
    std::function<bool(std::string_view name)> popupOnScreen;

    /// A booster was used on the board (Undo taken back, hint flown, Shuffle drawn).
    PartSignal<ITEMHELP_TYPE> boosterUsed;
    /// A booster button was touched in play, whatever it did.
    PartSignal<> touched;
    /// The idle hint points at a booster (the hint, or Shuffle).
    PartSignal<ITEMHELP_TYPE> idleHint;

    /// Binds the buttons' completed clicks.
    void Start() override;
    /// Counts the idle time for the idle hint.
    void Update(float dt) override;

    void TouchUndo();
    void TouchSuggest();
    void TouchShuffle();
    /// Shows each booster's count, or its add mark at zero, and its lock for the level.
    void SetUpdate_CountItem();
    /// The hint flew its tiles: one hint is spent.
    void SetSuggestSuccess();
    void ShowAutoSuggest_Shuffle();
    /// Locks each button below its unlock level.
    void ApplyBoosterLocks();
    /// The buttons answer taps (by their locks), or none does (a finished level).
    void SetInteractable(bool on);
    /// The idle hint starts counting anew.
    void ResetIdleHint();
    /// A booster at zero whose popup could not open: its add mark pops and a toast says it ran out.
    void ShowBoosterEmpty(ITEMHELP_TYPE type);
    /// The popups for a booster at zero; without one on screen the bar answers itself
    /// (ShowBoosterEmpty).
    void OpenBuyItemPopup(ITEMHELP_TYPE type);
    void OpenFreeItemPopup(ITEMHELP_TYPE type);

private:
    int Level() const { return play ? play->level : 1; }
    bool Playing() const { return play && play->IsPlaying(); }
    // At zero a booster is fetched for free when the player cannot pay, bought otherwise.
    void OpenGetMore(ITEMHELP_TYPE type);
    engine::Routine ReShowSuggestButton();
};

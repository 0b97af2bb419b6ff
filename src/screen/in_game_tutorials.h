#pragma once
// InGameTutorials: the game screen's lessons. The level-1 overlay (the board leads that lesson
// with its own hand), the booster lessons of levels 2 to 4 with their overlay, the raised
// button and the pointing hand, the idle hint's hand and the spin lesson's hand. It listens to
// the booster bar (a booster used ends its lesson, a touch takes the hand away, the idle hint
// points) and to the top bar (a tap takes the hand away): Listen.
#include <functional>

#include "board/play_state.h"
#include "data/config_types.h"
#include "engine/handle.h"
#include "engine/node.h"

class BoosterBar;
class TopBar;
class GameLevelManager;

class InGameTutorials : public engine::ComponentBase<InGameTutorials> {
public:
    engine::WeakRef<engine::Node> tut1Obj, tut2Obj, tut3Obj, tut4Obj;
    engine::WeakRef<engine::Node> handGuild;
    // Where hands are created (the screen's canvas); the screen object itself when unset.
    engine::WeakRef<engine::Node> handParent;

    // The level's state (the game screen's), the board of the level-1 lesson, and the row where
    // a lesson's bubble of a height stands clear of the board (LevelFlow::LessonBubbleRow).
    PlayState* play = nullptr;
    engine::WeakRef<GameLevelManager> board;
    std::function<float(float heightPx)> bubbleRow;

    bool WantsUpdate() const override { return false; }
    /// Hears the booster bar and the top bar.
    void Listen(BoosterBar& bar, TopBar& top);

    void ShowTut1();
    void HideTut1();
    void ShowTut2();
    void ShowTut3();
    void ShowTut4();
    void HideTut2();
    void HideTut3();
    void HideTut4();
    void ShowTut2_HandGuild();
    void ShowTut3_HandGuild();
    void ShowTut4_HandGuild();
    void ShowTut_TouchSpin();
    void HideTut_HandGuide();
    /// Puts each lesson's bubble beside the board (LevelFlow::LessonBubbleRow), never over a
    /// tile; called when a lesson shows and whenever the board is placed anew.
    void PlaceLessonBubbles();

private:
    BoosterBar* Bar() const;
    int Level() const { return play ? play->level : 1; }
    // A booster used ends its lesson when that lesson shows.
    void OnBoosterUsed(ITEMHELP_TYPE type);
    // The booster lessons (levels 2 to 4) give one of their booster when none is left.
    void GrantLessonBooster(ITEMHELP_TYPE type);
    void PlaceHand(const char* resource, engine::Node* target);
};

#pragma once
// PlayState: the state of the level being played, which lives only as long as its game screen:
// the phase of play, the booster lessons on screen and each floor's entrance side. The game
// screen owns it and hands it by reference to the board, the booster bar, the tutorials and the
// top bar; tiles read what they need of it from their board. A board built without a screen (a
// test, a tool) plays on a state of its own.
#include <vector>

#include "data/config_types.h"

struct PlayState {
    // The level being played (the first until the screen has chosen one).
    int level = 1;
    GAME_STATE gameState = GAME_STATE::START;
    // The booster lessons (Undo, hint, Shuffle) of levels 2 to 4 while on screen.
    bool isShowTut2 = false;
    bool isShowTut3 = false;
    bool isShowTut4 = false;
    // Entrance side of each floor of the board; the board fills it when it deals.
    std::vector<START_MOVE_TYPE> listStartMoveType;

    bool IsPlaying() const { return gameState == GAME_STATE::PLAYING; }
    // Whether a booster lesson of the level is on screen: the board waits for it.
    bool BoosterLessonShowing() const;
};

#pragma once
// The game screen's side of the board's host: forwards every call of the board to
// GamePlayManager::instance and SoundManager::instance when they exist, and does nothing for
// the ones that do not. The game screen hands it to each board it creates.
#include "board/board_host.h"

BoardHost& GameBoardHost();

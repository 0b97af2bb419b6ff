#pragma once
// The game screen of the scene being played, its board and its play state, for tests that look
// into the game scene ("Play") as the automation state does: through the scene.
#include "board/game_level_manager.h"
#include "board/play_state.h"
#include "engine/app.h"
#include "screen/game_play_manager.h"
#include "screen/level_flow.h"

namespace test_support {

inline GamePlayManager* ScreenNow() { return GamePlayManager::Of(engine::App::Get().Scenes().Active()); }

inline GameLevelManager* BoardNow() {
    GamePlayManager* screen = ScreenNow();
    return screen ? screen->Flow().Board() : nullptr;
}

// The game screen's play state; with no game screen up, a state before play (START) that
// nothing reads.
inline PlayState& PlayNow() {
    if (GamePlayManager* screen = ScreenNow()) return screen->Play();
    static PlayState none;
    none = PlayState{};
    return none;
}

}  // namespace test_support

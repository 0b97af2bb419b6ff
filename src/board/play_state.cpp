/*
 * Each lesson flag counts only while its own tutorial check accepts the level.
 */
#include "board/play_state.h"

#include "data/config.h"

bool PlayState::BoosterLessonShowing() const {
    return (Config::CheckTutorial_2(level) && isShowTut2) || (Config::CheckTutorial_3(level) && isShowTut3) ||
           (Config::CheckTutorial_4(level) && isShowTut4);
}

/*
 * Passes each call from the board straight to one part of the game screen or to the sound player,
 * and keeps no game state of its own.
 */
#include "screen/game_board_host.h"

#include "audio/sound_manager.h"
#include "board/play_state.h"
#include "data/config.h"
#include "engine/log.h"
#include "screen/booster_bar.h"
#include "screen/in_game_tutorials.h"
#include "screen/level_flow.h"
#include "screen/star_group.h"
#include "screen/top_bar.h"

namespace {
// The sound player lives across scene loads and may not be there (a test without audio).
template <class... Args>
void Sound(void (SoundManager::*play)(Args...), Args... args) {
    // The instance is looked up on each call and never kept; without one the sound is dropped.
    if (SoundManager* s = SoundManager::instance) (s->*play)(args...);
}
}  // namespace

// Only binds the references, so the four parts must outlive this host. References cannot be
// rebound, which is why a cloned screen builds a new host over its copied parts.
GameBoardHost::GameBoardHost(LevelFlow& flow, BoosterBar& boosters, InGameTutorials& tutorials, TopBar& top)
    : flow_(flow), boosters_(boosters), tutorials_(tutorials), top_(top) {}

int GameBoardHost::Level() { return flow_.Level(); }
bool GameBoardHost::IsPlayTest() { return flow_.isPlayTest; }
// Holds a seed only for a daily puzzle; an ordinary level gives nullopt.
std::optional<uint64_t> GameBoardHost::DealSeed() { return flow_.DealSeed(); }

bool GameBoardHost::LessonDue(int lesson) {
    const int level = Level();
    // Any number but 1 or 2 gives false: LessonDue(3) fails both comparisons and never asks
    // Config.
    return lesson == 1 ? Config::CheckTutorial_1(level) : lesson == 2 && Config::CheckTutorial_2(level);
}

// Also starts lessons 1, 3 and 4 when they are due, but not lesson 2, which comes through
// ShowTut2.
void GameBoardHost::SetStartPlayingGame() { flow_.SetStartPlayingGame(); }
// A repeated report returns early while the state is still WIN, so one win is not recorded twice.
void GameBoardHost::SetGameWin() { flow_.SetGameWin(); }
void GameBoardHost::SetGameLose() { flow_.SetGameLose(); }
void GameBoardHost::SetSuggestSuccess() { boosters_.SetSuggestSuccess(); }
void GameBoardHost::ShowTut1() { tutorials_.ShowTut1(); }
void GameBoardHost::HideTut1() { tutorials_.HideTut1(); }
void GameBoardHost::ShowTut2() { tutorials_.ShowTut2(); }
// Also resets the booster bar's idle hint, even when no hand is showing.
void GameBoardHost::HideTut_HandGuide() { tutorials_.HideTut_HandGuide(); }

void GameBoardHost::AddScore() {
    // Without a star group the point is dropped, and a win then counts 0 stars.
    if (StarGroup* stars = top_.starGroup) stars->AddScore();
}

void GameBoardHost::OnBoardLoadFailed(const std::string& error) {
    // The game screen only hands over levels that deal in triples; a board that still refuses
    // its level stays empty and says so.
    engine::log::Err("Board", "the board of level {} was not built: {}", Level(), error);
}

void GameBoardHost::PlaySound_BlockClick() { Sound(&SoundManager::PlaySound_BlockClick); }
void GameBoardHost::PlaySound_Wind() { Sound(&SoundManager::PlaySound_Wind); }
void GameBoardHost::PlaySound_BlockMoveFinish() { Sound(&SoundManager::PlaySound_BlockMoveFinish); }
void GameBoardHost::PlaySound_FreeBlock() { Sound(&SoundManager::PlaySound_FreeBlock); }
void GameBoardHost::PlaySound_Voice(int index) { Sound(&SoundManager::PlaySound_Voice, index); }
void GameBoardHost::PlaySound_NoMoreMove() { Sound(&SoundManager::PlaySound_NoMoreMove); }
void GameBoardHost::PlaySound_Clear() { Sound(&SoundManager::PlaySound_Clear); }
void GameBoardHost::PlaySound_ShowBoard() { Sound(&SoundManager::PlaySound_ShowBoard); }

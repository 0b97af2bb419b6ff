#pragma once
// What the board tells the world around it and asks of it: the game screen (start of play, win,
// loss, tutorials, the star bar) and the sound player. The game screen hands its board one
// (screen/game_board_host.h) together with its PlayState; a test puts a recorder in its place, so
// the board also plays on its own, without a game screen. Whether play is on and whether a booster
// lesson shows the board reads from the PlayState it was handed.
#include <cstdint>
#include <optional>
#include <string>

class BoardHost {
public:
    virtual ~BoardHost() = default;

    // ---- the game screen
    // The level being played (0 when there is no game screen: no level, so no level-1 extras).
    virtual int Level() { return 0; }
    // The screen's play-test option (rescales tall boards).
    virtual bool IsPlayTest() { return false; }
    // The seed the deal is drawn from (the daily puzzle's, made from its date), or none: the deal
    // then draws from the game's random source.
    virtual std::optional<uint64_t> DealSeed() { return std::nullopt; }
    // Whether lesson n (1: the first level's three tiles, 2: Undo) is due in this level.
    virtual bool LessonDue(int lesson) { (void)lesson; return false; }
    virtual void SetStartPlayingGame() {}
    virtual void SetGameWin() {}
    virtual void SetGameLose() {}
    virtual void SetSuggestSuccess() {}
    virtual void ShowTut1() {}
    virtual void HideTut1() {}
    virtual void ShowTut2() {}
    virtual void HideTut_HandGuide() {}
    // One cleared triple for the star score.
    virtual void AddScore() {}
    // The board could not be built (bad level data); error is the logged line.
    virtual void OnBoardLoadFailed(const std::string& error) { (void)error; }

    // ---- the sound player
    virtual void PlaySound_BlockClick() {}
    virtual void PlaySound_Wind() {}
    virtual void PlaySound_BlockMoveFinish() {}
    virtual void PlaySound_FreeBlock() {}
    virtual void PlaySound_Voice(int index) { (void)index; }
    virtual void PlaySound_NoMoreMove() {}
    virtual void PlaySound_Clear() {}
    virtual void PlaySound_ShowBoard() {}
};

// A host that answers nothing and does nothing: the board's own until its owner hands it one.
BoardHost& NullBoardHost();

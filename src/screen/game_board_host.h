#pragma once
// The game screen's side of the board's host: the board's reports go to the screen's parts (the
// level's flow, the booster bar, the tutorials, the star bar) and its sounds to the sound player.
// The game screen owns it and hands it, with its PlayState, to each board it creates.
#include "board/board_host.h"

class LevelFlow;
class BoosterBar;
class InGameTutorials;
class TopBar;

class GameBoardHost final : public BoardHost {
public:
    GameBoardHost(LevelFlow& flow, BoosterBar& boosters, InGameTutorials& tutorials, TopBar& top);

    int Level() override;
    bool IsPlayTest() override;
    std::optional<uint64_t> DealSeed() override;
    bool LessonDue(int lesson) override;
    void SetStartPlayingGame() override;
    void SetGameWin() override;
    void SetGameLose() override;
    void SetSuggestSuccess() override;
    void ShowTut1() override;
    void HideTut1() override;
    void ShowTut2() override;
    void HideTut_HandGuide() override;
    void AddScore() override;
    void OnBoardLoadFailed(const std::string& error) override;

    void PlaySound_BlockClick() override;
    void PlaySound_Wind() override;
    void PlaySound_BlockMoveFinish() override;
    void PlaySound_FreeBlock() override;
    void PlaySound_Voice(int index) override;
    void PlaySound_NoMoreMove() override;
    void PlaySound_Clear() override;
    void PlaySound_ShowBoard() override;

private:
    LevelFlow& flow_;
    BoosterBar& boosters_;
    InGameTutorials& tutorials_;
    TopBar& top_;
};

#include "screen/game_board_host.h"

#include "data/config.h"
#include "engine/log.h"
#include "audio/sound_manager.h"
#include "screen/game_play_manager.h"
#include "screen/star_group.h"

namespace {

GamePlayManager* Screen() { return GamePlayManager::instance; }
SoundManager* Sound() { return SoundManager::instance; }

// Forwards the board's calls to the game screen and the sound player that exist now.
class GameHost final : public BoardHost {
public:
    int Level() override { return Screen() ? Screen()->Level() : 0; }
    bool IsPlayTest() override { return Screen() && Screen()->IsPlayTest(); }
    std::optional<uint64_t> DealSeed() override { return Screen() ? Screen()->DealSeed() : std::nullopt; }
    bool IsPlaying() override { return Config::gameState == GAME_STATE::PLAYING; }
    bool BoosterLessonShowing() override {
        const int level = Level();
        return (Config::CheckTutorial_2(level) && Config::isShowTut2) || (Config::CheckTutorial_3(level) && Config::isShowTut3) ||
               (Config::CheckTutorial_4(level) && Config::isShowTut4);
    }
    bool LessonDue(int lesson) override {
        const int level = Level();
        return lesson == 1 ? Config::CheckTutorial_1(level) : lesson == 2 && Config::CheckTutorial_2(level);
    }
    void SetStartPlayingGame() override {
        if (auto* g = Screen()) g->SetStartPlayingGame();
    }
    void SetGameWin() override {
        if (auto* g = Screen()) g->SetGameWin();
    }
    void SetGameLose() override {
        if (auto* g = Screen()) g->SetGameLose();
    }
    void SetSuggestSuccess() override {
        if (auto* g = Screen()) g->SetSuggestSuccess();
    }
    void ShowTut1() override {
        if (auto* g = Screen()) g->ShowTut1();
    }
    void HideTut1() override {
        if (auto* g = Screen()) g->HideTut1();
    }
    void ShowTut2() override {
        if (auto* g = Screen()) g->ShowTut2();
    }
    void HideTut_HandGuide() override {
        if (auto* g = Screen()) g->HideTut_HandGuide();
    }
    void AddScore() override {
        if (auto* g = Screen())
            if (StarGroup* stars = g->Stars()) stars->AddScore();
    }
    void OnBoardLoadFailed(const std::string& error) override {
        // The game screen only hands over levels that deal in triples; a board that still
        // refuses its level stays empty and says so.
        engine::log::Err("Board", "the board of level {} was not built: {}", Level(), error);
    }

    void PlaySound_BlockClick() override {
        if (auto* s = Sound()) s->PlaySound_BlockClick();
    }
    void PlaySound_Wind() override {
        if (auto* s = Sound()) s->PlaySound_Wind();
    }
    void PlaySound_BlockMoveFinish() override {
        if (auto* s = Sound()) s->PlaySound_BlockMoveFinish();
    }
    void PlaySound_FreeBlock() override {
        if (auto* s = Sound()) s->PlaySound_FreeBlock();
    }
    void PlaySound_Voice(int index) override {
        if (auto* s = Sound()) s->PlaySound_Voice(index);
    }
    void PlaySound_NoMoreMove() override {
        if (auto* s = Sound()) s->PlaySound_NoMoreMove();
    }
    void PlaySound_Clear() override {
        if (auto* s = Sound()) s->PlaySound_Clear();
    }
    void PlaySound_ShowBoard() override {
        if (auto* s = Sound()) s->PlaySound_ShowBoard();
    }
};

}  // namespace

BoardHost& GameBoardHost() {
    static GameHost host;
    return host;
}

#pragma once
// StarGroup: the star score bar of the game screen. The score starts full at 100 and, after a
// grace period, drains one point per second of play; each cleared triple restarts the grace
// period and adds three points. Falling below a star's threshold loses that star for good.
#include <array>
#include <string>

#include "board/play_state.h"
#include "rules/config_level_game.h"
#include "engine/handle.h"
#include "engine/node.h"
#include "engine/tween_core.h"

namespace engine {
class Image;
}

class StarGroup : public engine::ComponentBase<StarGroup> {
public:
    static constexpr float SCORE_MAX = 100.0f;
    // Span between the bar's ends, in the bar's own units, that the star marks are placed on.
    static constexpr float BAR_WIDTH = 573.0f;

    // The star marks; entry i stands for threshold i + 1.
    std::array<engine::WeakRef<engine::Image>, 3> listStars;
    std::string spriteStar_Dark = "UI/Game/star_off";
    engine::WeakRef<engine::Image> imgProgress;

    int currStar = 3;
    bool isCountDownTime = false;
    ConfigLevelGame configLevelGame;
    // The level being played: while its lesson is due the score stands still.
    int level = 0;
    // The level's state (the game screen's): the score counts down only in play.
    const PlayState* play = nullptr;
    float countDownTimeA = 0.0f;
    float score = SCORE_MAX;

    // Starts the bar for a level: full score, counting on, star marks on their thresholds.
    void InitStarGroup(const ConfigLevelGame& config);
    // One cleared triple: restart the grace period and add the triple's points.
    void AddScore();
    int GetCurrStar() const { return currStar; }
    // A revive changes nothing: score and stars continue as they were.
    void Revive_InitStarGroup();

    void Update(float dt) override;

private:
    void CheckStar();
    void ChangeStar();
    void SetFill(float amount, bool animate);
};

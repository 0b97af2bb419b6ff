// The star score: grace period, drain, thresholds, the triple bonus and its caps, the freeze
// while a lesson is due.
#include <gtest/gtest.h>

#include "../data/config_fixture.h"
#include "engine/app.h"
#include "engine/app_time.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/tween_manager.h"
#include "engine/ui_image.h"
#include "screen/star_group.h"

namespace {

// Drives a real star group frame by frame through the app loop and checks how its score falls,
// what a triple adds, and when stars are lost. The fixture builds a bare scene with three star
// images and a progress bar, wires them into the component by hand, then initialises it. Several
// tests write score, currStar or countDownTimeA directly to reach a state without playing up to
// it. That works because the next frame or AddScore call acts on whatever these fields hold.
constexpr float kFrame = 1.0f / 60.0f;
int playingLevel = 10;

class StarGroupTest : public ConfigFixture {
protected:
    void SetUp() override {
        ConfigFixture::SetUp();
        engine::app_time::Reset();
        engine::Routines().Clear();
        engine::Tweens().Clear();
        auto& scenes = engine::App::Get().Scenes();
        scenes.Register("StarTest", [](engine::Scene&) {});
        scenes.LoadScene("StarTest");
        scenes.EndOfFrame();
        engine::Node* node = scenes.Active()->CreateRoot("starGroup");
        group = node->AddComponent<StarGroup>();
        group->play = &play;  // the game screen's, here the test's
        for (int i = 0; i < 3; ++i) {
            engine::Node* s = node->AddChild("star");
            group->listStars[size_t(i)] = s->AddComponent<engine::Image>("UI/Game/star_on");
        }
        engine::Node* bar = node->AddChild("imgProgress");
        group->imgProgress = bar->AddComponent<engine::Image>("UI/Game/star_bar_fill");
        playingLevel = 10;
        group->level = playingLevel;
        play.gameState = GAME_STATE::PLAYING;
        group->InitStarGroup(ConfigLevelGame{});
    }
    void TearDown() override {
        engine::Tweens().Clear();
        ConfigFixture::TearDown();
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) engine::App::Get().Step(kFrame);
    }
    // Seconds of play until currStar drops to `stars`, or -1 within the limit.
    float SecondsUntilStars(int stars, float limit) {
        for (int f = 1; f <= int(limit * 60); ++f) {
            Step(1);
            if (group->currStar == stars) return float(f) / 60.0f;
        }
        return -1;
    }
    StarGroup* group = nullptr;
    PlayState play;  // the level's state the game screen would own
};

TEST_F(StarGroupTest, InitPlacesMarksOnTheThresholds) {
    // The marks lie 143.25 apart, one step per 25 points, with the 50-point threshold at the
    // centre.
    const float expected[3] = {-143.25f, 0.0f, 143.25f};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(group->listStars[size_t(i)]->GetNode()->LocalPosition().x, expected[i], 1e-3f);
    EXPECT_FLOAT_EQ(group->score, 100.0f);
    EXPECT_EQ(group->currStar, 3);
    EXPECT_FLOAT_EQ(group->imgProgress->FillAmount(), 1.0f);
}

TEST_F(StarGroupTest, WithoutTriplesStarsGoAt31Then56Then81Seconds) {
    // 5 s of grace, then one point a second: 74 < 75 at 31 s, 49 < 50 at 56 s, 24 < 25 at 81 s.
    const float lost3 = SecondsUntilStars(2, 40);
    // Points fall whole, the first at 6 s. At 30 s the score is exactly 75, which still keeps the
    // star; the next point makes it 74 at 31 s.
    EXPECT_NEAR(lost3, 31.0f, 0.05f);
    const float lost2 = SecondsUntilStars(1, 40);
    EXPECT_NEAR(lost3 + lost2, 56.0f, 0.05f);
    const float lost1 = SecondsUntilStars(0, 40);
    EXPECT_NEAR(lost3 + lost2 + lost1, 81.0f, 0.05f);
    // About 24 points are left here, so 30 s is enough to empty the score and stop the countdown.
    Step(60 * 30);
    EXPECT_FLOAT_EQ(group->score, 0.0f);
    EXPECT_FALSE(group->isCountDownTime);
    EXPECT_EQ(group->currStar, 0);
    // A drained score stays at 0: a triple adds nothing any more.
    group->AddScore();
    EXPECT_FLOAT_EQ(group->score, 0.0f);
}

TEST_F(StarGroupTest, ATripleEveryFourSecondsKeepsTheScoreFull) {
    for (int i = 0; i < 20; ++i) {
        // Four seconds stays inside the 5 s grace period, and each triple restarts it, so no point
        // is ever drained.
        Step(4 * 60);
        group->AddScore();
    }
    EXPECT_FLOAT_EQ(group->score, 100.0f);
    EXPECT_EQ(group->currStar, 3);
}

TEST_F(StarGroupTest, TripleBonusCaps) {
    struct Case {
        float score;
        int stars;
        float expected;
    };
    // A triple is worth 3 points. 73.5 would become 76.5 and cross 75, so it is held at 74.99;
    // likewise 48 stops at 49.99 instead of reaching 51, and 98 stops at 100.
    const Case cases[] = {
        {73.5f, 2, 74.99f},  // a lost star cannot be won back
        {98.0f, 3, 100.0f},  // never above full
        {60.0f, 2, 63.0f},   // plain bonus
        {48.0f, 1, 49.99f},
    };
    for (const Case& c : cases) {
        group->score = c.score;
        group->currStar = c.stars;
        group->AddScore();
        EXPECT_NEAR(group->score, c.expected, 1e-3f) << c.score << " with " << c.stars << " stars";
        EXPECT_EQ(group->currStar, c.stars);
        // The bonus also restarts the grace period, whether or not it was capped.
        EXPECT_FLOAT_EQ(group->countDownTimeA, 0.0f);
    }
}

TEST_F(StarGroupTest, AtMostOneStarIsLostPerFrame) {
    group->score = 10.0f;  // below all three thresholds at once
    // Already past the 5 s grace period, so the star check can act on the very first frame.
    group->countDownTimeA = 6.0f;
    Step(1);
    EXPECT_EQ(group->currStar, 2);
    Step(1);
    EXPECT_EQ(group->currStar, 1);
    Step(1);
    EXPECT_EQ(group->currStar, 0);
}

TEST_F(StarGroupTest, NoDrainWhileALessonIsDueOrPlayIsNotRunning) {
    struct Case {
        int level;
        void (*finish)();
        GAME_STATE state;
    };
    const Case frozen[] = {
        {1, nullptr, GAME_STATE::PLAYING},                 // level-1 lesson due on a fresh install
        {3, nullptr, GAME_STATE::PLAYING},                 // hint lesson due
        {4, nullptr, GAME_STATE::PLAYING},                 // shuffle lesson due
        {10, nullptr, GAME_STATE::PAUSE},
        {10, nullptr, GAME_STATE::WIN},
    };
    for (const Case& c : frozen) {
        playingLevel = c.level;
        group->level = playingLevel;
        play.gameState = c.state;
        group->InitStarGroup(ConfigLevelGame{});
        Step(60 * 40);
        EXPECT_FLOAT_EQ(group->score, 100.0f) << "level " << c.level;
        EXPECT_FLOAT_EQ(group->countDownTimeA, 0.0f) << "level " << c.level;
        EXPECT_EQ(group->currStar, 3);
    }
    // Once the hint lesson is finished the level-3 score drains like any other.
    playingLevel = 3;
    group->level = playingLevel;
    play.gameState = GAME_STATE::PLAYING;
    Config::SetTut_3_Finished();
    group->InitStarGroup(ConfigLevelGame{});
    Step(60 * 10);
    EXPECT_NEAR(group->score, 95.0f, 0.05f);
}

TEST_F(StarGroupTest, LostStarTurnsDarkAfterItsAnimation) {
    group->score = 74.0f;
    group->countDownTimeA = 6.0f;
    Step(1);
    ASSERT_EQ(group->currStar, 2);
    // Stars go from the right: index 2 is the mark at 75 points.
    engine::Image* star = group->listStars[2].Get();
    EXPECT_EQ(star->GetTexture()->Name().find("star_off"), std::string::npos);
    // 0.4 s is 24 frames, plus two to spare. The texture changes only by the end of this wait, and
    // scale and rotation must be back at rest.
    Step(int(0.4f * 60) + 2);
    EXPECT_NE(star->GetTexture()->Name().find("star_off"), std::string::npos);
    EXPECT_NEAR(star->GetNode()->LocalScale().x, 1.0f, 1e-3f);
    EXPECT_NEAR(star->GetNode()->LocalRotation(), 0.0f, 1e-3f);
}

}  // namespace

/*
 * Runs the star bar: a score that starts full, drains during play and costs a star at each
 * threshold it falls below. InitStarGroup sets the state that the other methods share, so it comes
 * first. Update drains the score once the grace period has run out and passes it to CheckStar,
 * which lets ChangeStar darken a star. AddScore pushes the other way, raising the score and
 * restarting the grace period.
 */
#include "screen/star_group.h"

#include <cmath>

#include "data/config.h"
#include "engine/log.h"
#include "engine/node_tweens.h"
#include "engine/random.h"
#include "engine/tween_manager.h"
#include "engine/ui_image.h"
#include "ui/popup_host.h"

void StarGroup::InitStarGroup(const ConfigLevelGame& config) {
    score = SCORE_MAX;
    configLevelGame = config;
    // Entries 1 to 3 are indexed without further checks here and in CheckStar and AddScore, so a
    // shorter list must be replaced before any of them runs.
    if (configLevelGame.listScrore_Stars.size() < size_t(ConfigLevelGame::STAR_ENTRIES)) {
        engine::log::Err("StarGroup", "level has {} star thresholds, 4 needed; using the defaults",
                         configLevelGame.listScrore_Stars.size());
        configLevelGame.listScrore_Stars = ConfigLevelGame{}.listScrore_Stars;
    }
    isCountDownTime = true;
    countDownTimeA = 0;
    currStar = 3;
    for (size_t i = 0; i < listStars.size(); ++i) {
        engine::Image* star = listStars[i].Get();
        if (!star) continue;
        const float t = configLevelGame.listScrore_Stars[i + 1];
        engine::Node* node = star->GetNode();
        const engine::Vec3 p = node->LocalPosition();
        // Puts the star where the fill edge stands when the score equals its threshold, with x
        // measured from the bar's centre: a threshold of half SCORE_MAX gives x = 0.
        node->SetLocalPosition({t / SCORE_MAX * BAR_WIDTH - BAR_WIDTH / 2, 0, p.z});
    }
    SetFill(score / SCORE_MAX, false);
}

void StarGroup::Revive_InitStarGroup() {}

void StarGroup::Update(float dt) {
    if (!play || !play->IsPlaying()) return;
    // Nor under a popup, whatever state a popup left behind: the player cannot play under it.
    if (const PopupHost* host = PopupHost::Current(); host && host->AnyOnScreen()) return;
    // While a tutorial is due the level is a lesson: neither the grace period nor the drain runs.
    if (Config::CheckTutorial_1(level) || Config::CheckTutorial_2(level) || Config::CheckTutorial_3(level) ||
        Config::CheckTutorial_4(level))
        return;
    countDownTimeA += dt;
    if (isCountDownTime && countDownTimeA > configLevelGame.timeA) {
        score -= dt * ConfigLevelGame::scoreInterval_Decrease;
        if (score <= 0) {
            score = 0;
            // An empty bar is final: AddScore returns early from now on, until InitStarGroup runs
            // again.
            isCountDownTime = false;
        }
        SetFill(score / SCORE_MAX, false);
        CheckStar();
    }
}

void StarGroup::CheckStar() {
    if (currStar <= 0) return;
    // Rounding up delays the loss: with a threshold of 50, a score of 49.2 counts as 50 and keeps
    // the star, while 49 loses it.
    if (configLevelGame.listScrore_Stars[size_t(currStar)] > std::ceil(score)) ChangeStar();
}

void StarGroup::ChangeStar() {
    if (currStar - 1 < 0) return;
    --currStar;
    // Already lowered, currStar is the index of the star just lost: going from 3 to 2 darkens
    // listStars[2]. The count drops even if that image is missing.
    engine::Image* star = listStars[size_t(currStar)].Get();
    if (!star) return;
    engine::Node* node = star->GetNode();
    const float r = engine::random::Range(90.0f, 180.0f);
    engine::WeakRef<engine::Image> starRef(star);
    const std::string dark = spriteStar_Dark;
    auto seq = engine::Tweens().CreateSequence(node->AsTarget());
    seq.Insert(0, engine::DOScale(node, 0.0f, 0.1f).SetEase(engine::Ease::OutQuad));
    seq.Insert(0, engine::DOLocalRotate(node, r, 0.1f).SetEase(engine::Ease::OutQuad));
    // Swaps the texture at the moment the star has shrunk to nothing, so the change isn't seen.
    // The weak reference covers an image destroyed before then.
    seq.InsertCallback(0.1f, [starRef, dark] {
        if (engine::Image* s = starRef.Get()) {
            s->SetTexture(dark);
            s->SetNativeSize();
        }
    });
    seq.Insert(0.15f, engine::DOLocalRotate(node, 0.0f, 0.2f).SetEase(engine::Ease::OutBounce));
    seq.Insert(0.15f, engine::DOScale(node, 1.0f, 0.2f).SetEase(engine::Ease::OutBounce));
}

void StarGroup::AddScore() {
    if (!isCountDownTime) return;
    countDownTimeA = 0;
    score += ConfigLevelGame::scoreInterval_Increase;
    if (score >= SCORE_MAX) {
        score = SCORE_MAX;
    } else if (currStar <= 2) {
        // A lost star cannot be won back: the score stays just under its threshold.
        const float threshold = configLevelGame.listScrore_Stars[size_t(currStar + 1)];
        if (score >= threshold) score = threshold - 0.01f;
    }
    SetFill(score / SCORE_MAX, true);
}

void StarGroup::SetFill(float amount, bool animate) {
    engine::Image* bar = imgProgress.Get();
    if (!bar) return;
    if (animate) {
        // Ends a fill still running from an earlier gain, so that two tweens don't drive the same
        // bar.
        engine::DOKill(bar);
        engine::DOFillAmount(bar, amount, 0.2f).SetEase(engine::Ease::Linear);
    } else {
        bar->SetFillAmount(amount);
    }
}

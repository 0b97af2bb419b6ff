#pragma once
// The simulated networks' screens, drawn in the game window with the game's own art above
// everything else: the banner strip at the bottom edge, and one full-screen ad at a time:
//   - an interstitial whose close button ("btnCloseAd") appears after a short wait;
//   - a rewarded video with its countdown and progress bar; closing it before the end
//     forfeits the reward;
//   - the app-open card shown on a return to the foreground, closed with "Continue".
// The overlay also runs the simulated service's clock (one Tick a frame, real time).
#include "engine/handle.h"
#include "engine/input.h"
#include "engine/node.h"

namespace engine {
class Image;
class TextLabel;
class Scene;
}  // namespace engine

namespace sim_ads {

/// The close button of a full-screen ad.
class AdCloseButton : public engine::ComponentBase<AdCloseButton>, public engine::PointerHandler {
public:
    void OnPointerClick(engine::Vec2) override;
    bool WantsUpdate() const override { return false; }
};

class AdOverlay : public engine::ComponentBase<AdOverlay> {
public:
    /// The banner slides up from below the bottom edge in this many seconds when it comes.
    static constexpr float kBannerSlideSeconds = 0.3f;

    /// Builds the overlay as a root of the persistent scene.
    static AdOverlay* Create(engine::Scene& persistent, bool testMode);

    engine::WeakRef<engine::Node> banner, interstitial, rewarded, appOpen;
    engine::WeakRef<engine::Node> interstitialClose, interstitialWait;
    engine::WeakRef<engine::TextLabel> txtInterstitialWait;
    engine::WeakRef<engine::TextLabel> txtRewardCountdown, txtRewardHint;
    engine::WeakRef<engine::Image> imgRewardProgress;

    void Update(float dt) override;
    void LateUpdate(float dt) override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void Refresh();
    int shownRewardLeft_ = -2;  // the countdown's seconds on screen (-1: earned)
    int shownWait_ = -1;        // the interstitial's wait on screen
    float bannerSlide_ = -1;    // seconds into the banner's slide; -1 at rest
};

}  // namespace sim_ads

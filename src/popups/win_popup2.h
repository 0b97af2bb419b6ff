#pragma once
// WinPopup2: the win of a level. It reveals the stars one by one, records the level's stars and
// what they add to the star chest, offers the small coin reward plainly or multiplied by the
// pointer sweeping over the x2..x5 bar for a rewarded video, then leads on to the next level or
// home. It lives in the game scene and shows once.
//
//   opening:  at once the win sound and confetti from both lower corners; 0.1 s panel, 0.4 s star 1, +0.1 s star 2, +0.1 s star 3, +0.1 s x-reward button
//             (pointer sweeping, blocker down), +0.3 s plain claim
//   claimed:  0.2 s later the reward panel hides; when it has hidden, the action panel shows,
//             0.1 s later next level (blocker down), 2 s after that home
#include <array>
#include <string_view>

#include "engine/handle.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "ui/layout.h"
#include "ui/layout_nodes.h"
#include "ui/popup.h"

namespace engine {
class ParticleBurst;
class Slider;
class TextLabel;
}  // namespace engine
class FKUIButton;
class FKUIView;
class Layout;

class WinPopup2 : public PopupBase<WinPopup2> {
public:
    std::array<engine::WeakRef<FKUIView>, 3> listStars;
    engine::WeakRef<engine::Node> bgStars;
    engine::WeakRef<FKUIView> popupReward;
    engine::WeakRef<engine::Slider> sliderReward;
    int xReward = 2;
    engine::WeakRef<FKUIButton> btnClaim;
    engine::WeakRef<engine::TextLabel> txtClaimCoin;
    engine::WeakRef<FKUIButton> btnClaimxReward;
    engine::WeakRef<engine::TextLabel> txtClaimxRewardCoin;
    engine::WeakRef<FKUIView> popupAction;
    engine::WeakRef<FKUIButton> btnNextLevel;
    engine::WeakRef<FKUIButton> btnHome;
    /// Confetti thrown up from the lower left and right corners as the popup opens.
    std::array<engine::WeakRef<engine::ParticleBurst>, 2> fxConfetti;
    int countStar = 0;
    int coinValue = 0;
    int level = 0;

    /// Base coin reward of a win by its stars (1: 2, 2: 3, 3: 5); other counts keep `current`.
    static int CoinValueOfStars(int stars, int current);
    /// The multiplier under the pointer at slider value v: x2 x3 x4 x5 x4 x3 x2 across the bar.
    static int MultiplierAt(float v);

    std::string_view PopupName() const override { return "WinPopup2"; }
    void Bind(const Layout& layout) override;
    /// The nodes of the popup's layout, each named once with where it goes (ui/layout_nodes.h).
    static std::span<const NodeBind<WinPopup2>> LayoutBinds();

    /// Opens the popup for a won level with the stars of the star timer.
    void ShowWinPopup(int level, int countStar, int coinValue);

    void TouchClaim();
    void TouchClaimxReward_Start();
    void TouchClaimxReward();
    void TouchNextLevel();
    void TouchHome();

    /// True while the pointer sweeps.
    bool IsPointerMoving() const { return sliderTween_.IsActive(); }
    /// True once the reward was paid (it is paid at most once).
    bool IsClaimed() const { return claimed_; }

    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

private:
    void ShowViews();
    engine::Routine ShowViews_IEnumerator();
    void RevealStar(size_t i);
    void InitSlider_Reward();
    void StopSlider();
    void Slider_UpdateValue();
    // Stores the claim's coins in one save and flies them from the button tapped.
    void PayReward(int coins, const engine::WeakRef<FKUIButton>& from);
    engine::Routine Claim_Finished();
    void PopupReward_HideView_Finished();
    engine::Routine OpenPopup_Action();

    engine::TweenHandle sliderTween_;
    bool claimed_ = false;
    int videoRequest_ = 0;  // the answer of this request is the one awaited; 0: none awaited
};

/*
 * Runs the win popup from its opening until the player leaves the scene. ShowWinPopup settles the
 * coin amount, then ShowViews resets the views and starts the routine that reveals the panel, the
 * stars and the buttons, while a looping tween moves the multiplier. The plain claim and the video
 * claim both end in PayReward and Claim_Finished; once the reward panel has hidden, its callback
 * opens the action panel with the ways out. claimed_ and videoRequest_ decide whether a tap or a
 * video answer still counts, and the input lock covers the gaps between steps.
 */
#include "popups/win_popup2.h"

#include "popups/coin_flight.h"

#include <algorithm>

#include <fmt/format.h>

#include "ads/api.h"
#include "audio/sound_manager.h"
#include "data/config.h"
#include "data/player_actions.h"
#include "engine/log.h"
#include "engine/particle_burst.h"
#include "engine/slider.h"
#include "engine/text_label.h"
#include "engine/tween_manager.h"
#include "popups/popup_parts.h"
#include "popups/reward_video.h"
#include "popups/scene_exit.h"
#include "popups/popup_owner.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "ui/layout.h"
#include "ui/notification_popup.h"

namespace {
constexpr const char* kTag = "WinPopup2";
}

// ShowWinPopup passes the popup's own coinValue as current, so 0 stars on a first opening give 0
// coins.
int WinPopup2::CoinValueOfStars(int stars, int current) {
    switch (stars) {
        case 1: return 2;
        case 2: return 3;
        case 3: return 5;
        default: return current;
    }
}

// A bound belongs to the band above it: 0.4 gives 5, and 0.6 already gives 4. The bounds mirror
// each other around 0.5 (0.114 and 0.886, 0.24 and 0.76, 0.4 and 0.6), so moving one means moving
// its partner to keep the bar even.
int WinPopup2::MultiplierAt(float v) {
    if (v < 0.114f) return 2;
    if (v < 0.24f) return 3;
    if (v < 0.4f) return 4;
    if (v < 0.6f) return 5;
    if (v < 0.76f) return 4;
    if (v < 0.886f) return 3;
    return 2;
}

// The sweep loops without end and its OnUpdate holds a bare this, so it must not outlive the
// popup.
void WinPopup2::OnDestroy() {
    sliderTween_.Kill();
}

std::span<const NodeBind<WinPopup2>> WinPopup2::LayoutBinds() {
    using P = WinPopup2;
    // Static because the returned span points into this table after the call has ended. The star
    // indices must stay in reveal order, since RevealStar uses them.
    static constexpr NodeBind<P> kNodes[] = {
        Blocker<P>("lockGroup"),
        IntoAt<&P::listStars, 0>("star1"),
        IntoAt<&P::listStars, 1>("star2"),
        IntoAt<&P::listStars, 2>("star3"),
        Into<&P::bgStars>("bgStars"),
        Into<&P::popupReward>("popupReward"),
        Into<&P::sliderReward>("sliderReward"),
        Into<&P::btnClaim>("btnClaim"),
        Into<&P::txtClaimCoin>("txtClaimCoin"),
        Into<&P::btnClaimxReward>("btnClaimxReward"),
        Into<&P::txtClaimxRewardCoin>("txtClaimxRewardCoin"),
        Into<&P::popupAction>("popupAction"),
        Into<&P::btnNextLevel>("btnNextLevel"),
        Into<&P::btnHome>("btnHome"),
        // Thrown up and inwards from the lower corners, so the pieces rain over the panel.
        {"fxConfettiLeft",
         [](P& p, const Layout& l, std::string_view n) {
             p.fxConfetti[0] = popup_parts::MakeConfetti(l.Find(n), 60, 2000, 70, 30, 0xC0FE771ull);
         }},
        {"fxConfettiRight", [](P& p, const Layout& l, std::string_view n) {
             p.fxConfetti[1] = popup_parts::MakeConfetti(l.Find(n), 60, 2000, 110, 30, 0xC0FE772ull);
         }}};
    return kNodes;
}

void WinPopup2::Bind(const Layout&) {
    const engine::TargetRef me = AsTarget();
    popup_parts::OnClick(btnClaim, me, [this] { TouchClaim(); });
    // One button has two handlers: the start of the tap freezes the multiplier, the click then
    // asks for the video.
    popup_parts::OnClickStart(btnClaimxReward, me, [this] { TouchClaimxReward_Start(); });
    popup_parts::OnClick(btnClaimxReward, me, [this] { TouchClaimxReward(); });
    popup_parts::OnClick(btnNextLevel, me, [this] { TouchNextLevel(); });
    popup_parts::OnClick(btnHome, me, [this] { TouchHome(); });
    // The action panel waits for the end of the hide animation, whichever claim started it.
    if (FKUIView* v = popupReward.Get())
        v->HideBehavior.onCallback_Completed.AddListener(me, [this] { PopupReward_HideView_Finished(); });
}

void WinPopup2::ShowWinPopup(int _level, int _countStar, int _coinValue) {
    (void)_coinValue;  // the reward is the popup's own table of stars
    // Going on here would clear claimed_ and make a reward that was already paid payable again.
    if (IsOnScreen()) {
        engine::log::Err(kTag, "already showing the win of level {}; a second win is ignored", level);
        return;
    }
    level = _level;
    countStar = _countStar;
    coinValue = CoinValueOfStars(countStar, coinValue);
    engine::log::Info(kTag, "coinValue {}", coinValue);
    // Matches the slider's start at 0, where MultiplierAt also gives 2. Three stars thus open with
    // "+5" on the plain button and "+10" on the other.
    xReward = 2;
    claimed_ = false;
    videoRequest_ = 0;
    if (engine::TextLabel* t = txtClaimCoin.Get()) t->SetText(fmt::format("+{}", coinValue));
    if (engine::TextLabel* t = txtClaimxRewardCoin.Get()) t->SetText(fmt::format("+{}", coinValue * xReward));
    ShowViews();
}

void WinPopup2::ShowViews() {
    BeginOpen();
    popup_parts::HideNow(popupReward);
    popup_parts::HideNow(btnClaim);
    popup_parts::HideNow(btnClaimxReward);
    popup_parts::HideNow(popupAction);
    popup_parts::HideNow(btnNextLevel);
    popup_parts::HideNow(btnHome);
    for (auto& s : listStars) popup_parts::HideNow(s);
    // Stopped before the value goes back to 0, or a sweep still running would write over it.
    StopSlider();
    if (engine::Slider* s = sliderReward.Get()) s->SetValueWithoutNotify(0);
    // Ends any reveal or closing step left over from before. It has to come ahead of StartRoutine
    // below, which it would otherwise cancel too.
    StopAllRoutines();
    // The celebration starts with the popup: the win sound and the confetti.
    if (SoundManager::instance) SoundManager::instance->PlaySound_Win();
    for (auto& fx : fxConfetti)
        if (engine::ParticleBurst* b = fx.Get()) b->Play();
    StartRoutine(ShowViews_IEnumerator());
}

// Missing stars shorten the wait: with three stars the x-reward button comes at 0.8 s and the
// plain claim at 1.1 s, with one star or none at 0.6 s and 0.9 s.
engine::Routine WinPopup2::ShowViews_IEnumerator() {
    co_await engine::WaitSeconds{0.1f};
    popup_parts::Show(popupReward);
    co_await engine::WaitSeconds{0.4f};
    if (countStar >= 1) RevealStar(0);
    if (countStar >= 2) {
        co_await engine::WaitSeconds{0.1f};
        RevealStar(1);
        if (countStar >= 3) {
            co_await engine::WaitSeconds{0.1f};
            RevealStar(2);
        }
    }
    co_await engine::WaitSeconds{0.1f};
    popup_parts::Show(btnClaimxReward);
    InitSlider_Reward();
    // Input opens only once the sweep runs, so a tap has a moving multiplier to stop.
    SetLocked(false);
    co_await engine::WaitSeconds{0.3f};
    popup_parts::Show(btnClaim);
}

void WinPopup2::RevealStar(size_t i) {
    if (SoundManager::instance) SoundManager::instance->PlaySound_WinStarPop();
    popup_parts::Show(listStars[i]);
}

void WinPopup2::InitSlider_Reward() {
    engine::Slider* slider = sliderReward.Get();
    if (!slider) return;
    StopSlider();
    // The getter and setter go through a weak reference: a slider that has gone reads as 0 and is
    // not written.
    const engine::WeakRef<engine::Slider> ref = sliderReward;
    // 0 -> 1 in a second, and back: one sweep over the bar and back takes two seconds.
    sliderTween_ = engine::Tweens()
                       .To(slider->AsTarget(), [ref] { return ref ? ref->Value() : 0.0f; },
                           [ref](float v) {
                               if (engine::Slider* s = ref.Get()) s->SetValue(v);
                           },
                           1.0f, 1.0f)
                       .SetEase(engine::Ease::Linear)
                       .SetLoops(-1, engine::LoopType::Yoyo)
                       .OnUpdate([this] { Slider_UpdateValue(); });
}

void WinPopup2::StopSlider() { sliderTween_.Kill(); }

// Runs on each tween update and keeps xReward equal to what the label promises. At slider value
// 0.45 the multiplier is 5, so a base of 5 coins shows "+25".
void WinPopup2::Slider_UpdateValue() {
    engine::Slider* slider = sliderReward.Get();
    if (!slider) return;
    xReward = MultiplierAt(slider->Value());
    if (engine::TextLabel* t = txtClaimxRewardCoin.Get()) t->SetText(fmt::format("+{}", xReward * coinValue));
}

// Shared end of both claims. claimed_ goes up before the coins are stored, so a later tap or video
// answer finds the reward taken.
void WinPopup2::PayReward(int coins, const engine::WeakRef<FKUIButton>& from) {
    claimed_ = true;
    // Without a stored claim no coins fly; the caller still goes on to hide the panel.
    if (!player_actions::ClaimCoins(coins).Done()) return;
    // The coins fly from the button into the screen's counter, which counts up as they land.
    CoinFlight::LaunchFrom(from ? from->GetNode() : GetNode(), coins);
}

void WinPopup2::TouchClaim() {
    if (claimed_) return;  // paid once; the popup has moved on
    SetLocked(true);
    StopSlider();
    PayReward(coinValue, btnClaim);
    StartRoutine(Claim_Finished());
}

// Killing the sweep also ends the calls of Slider_UpdateValue, so xReward holds its last value
// until the video's answer uses it.
void WinPopup2::TouchClaimxReward_Start() {
    // The multiplier under the pointer at the tap is the one paid.
    SetLocked(true);
    StopSlider();
}

void WinPopup2::TouchClaimxReward() {
    if (claimed_) return;
    SetLocked(true);
    StopSlider();
    if (!reward_video::IsAvailable()) {
        // Unlocking leaves the plain claim open. The pointer stays stopped, so another tap on this
        // button keeps the same multiplier.
        SetLocked(false);
        NotificationPopup::AddNotification("No Video Available!");
        return;
    }
    const int request = ++videoRequest_;
    // The answer may come after the popup has gone, so the callback holds a weak reference and the
    // request's number instead of this.
    const engine::WeakRef<WinPopup2> self(this);
    reward_video::Show([self, request](bool success) {
        // An answer for a popup that closed or a scene that was left, a repeated answer, or the
        // answer of an earlier request pays nothing.
        WinPopup2* popup = self.Get();
        if (!popup || !popup->IsOnScreen() || popup->videoRequest_ != request || popup->claimed_) return;
        popup->videoRequest_ = 0;
        if (success) {
            // The product is formed only now, from values that stood still during the video: 5
            // coins at x4 pay 20.
            popup->PayReward(popup->coinValue * popup->xReward, popup->btnClaimxReward);
            popup->StartRoutine(popup->Claim_Finished());
        } else {
            // claimed_ is still false here, so either button can be tried again.
            popup->SetLocked(false);
            NotificationPopup::AddNotification("Claim Reward Fail!");
        }
    });
}

// Only starts the hide; the step to the action panel comes from the hide's completion callback.
engine::Routine WinPopup2::Claim_Finished() {
    co_await engine::WaitSeconds{0.2f};
    if (FKUIView* v = popupReward.Get()) v->HideView();
}

void WinPopup2::PopupReward_HideView_Finished() { StartRoutine(OpenPopup_Action()); }

engine::Routine WinPopup2::OpenPopup_Action() {
    SetLocked(true);
    popup_parts::Show(popupAction);
    co_await engine::WaitSeconds{0.1f};
    popup_parts::Show(btnNextLevel);
    SetLocked(false);
    co_await engine::WaitSeconds{2.0f};
    popup_parts::Show(btnHome);
}

void WinPopup2::TouchNextLevel() {
    SetLocked(true);
    API::ShowInterstitial();
    // With an owner the next level starts through it; without one the game scene is loaded afresh.
    if (PopupOwner* owner = OwnerOf(*this)) owner->SetNextGame();
    else scene_exit::Load("Play");
}

void WinPopup2::TouchHome() {
    // Asked before the lock goes up, because nothing here takes it down again: a load that cannot
    // happen would leave the popup blocked.
    if (!scene_exit::CanLoad("Menu")) return;
    SetLocked(true);
    API::ShowInterstitial();
    scene_exit::Load("Menu");
}

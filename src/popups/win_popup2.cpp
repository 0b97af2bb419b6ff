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

int WinPopup2::CoinValueOfStars(int stars, int current) {
    switch (stars) {
        case 1: return 2;
        case 2: return 3;
        case 3: return 5;
        default: return current;
    }
}

int WinPopup2::MultiplierAt(float v) {
    if (v < 0.114f) return 2;
    if (v < 0.24f) return 3;
    if (v < 0.4f) return 4;
    if (v < 0.6f) return 5;
    if (v < 0.76f) return 4;
    if (v < 0.886f) return 3;
    return 2;
}

void WinPopup2::OnDestroy() {
    sliderTween_.Kill();
}

BoundNodes WinPopup2::LayoutBinds() {
    static constexpr std::string_view kBinds[] = {
        "lockGroup", "star1", "star2", "star3", "bgStars", "popupReward", "sliderReward", "btnClaim",
        "txtClaimCoin", "btnClaimxReward", "txtClaimxRewardCoin", "popupAction", "btnNextLevel", "btnHome",
        "fxConfettiLeft", "fxConfettiRight"};
    return kBinds;
}

void WinPopup2::Bind(const Layout& layout) {
    lockGroup = engine::WeakRef<engine::Node>(layout.Find("lockGroup"));
    for (size_t i = 0; i < listStars.size(); ++i)
        listStars[i] = engine::WeakRef<FKUIView>(layout.Get<FKUIView>(fmt::format("star{}", i + 1)));
    bgStars = engine::WeakRef<engine::Node>(layout.Find("bgStars"));
    popupReward = engine::WeakRef<FKUIView>(layout.Get<FKUIView>("popupReward"));
    sliderReward = engine::WeakRef<engine::Slider>(layout.Get<engine::Slider>("sliderReward"));
    btnClaim = engine::WeakRef<FKUIButton>(layout.Get<FKUIButton>("btnClaim"));
    txtClaimCoin = engine::WeakRef<engine::TextLabel>(layout.Get<engine::TextLabel>("txtClaimCoin"));
    btnClaimxReward = engine::WeakRef<FKUIButton>(layout.Get<FKUIButton>("btnClaimxReward"));
    txtClaimxRewardCoin = engine::WeakRef<engine::TextLabel>(layout.Get<engine::TextLabel>("txtClaimxRewardCoin"));
    popupAction = engine::WeakRef<FKUIView>(layout.Get<FKUIView>("popupAction"));
    btnNextLevel = engine::WeakRef<FKUIButton>(layout.Get<FKUIButton>("btnNextLevel"));
    btnHome = engine::WeakRef<FKUIButton>(layout.Get<FKUIButton>("btnHome"));

    // Thrown up and inwards from the lower corners, so the pieces rain over the panel.
    fxConfetti[0] = engine::WeakRef<engine::ParticleBurst>(
        popup_parts::MakeConfetti(layout.Find("fxConfettiLeft"), 60, 2000, 70, 30, 0xC0FE771ull));
    fxConfetti[1] = engine::WeakRef<engine::ParticleBurst>(
        popup_parts::MakeConfetti(layout.Find("fxConfettiRight"), 60, 2000, 110, 30, 0xC0FE772ull));

    const engine::TargetRef me = AsTarget();
    popup_parts::OnClick(btnClaim, me, [this] { TouchClaim(); });
    popup_parts::OnClickStart(btnClaimxReward, me, [this] { TouchClaimxReward_Start(); });
    popup_parts::OnClick(btnClaimxReward, me, [this] { TouchClaimxReward(); });
    popup_parts::OnClick(btnNextLevel, me, [this] { TouchNextLevel(); });
    popup_parts::OnClick(btnHome, me, [this] { TouchHome(); });
    if (FKUIView* v = popupReward.Get())
        v->HideBehavior.onCallback_Completed.AddListener(me, [this] { PopupReward_HideView_Finished(); });
}

void WinPopup2::ShowWinPopup(int _level, int _countStar, int _coinValue) {
    (void)_coinValue;  // the reward is the popup's own table of stars
    if (IsOnScreen()) {
        engine::log::Err(kTag, "already showing the win of level {}; a second win is ignored", level);
        return;
    }
    level = _level;
    countStar = _countStar;
    coinValue = CoinValueOfStars(countStar, coinValue);
    engine::log::Info(kTag, "coinValue {}", coinValue);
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
    StopSlider();
    if (engine::Slider* s = sliderReward.Get()) s->SetValueWithoutNotify(0);
    StopAllRoutines();
    // The celebration starts with the popup: the win sound and the confetti.
    if (SoundManager::instance) SoundManager::instance->PlaySound_Win();
    for (auto& fx : fxConfetti)
        if (engine::ParticleBurst* b = fx.Get()) b->Play();
    StartRoutine(ShowViews_IEnumerator());
}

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

void WinPopup2::Slider_UpdateValue() {
    engine::Slider* slider = sliderReward.Get();
    if (!slider) return;
    xReward = MultiplierAt(slider->Value());
    if (engine::TextLabel* t = txtClaimxRewardCoin.Get()) t->SetText(fmt::format("+{}", xReward * coinValue));
}

void WinPopup2::PayReward(int coins, const engine::WeakRef<FKUIButton>& from) {
    claimed_ = true;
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
        SetLocked(false);
        NotificationPopup::AddNotification("No Video Available!");
        return;
    }
    const int request = ++videoRequest_;
    const engine::WeakRef<WinPopup2> self(this);
    reward_video::Show([self, request](bool success) {
        // An answer for a popup that closed or a scene that was left, a repeated answer, or the
        // answer of an earlier request pays nothing.
        WinPopup2* popup = self.Get();
        if (!popup || !popup->IsOnScreen() || popup->videoRequest_ != request || popup->claimed_) return;
        popup->videoRequest_ = 0;
        if (success) {
            popup->PayReward(popup->coinValue * popup->xReward, popup->btnClaimxReward);
            popup->StartRoutine(popup->Claim_Finished());
        } else {
            popup->SetLocked(false);
            NotificationPopup::AddNotification("Claim Reward Fail!");
        }
    });
}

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
    if (PopupOwner* owner = OwnerOf(*this)) owner->SetNextGame();
    else scene_exit::Load("Play");
}

void WinPopup2::TouchHome() {
    if (!scene_exit::CanLoad("Menu")) return;
    SetLocked(true);
    API::ShowInterstitial();
    scene_exit::Load("Menu");
}

/*
 * Runs the lost-level popup in two stages: a reward panel that sells a revive for a video or
 * coins, and an action panel with restart and home. A first loss starts at the reward panel, a
 * loss after a revive goes straight to the action panel. Both ways out of the reward panel hide
 * it, and rewardAction, set before the hide, tells the hide's completion whether to leave the
 * screen or open the action panel. The revived_ flag and the awaited request number keep one
 * opening from reviving twice.
 */
#include "popups/lose_popup2.h"

#include "ads/api.h"
#include "audio/sound_manager.h"
#include "data/config.h"
#include "data/player_actions.h"
#include "engine/log.h"
#include "popups/popup_parts.h"
#include "popups/reward_video.h"
#include "popups/scene_exit.h"
#include "popups/popup_owner.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "ui/layout.h"
#include "ui/notification_popup.h"

namespace {
constexpr const char* kTag = "LosePopup2";
}

std::span<const NodeBind<LosePopup2>> LosePopup2::LayoutBinds() {
    using P = LosePopup2;
    static constexpr NodeBind<P> kNodes[] = {
        Blocker<P>("lockGroup"),
        Into<&P::popupReward>("popupReward"),
        Into<&P::txtCleanAllBoxs>("txtCleanAllBoxs"),
        Into<&P::btnContinue_Video>("btnContinue_Video"),
        Into<&P::btnContinue_Coin>("btnContinue_Coin"),
        Into<&P::btnNoThanks>("btnNoThanks"),
        Into<&P::popupAction>("popupAction"),
        Into<&P::btnRestart>("btnRestart"),
        Into<&P::btnHome>("btnHome")};
    return kNodes;
}

void LosePopup2::Bind(const Layout&) {
    const engine::TargetRef me = AsTarget();
    popup_parts::OnClick(btnContinue_Video, me, [this] { TouchContinue_Video(); });
    popup_parts::OnClick(btnContinue_Coin, me, [this] { TouchContinue_Coin(); });
    popup_parts::OnClick(btnNoThanks, me, [this] { TouchNoThank(); });
    popup_parts::OnClick(btnRestart, me, [this] { TouchRestart(); });
    popup_parts::OnClick(btnHome, me, [this] { TouchHome(); });
    // The reward panel's hide drives the next stage, so that stage begins only when the animation
    // is over.
    if (FKUIView* v = popupReward.Get())
        v->HideBehavior.onCallback_Completed.AddListener(me, [this] { PopupReward_HideView_Finished(); });
}

void LosePopup2::ShowLosePopup(int _level, bool _isRevive) {
    if (SoundManager::instance) SoundManager::instance->PlaySound_GameOver();
    level = _level;
    isRevive = _isRevive;
    // The popup object is reused between openings, so the revive guard and the awaited request
    // start afresh; an answer still due from the last opening then finds no request awaited.
    revived_ = false;
    videoRequest_ = 0;
    // Stops a routine of an earlier opening, which could otherwise show its buttons over the reset
    // parts below.
    StopAllRoutines();
    BeginOpen();
    popup_parts::HideNow(popupReward);
    popup_parts::HideNow(btnContinue_Video);
    popup_parts::HideNow(btnContinue_Coin);
    popup_parts::HideNow(btnNoThanks);
    popup_parts::HideNow(popupAction);
    popup_parts::HideNow(btnRestart);
    popup_parts::HideNow(btnHome);
    if (isRevive) StartRoutine(OpenPopup_Action());
    else StartRoutine(ShowViews());
}

engine::Routine LosePopup2::ShowViews() {
    co_await engine::WaitSeconds{0.1f};
    popup_parts::Show(popupReward);
    // Without the video offer its 0.1 s step is skipped too: the coin button comes at 0.2 s
    // instead of 0.3 s, and "no thanks" at 2.7 s instead of 2.8 s.
    if (Config::CheckDaily_FreeRevive()) {
        co_await engine::WaitSeconds{0.1f};
        popup_parts::Show(btnContinue_Video);
    }
    co_await engine::WaitSeconds{0.1f};
    popup_parts::Show(btnContinue_Coin);
    // Input opens before the last wait, so a revive can be taken while "no thanks" is still to
    // come.
    SetLocked(false);
    co_await engine::WaitSeconds{2.5f};
    popup_parts::Show(btnNoThanks);
}

// Common end of both revives. The flag goes up first, so later taps on the revive and "no thanks"
// buttons return at once; rewardAction must be set before the hide, whose completion reads it.
void LosePopup2::Revive() {
    revived_ = true;
    rewardAction = REWARD_ACTION::REVIVE;
    if (FKUIView* v = popupReward.Get()) v->HideView();
    if (PopupOwner* owner = OwnerOf(*this)) owner->Revive();
}

void LosePopup2::TouchContinue_Video() {
    if (revived_) return;
    SetLocked(true);
    if (!reward_video::IsAvailable()) {
        SetLocked(false);
        NotificationPopup::AddNotification("No Video Available!");
        return;
    }
    // The number marks this request as the awaited one. Non-zero also makes TouchContinue_Coin
    // refuse, so coins are not taken while a video may still pay for the revive.
    const int request = ++videoRequest_;
    // A weak reference instead of this, because the answer can come after the popup has been
    // destroyed.
    const engine::WeakRef<LosePopup2> self(this);
    reward_video::Show([self, request](bool success) {
        // Only the awaited answer, while this popup still offers the revive, counts: a late,
        // repeated or stale answer revives nothing.
        LosePopup2* popup = self.Get();
        if (!popup || !popup->IsOnScreen() || popup->videoRequest_ != request || popup->revived_) return;
        // Cleared before the outcome is looked at: a repeat of the same answer no longer matches,
        // and after a failure the coin button works again.
        popup->videoRequest_ = 0;
        if (!success) {
            popup->SetLocked(false);
            NotificationPopup::AddNotification("Revive Fail!");
            return;
        }
        engine::log::Info(kTag, "111111111111111111111111111");
        popup->Revive();
        player_actions::ReviveForVideo();  // a stamp only: the revive by video has no daily limit
        API::LogEvent("AdsManager", {{"Type", "Reward"}, {"Action", "DailyFreeRevive"}});
    });
}

void LosePopup2::TouchContinue_Coin() {
    if (revived_ || videoRequest_ != 0) return;
    // The coins are taken by this call, so the outcomes below must be sorted before reviving. Too
    // few coins opens the shop and leaves this popup as it is, ready for another try; another
    // failure does nothing.
    const player_actions::Result paid = player_actions::ReviveForCoins();
    if (paid.outcome == player_actions::Outcome::NotEnoughCoins) {
        if (PopupOwner* owner = OwnerOf(*this)) owner->OpenShopPopup();
        return;
    }
    if (!paid.Done()) return;
    // The blocker goes up with the coins taken: a second tap while the panel hides must neither
    // charge again nor revive twice.
    SetLocked(true);
    Revive();
}

void LosePopup2::TouchNoThank() {
    if (revived_) return;
    SetLocked(true);
    // Tells PopupReward_HideView_Finished to go on to restart and home instead of closing the
    // popup.
    rewardAction = REWARD_ACTION::CLOSE;
    if (FKUIView* v = popupReward.Get()) v->HideView();
}

void LosePopup2::PopupReward_HideView_Finished() {
    engine::log::Info(kTag, "PopupReward_HideView_FinishedPopupReward_HideView_Finished");
    if (rewardAction == REWARD_ACTION::CLOSE) {
        StartRoutine(OpenPopup_Action());
        return;
    }
    // Play resumes with the revive once this popup has gone, unless another still holds it.
    Deactivate();
}

// Reached after "no thanks" or directly on a loss after a revive. The blocker covers the swap of
// panels and drops with the restart button; home follows 2 s later, 2.1 s after the panel.
engine::Routine LosePopup2::OpenPopup_Action() {
    SetLocked(true);
    popup_parts::Show(popupAction);
    co_await engine::WaitSeconds{0.1f};
    popup_parts::Show(btnRestart);
    SetLocked(false);
    co_await engine::WaitSeconds{2.0f};
    popup_parts::Show(btnHome);
}

void LosePopup2::TouchRestart() {
    SetLocked(true);
    API::ShowInterstitial();
    scene_exit::Replay(*this);
}

void LosePopup2::TouchHome() {
    // Checked before the blocker and the ad: if the menu cannot be loaded, the popup stays usable
    // and no ad is asked for.
    if (!scene_exit::CanLoad("Menu")) return;
    SetLocked(true);
    API::ShowInterstitial();
    scene_exit::Load("Menu");
}

/*
 * An opening copies the reward list, hides the parts, clones one entry per reward and starts a
 * routine that reveals everything in steps. Collecting or a watched video then pays through
 * ClaimRewards, refreshes the owner's counters and closes the panel. Two flags steer the payment:
 * credited_ says the rewards were paid before the opening, and granted_ says this opening has been
 * settled, so whichever of the two ways comes second does nothing.
 */
#include "popups/reward_popup.h"

#include "popups/coin_flight.h"

#include "ads/api.h"
#include "audio/sound_manager.h"
#include "data/config.h"
#include "data/player_actions.h"
#include "engine/log.h"
#include "engine/node_tweens.h"
#include "engine/text_label.h"
#include "popups/economy_parts.h"
#include "popups/economy_video.h"
#include "popups/reward_video.h"
#include "popups/popup_owner.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "ui/layout.h"
#include "ui/notification_popup.h"

using economy_parts::HidePart;
using economy_parts::NodeOf;
using economy_parts::ShowPart;

namespace {
SoundManager* Sounds() { return SoundManager::instance; }
}  // namespace

std::span<const NodeBind<RewardPopup>> RewardPopup::LayoutBinds() {
    using P = RewardPopup;
    static constexpr NodeBind<P> kNodes[] = {
        Into<&P::btnClose>("btnClose"),
        Into<&P::popup>("popup"),
        Blocker<P>("lockGroup"),
        Into<&P::objLight>("objLight"),
        Into<&P::txtCollect>("txtCollect"),
        Into<&P::contentReward>("contentReward"),
        {"templates", [](P& p, const Layout& l, std::string_view n) { p.templates.Build(l.Find(n)); }}};
    return kNodes;
}

void RewardPopup::Start() {
    if (FKUIButton* b = btnClose.Get()) b->OnPointerClickCallBack_Completed.AddListener(AsTarget(), [this] { TouchClose(); });
}

void RewardPopup::OpenRewardPopup(const std::vector<ConfigItemShopData>& _listDatas, bool _isShowCollectx2,
                                  bool credited) {
    // Copied because the list is read again when the player collects, when the caller's own may be
    // gone.
    listDatas = _listDatas;
    credited_ = credited;
    BeginOpen();
    isShowCollectx2 = _isShowCollectx2;
    granted_ = false;
    InitViews();
}

void RewardPopup::InitViews() {
    if (SoundManager* s = Sounds()) s->PlaySound_Reward();
    SetLocked(false);
    HidePart(NodeOf(popup.Get()));
    HidePart(NodeOf(btnClose.Get()));
    economy_parts::ClearChildren(contentReward.Get());
    if (engine::Node* light = objLight.Get()) {
        engine::DOKill(light);
        light->SetLocalScale({0, 0, 1});
    }
    // A kind without a template gets no entry, yet its reward stays in listDatas and is still
    // passed to ClaimRewards.
    for (const ConfigItemShopData& d : listDatas) templates.Create(d, contentReward.Get());
    economy_parts::LayoutRow(contentReward.Get(), 230.0f);
    // A reveal still running from an earlier opening would show the parts that were just hidden.
    StopAllRoutines();
    StartRoutine(ShowTimeline());
}

engine::Routine RewardPopup::ShowTimeline() {
    const economy_parts::Timeline timeline;
    co_await timeline.At(0.1f);
    ShowPart(NodeOf(popup.Get()));
    co_await timeline.At(0.2f);
    if (engine::Node* light = objLight.Get())
        engine::DOScale(light, 1.0f, 0.3f).SetEase(engine::Ease::OutBack);
    co_await timeline.At(0.6f);
    lightTurn_ = economy_parts::StartLightTurn(objLight.Get());
    if (engine::Node* content = contentReward.Get())
        for (const auto& c : content->Children()) {
            // The child list can still hold destroyed nodes; skipping them keeps the pop sounds to
            // the entries of this opening.
            if (c->IsDestroyed()) continue;
            if (auto* item = c->GetComponent<RewardItem>()) {
                item->ShowView();
                if (SoundManager* s = Sounds()) s->PlaySound_WinStarPop();
            }
        }
    co_await timeline.At(1.0f);
    ShowPart(NodeOf(btnClose.Get()));
}

void RewardPopup::TouchClose() {
    if (granted_ || !IsOnScreen()) return;
    // Set before paying, so a second tap during the closing delay returns at the check above.
    granted_ = true;
    if (SoundManager* s = Sounds()) s->PlaySound_Cash();
    if (!credited_) {
        const player_actions::PaidResult paid = player_actions::ClaimRewards(listDatas, false);
        // Coins the wheel credited show already; these fly into the counter.
        CoinFlight::LaunchFrom(NodeOf(btnClose.Get()), CoinFlight::CoinsOf(paid.rewards));
    }
    SetLocked(true);
    if (PopupOwner* owner = OwnerOf(*this)) owner->SetUpdate_CountItem();
    // This has to come before StartRoutine, or it would stop CloseAfter as well.
    StopAllRoutines();
    StartRoutine(CloseAfter(0.1f));
}

engine::Routine RewardPopup::CloseAfter(float seconds) {
    co_await engine::WaitSeconds{seconds};
    ClosePanel(popup.Get(), [this] { HidePopup_Finished(); });
}

void RewardPopup::TouchWatchAds() {
    if (granted_ || !IsOnScreen()) return;
    if (!reward_video::IsAvailable()) {
        NotificationPopup::AddNotification(kNoVideoAvailable);
        return;
    }
    SetLocked(true);
    RequestRewardVideo(*this, [this](bool success) {
        // Unlocked first, because WatchAds_Finished locks the popup again for its closing and a
        // later unlock would undo that.
        SetLocked(false);
        if (success) WatchAds_Finished();
    });
}

// Brings the total to double: 50 coins not yet credited are claimed as 100, while 50 already
// credited are claimed once more as 50. A late or repeated video answer finds granted_ set and
// pays nothing.
void RewardPopup::WatchAds_Finished() {
    if (granted_) return;
    granted_ = true;
    if (SoundManager* s = Sounds()) s->PlaySound_Cash();
    // Twice the rewards in all: once more when they were credited already.
    const player_actions::PaidResult paid = player_actions::ClaimRewards(listDatas, !credited_);
    CoinFlight::LaunchFrom(NodeOf(btnClose.Get()), CoinFlight::CoinsOf(paid.rewards));
    SetLocked(true);
    StopAllRoutines();
    ClosePanel(popup.Get(), [this] { HidePopup_Finished(); });
    if (PopupOwner* owner = OwnerOf(*this)) owner->SetUpdate_CountItem();
    API::LogEvent("AdsManager", {{"Type", "Reward"}, {"Action", "RewardPopUp"}});
}

// Runs as the panel's closing callback, so the light keeps turning while the panel closes and
// stops afterwards.
void RewardPopup::HidePopup_Finished() {
    lightTurn_.Kill();
}

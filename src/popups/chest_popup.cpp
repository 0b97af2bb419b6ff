/*
 * Shows the chest's rewards and hands them over after a reward video. OpenChestPopup fetches the
 * rewards, resets the animated parts and starts OpenTimeline, which shakes the closed chest,
 * bursts confetti and reveals the rewards and then the buttons. A successful video leads through
 * WatchAds_Finished to player_actions::CollectChest, the step that pays; collected_ marks that and
 * blocks a second payment. Both collecting and closing end in HidePopup_Finished, which stops the
 * effects and reports collected_ to the listeners.
 */
#include "popups/chest_popup.h"

#include "popups/coin_flight.h"

#include <algorithm>

#include "ads/api.h"
#include "audio/sound_manager.h"
#include "data/config.h"
#include "data/player_actions.h"
#include "engine/log.h"
#include "engine/node_tweens.h"
#include "engine/particle_burst.h"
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
constexpr std::string_view kTag = "ChestPopup";
// Where the closed chest comes from and where it shakes (inside the chest group).
constexpr engine::Vec3 kChestFrom{390, -173, 0};
constexpr engine::Vec3 kChestAt{0, -338, 0};
SoundManager* Sounds() { return SoundManager::instance; }

// Prepares a burst on a node left inactive, to be activated and played by the timeline. Particles
// start between half of speed and speed, so 1100 gives 550 to 1100.
engine::ParticleBurst* MakeBurst(engine::Node* n, int count, float speed, float direction, float spread) {
    auto* fx = n->AddComponent<engine::ParticleBurst>();
    fx->SetTexture("UI/Common/confetti");
    fx->SetSortingLayer("Popup");
    fx->SetSortingOrder(5);
    fx->count = count;
    fx->speedMin = speed * 0.5f;
    fx->speedMax = speed;
    fx->direction = direction;
    fx->spread = spread;
    fx->lifetimeMin = 0.8f;
    fx->lifetimeMax = 1.6f;
    fx->startSizeMin = 20;
    fx->startSizeMax = 36;
    fx->gravity = {0, -900};
    fx->angularSpeedMax = 360;
    fx->colorA = engine::Color{1, 0.85f, 0.2f, 1};
    fx->colorB = engine::Color{1, 0.35f, 0.55f, 1};
    fx->playOnEnable = false;
    n->SetActive(false);
    return fx;
}
}  // namespace

std::span<const NodeBind<ChestPopup>> ChestPopup::LayoutBinds() {
    using P = ChestPopup;
    // The plain entries bind a node to a field; the lambda entries build something from the node,
    // the reward templates or a burst.
    static constexpr NodeBind<P> kNodes[] = {
        Into<&P::btnClose>("btnClose"),
        Into<&P::btnWatchAds>("btnWatchAds"),
        Into<&P::popup>("popup"),
        Blocker<P>("lockGroup"),
        Into<&P::objLight>("objLight"),
        Into<&P::objChest>("objChest"),
        Into<&P::objChest2>("objChest2"),
        Into<&P::contentReward>("contentReward"),
        {"templates", [](P& p, const Layout& l, std::string_view n) { p.templates.Build(l.Find(n)); }},
        {"fx1", [](P& p, const Layout& l, std::string_view n) { p.fx1 = MakeBurst(l.Find(n), 40, 1100, 60, 60); }},
        {"fx2", [](P& p, const Layout& l, std::string_view n) { p.fx2 = MakeBurst(l.Find(n), 40, 1100, 120, 60); }},
        {"fx3", [](P& p, const Layout& l, std::string_view n) { p.fx3 = MakeBurst(l.Find(n), 30, 700, 90, 360); }}};
    return kNodes;
}


void ChestPopup::Start() {
    if (FKUIButton* b = btnClose.Get()) b->OnPointerClickCallBack_Completed.AddListener(AsTarget(), [this] { TouchClose(); });
    if (FKUIButton* b = btnWatchAds.Get())
        b->OnPointerClickCallBack_Completed.AddListener(AsTarget(), [this] { TouchWatchAds(); });
}

bool ChestPopup::OpenChestPopup(bool isFullStar, std::function<void(bool collected)> onceClosed) {
    // The plain overload clears onceClosed_, so the callback is stored only after it succeeds; on
    // false the callback is dropped and never called.
    if (!OpenChestPopup(isFullStar)) return false;
    onceClosed_ = std::move(onceClosed);
    return true;
}

bool ChestPopup::OpenChestPopup(bool isFullStar) {
    // Returns before anything is touched, so a second request leaves the open popup's rewards and
    // callback as they are.
    if (IsOnScreen()) return false;
    onceClosed_ = nullptr;
    // The full chest's rewards are drawn once, at its first opening, and kept with it: every
    // opening until they are collected shows the same ones.
    player_actions::PaidResult held = player_actions::ChestRewards(isFullStar);
    if (!held.Done()) {
        engine::log::Info(kTag, "the chest holds {}/{} stars; it opens when full", Config::GetChestCountStar(),
                          Config::CHEST_STAR_MAX);
        return false;
    }
    listDatas = std::move(held.rewards);
    isFullStar_ = isFullStar;
    collected_ = false;
    BeginOpen();
    if (SoundManager* s = Sounds()) s->PlaySound_Popup();
    SetLocked(false);
    HidePart(NodeOf(popup.Get()));
    HidePart(NodeOf(btnWatchAds.Get()));
    HidePart(NodeOf(btnClose.Get()));
    // The button is disabled when no video is available at opening; TouchWatchAds asks again,
    // since that may have changed by the time of the tap.
    if (FKUIButton* b = btnWatchAds.Get()) b->SetInteractable(reward_video::IsAvailable());
    economy_parts::ClearChildren(contentReward.Get());
    for (engine::Node* n : {objLight.Get(), objChest.Get(), objChest2.Get()})
        if (n) {
            // A tween left from an earlier opening would keep writing over the values reset here.
            engine::DOKill(n);
            n->SetLocalScale({0, 0, 1});
            n->SetLocalRotation(0);
        }
    if (engine::Node* c = objChest2.Get()) c->SetLocalPosition(kChestFrom);
    for (const ConfigItemShopData& d : listDatas) templates.Create(d, contentReward.Get());
    // Runs after the items are created, since it lays out the children of the row.
    economy_parts::LayoutRow(contentReward.Get(), 210.0f);
    StopAllRoutines();
    StartRoutine(OpenTimeline());
    return true;
}

engine::Routine ChestPopup::OpenTimeline() {
    const economy_parts::Timeline timeline;
    if (engine::Node* c = objChest2.Get()) {
        c->SetActive(true);
        c->SetLocalScale({0.35f, 0.35f, 1});
        engine::DOLocalMove(c, kChestAt, 0.3f).SetEase(engine::Ease::OutQuad);
        engine::DOScale(c, 1.0f, 0.3f).SetEase(engine::Ease::OutBack);
    }
    co_await timeline.At(0.5f);
    engine::log::Info(kTag, "AAAAAAAAAAAAA");
    if (engine::Node* c = objChest2.Get()) {
        // The shake lasts 2 s from 0.5 s, so it ends at 2.5 s, just before the panel shows at 2.6
        // s.
        engine::DOPunchPosition(c, {10, 10, 0}, 2.0f, 10, 3).SetEase(engine::Ease::InQuart);
        engine::DOPunchRotation(c, 20, 2.0f, 10, 3).SetEase(engine::Ease::InQuart);
    }
    co_await timeline.At(2.6f);
    ShowPart(NodeOf(popup.Get()));
    co_await timeline.At(2.7f);
    // The shaken chest goes away at the same moment as objChest and the light start growing from
    // zero.
    HidePart(objChest2.Get());
    for (auto* fx : {fx1.Get(), fx2.Get()})
        if (fx) {
            fx->GetNode()->SetActive(true);
            fx->Play();
        }
    if (SoundManager* s = Sounds()) s->PlaySound_PhaoGiay();
    for (engine::Node* n : {objLight.Get(), objChest.Get()})
        if (n) engine::DOScale(n, 1.0f, 0.3f).SetEase(engine::Ease::OutBack);
    co_await timeline.At(3.1f);
    // The handle is kept so that HidePopup_Finished can stop the turning.
    lightTurn_ = economy_parts::StartLightTurn(objLight.Get());
    if (auto* fx = fx3.Get()) {
        fx->GetNode()->SetActive(true);
        fx->Play();
    }
    // Children already marked destroyed are skipped, so only live reward items play their show.
    if (engine::Node* content = contentReward.Get())
        for (const auto& c : content->Children())
            if (!c->IsDestroyed())
                if (auto* item = c->GetComponent<RewardItem>()) item->ShowView();
    co_await timeline.At(3.5f);
    ShowPart(NodeOf(btnWatchAds.Get()));
    co_await timeline.At(6.5f);
    ShowPart(NodeOf(btnClose.Get()));
}

void ChestPopup::TouchWatchAds() {
    if (!IsOnScreen() || collected_ || IsLocked()) return;
    // The lock holds off further taps while the video is requested and shown; both the early
    // return and the callback release it.
    SetLocked(true);
    if (!reward_video::IsAvailable()) {
        SetLocked(false);
        NotificationPopup::AddNotification(kNoVideoAvailable);
        return;
    }
    RequestRewardVideo(*this, [this](bool success) {
        SetLocked(false);
        if (success) WatchAds_Finished();
    });
}

void ChestPopup::WatchAds_Finished() {
    // A repeated success must not pay twice.
    if (collected_) return;
    const player_actions::PaidResult paid = player_actions::CollectChest(isFullStar_);
    // When the payment is refused the popup stays open and uncollected.
    if (!paid.Done()) return;
    collected_ = true;
    if (SoundManager* s = Sounds()) s->PlaySound_Cash();
    CoinFlight::LaunchFrom(NodeOf(btnWatchAds.Get()), CoinFlight::CoinsOf(paid.rewards));
    // Keeps the steps still to come, such as the close button at 6.5 s, from showing on a panel
    // that is hiding.
    StopAllRoutines();
    ClosePanel(popup.Get(), [this] { HidePopup_Finished(); });
    if (PopupOwner* owner = OwnerOf(*this)) owner->SetUpdate_CountItem();
    API::LogEvent("AdsManager", {{"Type", "Reward"}, {"Action", "ChestCollect"}});
}

void ChestPopup::TouchClose() {
    ClosePanel(popup.Get(), [this] { HidePopup_Finished(); });
}

void ChestPopup::HidePopup_Finished() {
    lightTurn_.Kill();
    for (auto* fx : {fx1.Get(), fx2.Get(), fx3.Get()})
        if (fx) fx->GetNode()->SetActive(false);
    onClosed.Emit(collected_);
    // The callback is taken out of the member before it is called, so one that opens the chest
    // again can store a new callback without losing it. The explicit null is needed because a
    // moved-from std::function is left in an unspecified state.
    if (auto once = std::move(onceClosed_)) {
        onceClosed_ = nullptr;
        once(collected_);
    }
}

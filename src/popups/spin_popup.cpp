/*
 * A prize wheel whose result is fixed before it moves. Each opening shuffles the prizes over the
 * slots and reveals the parts in steps. A free spin after a video and a spin for coins both go
 * through WatchAds_Finished, which picks the slot, pays and saves, then starts a turn computed to
 * stop there. While the wheel turns, isSpin and the lock hold off further input, and keepSecret_
 * keeps the counters on their old amounts. SpinFinished undoes all three and hands the prize to
 * the owner's reward popup.
 */
#include "popups/spin_popup.h"

#include <cmath>

#include <fmt/format.h>

#include "ads/api.h"
#include "audio/sound_manager.h"
#include "data/config.h"
#include "data/economy_tables.h"
#include "data/player_actions.h"
#include "data/shown_balance.h"
#include "engine/log.h"
#include "engine/node_tweens.h"
#include "engine/random.h"
#include "engine/text_label.h"
#include "popups/economy_parts.h"
#include "popups/economy_video.h"
#include "popups/offer_wait.h"
#include "popups/reward_video.h"
#include "popups/popup_owner.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "ui/layout.h"
#include "ui/notification_popup.h"
#include "util/random_extension.h"

using economy_parts::HidePart;
using economy_parts::NodeOf;
using economy_parts::ShowPart;

namespace {
constexpr std::string_view kTag = "SpinPopup";
SoundManager* Sounds() { return SoundManager::instance; }
}  // namespace

void SpinItem::InitSpinItem(const ConfigItemShopData& data) {
    configItemShopData = data;
    if (engine::TextLabel* t = txtCountItem.Get()) t->SetText(fmt::format("+{}", data.countItem));
}

namespace {

// A wheel item's template: the item on the node, then its count label.
void AddSpinItem(SpinPopup& p, const Layout& l, std::string_view n) {
    p.itemTemplates.emplace_back(l.Find(n)->AddComponent<SpinItem>());
}
// Takes the template added last, so each count entry has to follow its own SpinItem entry
// directly.
void BindSpinItemCount(SpinPopup& p, const Layout& l, std::string_view n) {
    if (SpinItem* item = p.itemTemplates.back().Get()) item->txtCountItem = l.Get<engine::TextLabel>(n);
}

}  // namespace

// The order of the entries matters. The slots are listed by wheel position, the item templates by
// kind, because InitListItems uses shopItemType as their index, and the btnWatchAds/iconVideo
// entry creates the OfferWait that the two text entries after it extend.
std::span<const NodeBind<SpinPopup>> SpinPopup::LayoutBinds() {
    using P = SpinPopup;
    static constexpr NodeBind<P> kNodes[] = {
        Into<&P::btnClose>("btnClose"),
        Into<&P::btnWatchAds>("btnWatchAds"),
        Into<&P::btnCoin>("btnCoin"),
        Into<&P::popup>("popup"),
        Blocker<P>("lockGroup"),
        Into<&P::spinObj>("spinObj"),
        Into<&P::listItemsPos>("slot0"),
        Into<&P::listItemsPos>("slot1"),
        Into<&P::listItemsPos>("slot2"),
        Into<&P::listItemsPos>("slot3"),
        Into<&P::listItemsPos>("slot4"),
        Into<&P::listItemsPos>("slot5"),
        Into<&P::listItemsPos>("slot6"),
        Into<&P::listItemsPos>("slot7"),
        {"SpinItemCoin", AddSpinItem},
        {"SpinItemCoin/txtCountItem", BindSpinItemCount},
        {"SpinItemUndo", AddSpinItem},
        {"SpinItemUndo/txtCountItem", BindSpinItemCount},
        {"SpinItemSuggest", AddSpinItem},
        {"SpinItemSuggest/txtCountItem", BindSpinItemCount},
        {"SpinItemShuffle", AddSpinItem},
        {"SpinItemShuffle/txtCountItem", BindSpinItemCount},
        // The free spin's button says when the next one comes while the day's is used up.
        {"btnWatchAds/iconVideo",
         [](P& p, const Layout& l, std::string_view n) {
             FKUIButton* free = p.btnWatchAds.Get();
             if (!free) return;
             auto* wait = free->GetNode()->AddComponent<OfferWait>();
             wait->button = free;
             wait->secondsLeft = [] { return Config::GetSpinWaitLeft(); };
             wait->readyParts.emplace_back(l.Find(n));
             wait->waitText = "Free in {}";
             wait->refusedText = "Next free spin in {}";
             wait->waitPicture = "UI/Popup/btn_grey";
             p.freeWait_ = wait;
         }},
        {"btnWatchAds/txtFree",
         [](P& p, const Layout& l, std::string_view n) {
             if (OfferWait* wait = p.freeWait_.Get()) wait->readyParts.emplace_back(l.Find(n));
         }},
        {"btnWatchAds/txtWait", [](P& p, const Layout& l, std::string_view n) {
             if (OfferWait* wait = p.freeWait_.Get()) {
                 wait->waitParts.emplace_back(l.Find(n));
                 wait->waitLabel = l.Get<engine::TextLabel>(n);
             }
         }}};
    return kNodes;
}

void SpinPopup::Bind(const Layout&) {
    SpinWheelTable table = LoadSpinWheelTable();
    listDatas = std::move(table.listDatas);
    listPercents = std::move(table.listPercents);
}

void SpinPopup::Start() {
    auto bind = [this](const engine::WeakRef<FKUIButton>& b, void (SpinPopup::*fn)()) {
        if (FKUIButton* button = b.Get())
            button->OnPointerClickCallBack_Completed.AddListener(AsTarget(), [this, fn] { (this->*fn)(); });
    };
    bind(btnClose, &SpinPopup::TouchClose);
    bind(btnWatchAds, &SpinPopup::TouchWatchAds);
    bind(btnCoin, &SpinPopup::TouchSpinCoin);
}

void SpinPopup::OpenSpinPopup() {
    BeginOpen();
    // A hold left over from an earlier spin would keep the counters on outdated amounts.
    keepSecret_.Release();
    if (SoundManager* s = Sounds()) s->PlaySound_Popup();
    SetLocked(false);
    InitViews();
}

void SpinPopup::InitViews() {
    HidePart(NodeOf(popup.Get()));
    HidePart(NodeOf(btnWatchAds.Get()));
    HidePart(NodeOf(btnCoin.Get()));
    if (FKUIButton* b = btnWatchAds.Get()) b->SetInteractable(Config::CheckSpinAvaiable());
    if (OfferWait* wait = freeWait_.Get()) wait->Refresh();
    HidePart(NodeOf(btnClose.Get()));
    for (const auto& slot : listItemsPos) HidePart(slot.Get());
    InitListItems();
    // An unfinished reveal from the previous opening would show parts that were just hidden.
    StopAllRoutines();
    StartRoutine(RevealTimeline());
}

// Shuffles by drawing at random from a working copy and erasing each draw, so every prize of the
// table lands in listSpinDatas exactly once and listDatas keeps its order. A slot without a node
// or a template for its kind stays empty, but its prize keeps its index in listSpinDatas.
void SpinPopup::InitListItems() {
    for (const auto& slot : listItemsPos) economy_parts::ClearChildren(slot.Get());
    std::vector<ConfigItemShopData> work = listDatas;
    listSpinDatas.clear();
    for (size_t i = 0, n = work.size(); i < n; ++i) {
        const int pick = engine::random::Range(0, int(work.size()));
        listSpinDatas.push_back(work[size_t(pick)]);
        work.erase(work.begin() + pick);
    }
    for (size_t k = 0; k < listItemsPos.size() && k < listSpinDatas.size(); ++k) {
        engine::Node* slot = listItemsPos[k].Get();
        const size_t kind = size_t(listSpinDatas[k].shopItemType);
        SpinItem* tpl = kind < itemTemplates.size() ? itemTemplates[kind].Get() : nullptr;
        if (!slot || !tpl) continue;
        engine::Node* n = tpl->GetNode()->Clone(slot);
        n->SetLocalPosition({0, 0, 0});
        n->SetActive(true);
        n->GetComponent<SpinItem>()->InitSpinItem(listSpinDatas[k]);
    }
    uprightFor_ = NAN;  // the new labels are turned upright at the next frame
}

engine::Routine SpinPopup::RevealTimeline() {
    const economy_parts::Timeline timeline;
    co_await timeline.At(0.1f);
    ShowPart(NodeOf(popup.Get()));
    for (size_t k = 0; k < listItemsPos.size(); ++k) {
        // Slot 0 appears at 0.5 s and slot 7 at 0.5 + 0.7 = 1.2 s, ahead of the first button at
        // 1.5 s.
        co_await timeline.At(0.5f + 0.1f * float(k));
        if (SoundManager* s = Sounds()) s->PlaySound_WinStarPop();
        ShowPart(listItemsPos[k].Get());
    }
    co_await timeline.At(1.5f);
    ShowPart(NodeOf(btnWatchAds.Get()));
    co_await timeline.At(1.7f);
    ShowPart(NodeOf(btnCoin.Get()));
    co_await timeline.At(2.0f);
    ShowPart(NodeOf(btnClose.Get()));
}

void SpinPopup::TouchWatchAds() {
    if (!IsOnScreen() || isSpin || IsLocked()) return;
    // The free spin is due once a day: after any spin of this opening it is not.
    if (!Config::CheckSpinAvaiable()) {
        if (FKUIButton* b = btnWatchAds.Get()) b->SetInteractable(false);
        return;
    }
    if (!reward_video::IsAvailable()) {
        NotificationPopup::AddNotification(kNoVideoAvailable);
        return;
    }
    if (FKUIButton* b = btnWatchAds.Get()) b->SetInteractable(false);
    SetLocked(true);
    RequestRewardVideo(*this, [this](bool success) {
        // Unlocked before the spin starts, because StartSpin locks again; the other way round, the
        // controls would be open while the wheel turns.
        SetLocked(false);
        if (!success) return;
        WatchAds_Finished(0);
        API::LogEvent("AdsManager", {{"Type", "Reward"}, {"Action", "Spin"}});
    });
}

void SpinPopup::TouchSpinCoin() {
    if (!IsOnScreen() || isSpin || IsLocked()) return;
    // Paying and spinning happen inside this call. A shortage of coins leads to the shop, while
    // any other refusal leaves the popup as it is.
    if (WatchAds_Finished(Config::SPIN_PRICE) == player_actions::Outcome::NotEnoughCoins) {
        NotificationPopup::AddNotification("Not enough Coin!");
        if (PopupOwner* owner = OwnerOf(*this)) owner->OpenShopPopup();
    }
}

// A pick equal to the slot count wraps round to slot 0. Other values pass unchanged, so the caller
// still checks the range.
int SpinPopup::IndexFromPick(int r) { return r == int(SpinWheelTable::kSlots) ? 0 : r; }

// Brings an angle into the range from 0 up to but not including 360. fmod keeps the sign, so -90
// stays -90 and becomes 270 by the addition. A tiny negative such as -0.000001 rounds to exactly
// 360 when 360 is added, which the last line turns into 0; otherwise it would count as a ninth
// sector.
float SpinPopup::NormalizedAngle(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    return a >= 360.0f ? 0.0f : a;
}

// The amount to turn backwards so that the wheel rests at 45 degrees times index. From 30 degrees
// to slot 2: 30 - 90 = -60, normalized to 300, plus the whole turns. Turning back by 300 gives 30
// - 300 = -270, which is the same position as 90.
float SpinPopup::TurnDegrees(float startDegrees, int index) {
    return 360.0f * kWholeTurns + NormalizedAngle(NormalizedAngle(startDegrees) - 45.0f * float(index));
}

player_actions::Outcome SpinPopup::WatchAds_Finished(int price) {
    // Refused before any payment, since the pick below needs at least one prize to fall back on.
    if (listSpinDatas.empty()) return player_actions::Outcome::Refused;
    // The spin is decided and paid for here, before the wheel turns: its price (the coins, and
    // for every spin the stamp that starts the next free spin's 24-hour wait) and the prize in
    // one save. The reward popup shows what is the player's already.
    const player_actions::SpinResult paid = player_actions::PaySpin(price, [this] {
        const int r = fennik::RandomExtension::RandomPercentage(std::span<const float>(listPercents));
        indexResult = IndexFromPick(r);
        // With fewer prizes than slots a pick can land past the list; it then falls back to the
        // first prize, and the wheel stops there too because indexResult also sets the turn.
        if (indexResult < 0 || size_t(indexResult) >= listSpinDatas.size()) indexResult = 0;
        engine::log::Info(kTag, "indexResult{}", indexResult);
        // The counters on screen (the wheel's balance, the game's, the booster badges) keep
        // showing the amounts from before the spin until the wheel stops on the prize.
        keepSecret_ = ShownBalance::Take();
        return listSpinDatas[size_t(indexResult)];
    });
    if (!paid.Done()) {
        // Released on every refusal, whether or not the pick had already taken the hold, so the
        // counters do not stay frozen.
        keepSecret_.Release();
        return paid.outcome;
    }
    if (FKUIButton* b = btnWatchAds.Get()) b->SetInteractable(false);  // the free spin is used or restarted
    StartSpin();
    return paid.outcome;
}

// Runs after the spin is paid and saved, so a missing wheel node costs the player the animation
// and not the prize; the counters are then released at once.
void SpinPopup::StartSpin() {
    engine::Node* wheel = spinObj.Get();
    if (!wheel) {
        keepSecret_.Release();
        return;
    }
    SetLocked(true);
    isSpin = true;
    const float start = NormalizedAngle(wheel->LocalRotation());
    wheel->SetLocalRotation(start);
    // Starts from the sector the wheel is in, for example 50 degrees gives sector 1, so the first
    // tick sounds at a real crossing and not on the first frame.
    rotateSoundIndex = int(start / 45.0f);
    engine::DOKill(wheel);
    spin_ = engine::DOLocalRotate(wheel, -TurnDegrees(start, indexResult), kSpinSeconds, engine::RotateMode::LocalAxisAdd)
                .SetEase(engine::Ease::InOutExpo)
                .OnComplete([this] { SpinFinished(); });
}

// Turns each count label against the sum of the rotations above it: wheel 90, slot -45 and item 0
// add up to 45, so the label gets -45. Nothing is done while the wheel stands still. The NAN set
// by InitListItems equals no angle, which forces one pass for new labels even at an unchanged
// rotation.
void SpinPopup::KeepLabelsUpright() {
    engine::Node* wheel = spinObj.Get();
    if (!wheel || wheel->LocalRotation() == uprightFor_) return;
    uprightFor_ = wheel->LocalRotation();
    for (const auto& slotRef : listItemsPos) {
        engine::Node* slot = slotRef.Get();
        SpinItem* item = slot ? slot->GetComponentInChildren<SpinItem>() : nullptr;
        engine::TextLabel* text = item ? item->txtCountItem.Get() : nullptr;
        if (!text) continue;
        const float turned = uprightFor_ + slot->LocalRotation() + item->GetNode()->LocalRotation();
        text->GetNode()->SetLocalRotation(-turned);
    }
}

void SpinPopup::Update(float) {
    KeepLabelsUpright();
    if (!isSpin) return;
    engine::Node* wheel = spinObj.Get();
    if (!wheel) return;
    // Eight sectors of 45 degrees, numbered 0 to 7. However many are crossed within one frame, a
    // single tick plays.
    const int sector = int(NormalizedAngle(wheel->LocalRotation()) / 45.0f);
    if (sector != rotateSoundIndex) {
        rotateSoundIndex = sector;
        if (SoundManager* s = Sounds()) s->PlaySound_Spin();
    }
}

void SpinPopup::SpinFinished() {
    isSpin = false;
    SetLocked(false);
    // Rest exactly on the slot, free of the float error of four turns.
    if (engine::Node* wheel = spinObj.Get()) wheel->SetLocalRotation(NormalizedAngle(45.0f * float(indexResult)));
    const ConfigItemShopData won = listSpinDatas.at(size_t(indexResult));
    engine::log::Info(kTag, "{}", EnumName(won.shopItemType));
    engine::log::Info(kTag, "{}", won.countItem);
    // The wheel has told: the counters show the stored amounts as the reward popup opens.
    keepSecret_.Release();
    // The counters are refreshed after the hold has ended, so they can show the new amounts. The
    // prize was saved before the turn, and the last argument passes it on as already credited.
    if (PopupOwner* owner = OwnerOf(*this)) {
        owner->SetUpdate_CountItem();
        owner->OpenRewardPopup({won}, true, true);
    }
}

void SpinPopup::TouchClose() {
    // Closing waits until the wheel has stopped, so SpinFinished can still reveal the prize from
    // an open popup.
    if (isSpin) return;
    ClosePanel(popup.Get(), nullptr);
}

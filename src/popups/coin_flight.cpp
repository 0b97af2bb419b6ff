/*
 * Turns a stored payout into flying coin pictures. Launch finds or adds the host's flight node,
 * and Fly takes a hold on the shown balance, puts up the counter's copy and starts a tween for
 * each picture. Land passes a picture's share to the shown balance, and the last landing starts a
 * linger that Update counts down to End, which removes the copy and releases the hold. A launch
 * during a flight or its linger shares the same copy, hold and count of coins in the air.
 */
#include "popups/coin_flight.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "audio/sound_manager.h"
#include "engine/node_tweens.h"
#include "engine/ui_image.h"
#include "popups/popup_owner.h"
#include "ui/fk_ui_button.h"
#include "ui/popup_host.h"

namespace {

constexpr const char* kNodeName = "CoinFlight";
constexpr const char* kCoinPicture = "UI/Common/coin";

// A copy of a counter is for looking at: its buttons (the menu's add-coin) take no taps.
void DisableButtons(engine::Node* n) {
    if (auto* b = n->GetComponent<FKUIButton>()) b->GetNode()->SetActive(false);
    for (const auto& child : n->Children()) DisableButtons(child.get());
}

}  // namespace

int CoinFlight::CoinsOf(const std::vector<ConfigItemShopData>& rewards) {
    // Summed in 64 bits and capped at INT_MAX, because a sum wrapped below zero would be dropped
    // by Launch as nothing to fly.
    long long coins = 0;
    for (const ConfigItemShopData& d : rewards)
        if (d.shopItemType == SHOPITEM::COIN && d.countItem > 0) coins += d.countItem;
    return int(std::min<long long>(coins, INT_MAX));
}

CoinFlight* CoinFlight::Of(const PopupHost& host) {
    engine::Node* n = host.GetNode()->Find(kNodeName);
    return n ? n->GetComponent<CoinFlight>() : nullptr;
}

void CoinFlight::LaunchFrom(engine::Node* from, int coins) {
    // The climb starts at the node itself and the nearest host wins; without a host nothing flies.
    for (engine::Node* n = from; n; n = n->Parent())
        if (PopupHost* host = n->GetComponent<PopupHost>()) {
            PopupOwner* owner = host->Owner();
            Launch(*host, from, coins, owner ? owner->ScreenCoinCounter() : nullptr);
            return;
        }
}

void CoinFlight::Launch(PopupHost& host, engine::Node* from, int coins, engine::Node* screenCounter) {
    if (coins <= 0) return;
    CoinFlight* flight = Of(host);
    if (!flight) {
        engine::Node* n = host.GetNode()->AddChild(kNodeName);
        n->SetSize(host.GetNode()->Size());
        flight = n->AddComponent<CoinFlight>();
    }
    // Above every popup, whichever came up last.
    flight->GetNode()->SetAsLastSibling();
    flight->Fly(from, coins, screenCounter);
}

void CoinFlight::Fly(engine::Node* from, int coins, engine::Node* screenCounter) {
    if (!from || !screenCounter) return;  // nothing to fly between: the counters show the coins at once
    engine::Node* root = GetNode();
    // Taken only after the check above: with no coin in the air, no landing would start the linger
    // that ends in its release.
    ShownBalance::Hold hold = ShownBalance::TakeBefore(coins);
    if (!hold_.IsHeld()) hold_ = std::move(hold);
    // Holds of one flight are one hold: a second claim joins the first's.
    if (!counter_) {
        engine::Node* copy = screenCounter->Clone(root);
        copy->SetActive(true);
        copy->SetWorldPosition(screenCounter->WorldPosition());
        DisableButtons(copy);
        counter_ = copy;
        engine::Node* icon = nullptr;
        for (const auto& child : copy->Children())
            if (child->GetComponent<engine::Image>() && !icon) icon = child.get();
        target_ = icon ? icon : copy;
    }
    // A launch during the linger cancels the pending End, so the copy stays up for the new coins.
    linger_ = 0;
    const int pictures = std::min(coins, kMaxCoins);
    const engine::Vec3 start = from->WorldPosition();
    const engine::Vec3 end = target_ ? target_->WorldPosition() : counter_->WorldPosition();
    for (int k = 0; k < pictures; ++k) {
        engine::Node* coin = root->AddChild("coin");
        coin->SetSize({kCoinPixels, kCoinPixels});
        coin->AddComponent<engine::Image>()->SetTexture(kCoinPicture);
        // A small burst around the claim, the same every time: a golden-angle spiral.
        const float angle = 2.39996f * float(k), radius = 30.0f + 12.0f * float(k % 4);
        // Set in world space first, then offset in local space, so the burst's radius of 30 to 66
        // is measured in the flight node's own units.
        coin->SetWorldPosition(start);
        const engine::Vec3 local = coin->LocalPosition();
        coin->SetLocalPosition({local.x + radius * std::cos(angle), local.y + radius * std::sin(angle), local.z});
        // The remainder goes to the first pictures, one coin each: 25 coins in 10 pictures give
        // five shares of 3 and five of 2. Launch has refused counts below 1, so pictures is never
        // 0 here.
        const int share = coins / pictures + (k < coins % pictures ? 1 : 0);
        ++inFlight_;
        const engine::WeakRef<engine::Node> coinRef(coin);
        engine::DOMove(coin, end, kFlightSeconds)
            .SetEase(engine::Ease::InQuad)
            .SetDelay(kStaggerSeconds * float(k))
            .OnComplete([this, coinRef, share] { Land(coinRef.Get(), share); });
    }
}

void CoinFlight::Land(engine::Node* coin, int share) {
    if (coin) coin->Destroy();
    --inFlight_;
    ShownBalance::LandCoins(share);
    if (SoundManager* s = SoundManager::instance) s->PlaySound_Gold();
    if (inFlight_ <= 0) {
        inFlight_ = 0;
        linger_ = kLingerSeconds;
    }
}

void CoinFlight::Update(float dt) {
    if (linger_ <= 0) return;
    linger_ -= dt;
    if (linger_ <= 0) End();
}

void CoinFlight::End() {
    linger_ = 0;
    if (engine::Node* copy = counter_.Get()) copy->Destroy();
    // With the reference cleared, the next Fly clones the screen's counter afresh.
    counter_ = {};
    target_ = {};
    hold_.Release();
}

#pragma once
// CoinFlight: a claim's coins flying from the popup that pays them into the screen's coin counter.
// A copy of the screen's counter stands over it above every popup (the veil dims the screen's
// own), the coins leave the claim one after another and each landing adds its share to the shown
// balance with a coin sound and a punch of the counter; when the last has landed the copy goes.
// The coins are stored before the flight starts (the claim is one save); only the showing waits.
//
//   Config::AddCoin(coins);                              // the claim, saved
//   CoinFlight::LaunchFrom(btnClaim->GetNode(), coins);  // from the claim into the screen's counter
//
// Timeline: coin k leaves kStaggerSeconds * k after the launch and lands kFlightSeconds later;
// the counter's copy goes kLingerSeconds after the last landing.
#include <vector>

#include "data/config_types.h"
#include "data/shown_balance.h"
#include "engine/handle.h"
#include "engine/node.h"

class PopupHost;

class CoinFlight : public engine::ComponentBase<CoinFlight> {
public:
    static constexpr int kMaxCoins = 10;  // pictures of one claim: a coin each up to ten coins
    static constexpr float kStaggerSeconds = 0.07f;
    static constexpr float kFlightSeconds = 0.6f;
    static constexpr float kLingerSeconds = 0.5f;
    static constexpr float kCoinPixels = 76.0f;

    /// Flies `coins` (already stored) from the node `from` into `screenCounter` (a node with a
    /// CoinGroup), above every popup of `host`. Without a counter or a source the coins simply
    /// show at once. A flight launched while one runs joins it.
    static void Launch(PopupHost& host, engine::Node* from, int coins, engine::Node* screenCounter);
    /// The same from a node of a popup, into its screen's counter (PopupOwner::ScreenCoinCounter).
    static void LaunchFrom(engine::Node* from, int coins);
    /// The coins among a list of rewards.
    static int CoinsOf(const std::vector<ConfigItemShopData>& rewards);
    /// The host's flight, or null when none ever ran (tests).
    static CoinFlight* Of(const PopupHost& host);

    /// Coins still in the air.
    int InFlight() const { return inFlight_; }
    /// The copy of the screen's counter drawn above the popups while coins fly; null at rest.
    engine::Node* Counter() const { return counter_.Get(); }

    void Update(float dt) override;
    void OnCloned(const engine::CloneMap&) override { inFlight_ = 0, linger_ = 0; }

private:
    void Fly(engine::Node* from, int coins, engine::Node* screenCounter);
    void Land(engine::Node* coin, int share);
    void End();

    ShownBalance::Hold hold_;
    engine::WeakRef<engine::Node> counter_;
    engine::WeakRef<engine::Node> target_;  // where the coins land: the copy's coin icon, or the copy
    int inFlight_ = 0;
    float linger_ = 0;  // seconds left before the copy goes, once every coin has landed
};

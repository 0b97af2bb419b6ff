#pragma once
// PopupOwner: what a popup or the shop may ask of the screen it opens on, as the board asks the
// game screen through BoardHost. The game screen and the menu each implement it and hand it to
// their popup host; a popup reaches it through OwnerOf(*this). The popups and the shop sit below
// the screens and never include them.
//
//   if (PopupOwner* owner = OwnerOf(*this)) owner->OpenShopPopup();
#include <vector>

#include "data/config_types.h"

class Popup;
namespace engine {
class Node;
}

class PopupOwner {
public:
    virtual ~PopupOwner() = default;

    // Every operation is the screen's to answer; one that means nothing on a screen (a revive on
    // the menu) says so there, in its own words.

    // ---- the shop and the other popups
    virtual void OpenShopPopup() = 0;
    // A reward to show and grant (the wheel's prize): the reward popup opens over the caller.
    virtual void OpenRewardPopup(const std::vector<ConfigItemShopData>& rewards, bool showCollectX2, bool credited) = 0;
    virtual void OpenRatePopup() = 0;
    // The screen's own coin counter, which a claim's coins fly into (popups/coin_flight.h); null
    // when the screen shows none.
    virtual engine::Node* ScreenCoinCounter() = 0;
    // (Play stops and resumes with the popups on screen: the screen watches its popup host, so
    // no popup reports its close.)

    // ---- boosters and the level
    // The player's booster counts changed (a booster granted, bought or won): the screen shows
    // them anew.
    virtual void SetUpdate_CountItem() = 0;
    // A revive was paid for: the board gives the tray back and play goes on.
    virtual void Revive() = 0;
    virtual void SetNextGame() = 0;
    // Plays the level being played again.
    virtual void SetReplayGame() = 0;
};

// The owner of the screen the popup lives on (its host's), or null when there is none.
PopupOwner* OwnerOf(const Popup& popup);
// The owner of the popup host a node lies under (a row of the shop's list), or null.
PopupOwner* OwnerOf(const engine::Node* node);

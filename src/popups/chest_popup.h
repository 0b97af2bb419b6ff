#pragma once
// ChestPopup: the star chest. The first opening of a full chest rolls its rewards (coins and
// boosters) and stores them with the chest, so every later opening shows the same ones until
// they are collected. Each opening plays the show: the closed chest flies in and shakes, bursts
// open over turning light and the rewards pop in; from 3.5 s the rewards can be collected after
// a rewarded video, from 6.5 s the popup can be closed.
//
// The stars of the chest are spent only when its rewards are collected: closing the popup, or
// having no video, leaves the chest full and ready to open again.
#include <functional>
#include <vector>

#include "data/config_types.h"
#include "engine/handle.h"
#include "engine/particle_burst.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "engine/routine.h"
#include "engine/signal.h"
#include "engine/tween.h"
#include "popups/reward_item.h"
#include "ui/layout.h"
#include "ui/layout_nodes.h"
#include "ui/popup.h"


/// An event with the collected flag; a copy (a cloned popup) starts without listeners.
class ChestClosedEvent : public engine::Signal<bool> {
public:
    ChestClosedEvent() = default;
    ChestClosedEvent(const ChestClosedEvent&) : engine::Signal<bool>() {}
    ChestClosedEvent& operator=(const ChestClosedEvent&) { return *this; }
};

class ChestPopup : public PopupBase<ChestPopup> {
public:

    engine::WeakRef<FKUIButton> btnClose;
    engine::WeakRef<FKUIButton> btnWatchAds;
    engine::WeakRef<FKUIView> popup;
    engine::WeakRef<engine::Node> objLight;
    engine::WeakRef<engine::Node> objChest;
    engine::WeakRef<engine::Node> objChest2;
    std::vector<ConfigItemShopData> listDatas;
    RewardItemTemplates templates;
    engine::WeakRef<engine::Node> contentReward;
    engine::WeakRef<engine::ParticleBurst> fx1, fx2, fx3;

    /// Raised when the popup has closed, with whether the rewards were collected (the menu's
    /// chest button refreshes its count on it).
    ChestClosedEvent onClosed;

    std::string_view PopupName() const override { return "ChestPopup"; }
    /// The nodes of the popup's layout, each named once with where it goes (ui/layout_nodes.h).
    static std::span<const NodeBind<ChestPopup>> LayoutBinds();
    void Start() override;
    bool WantsUpdate() const override { return false; }

    /// Takes the chest's stored rewards (rolls and stores them when there are none) and opens
    /// the popup. A chest that is not full does not open (one log line); returns whether it opened.
    bool OpenChestPopup(bool isFullStar);
    /// The same, and onceClosed(collected) runs once when this opening has closed (the menu's
    /// chest button refreshes on it). Not called when the chest did not open.
    bool OpenChestPopup(bool isFullStar, std::function<void(bool collected)> onceClosed);
    void TouchWatchAds();
    void TouchClose();

private:
    void WatchAds_Finished();
    void HidePopup_Finished();
    engine::Routine OpenTimeline();
    engine::TweenHandle lightTurn_;
    bool collected_ = false;
    bool isFullStar_ = false;  // how this opening's rewards are drawn should the kept ones be gone
    std::function<void(bool)> onceClosed_;
};

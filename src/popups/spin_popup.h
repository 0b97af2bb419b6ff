#pragma once
// SpinPopup: the spin wheel. Each opening lays its eight rewards around the wheel in a new
// random order; a spin (free for a rewarded video once the free spin is due, or for
// Config::SPIN_PRICE coins at any time) picks a stop position by weight, stores the prize with
// the spin's price in one save (every spin restarts the free spin's wait), turns the wheel
// clockwise for 5 s through four whole turns plus the offset that brings the won slot under the
// pointer, ticking once per 45 degree sector, and hands the won reward to the reward popup.
// The counters on screen show the amounts from before the tap until the wheel stops.
//
// Reveal timeline of an opening: 0.1 s the panel; 0.5 s + 0.1 s * k slot k with its sound;
// 1.5 s the video button; 1.7 s the coin button; 2.0 s the close button.
#include <cmath>
#include <string_view>
#include <vector>

#include "data/config_types.h"
#include "data/player_actions.h"
#include "data/shown_balance.h"
#include "engine/handle.h"
#include "engine/particle_burst.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "ui/layout.h"
#include "ui/layout_nodes.h"
#include "ui/popup.h"


/// One reward label on the wheel.
class SpinItem : public engine::ComponentBase<SpinItem> {
public:
    engine::WeakRef<engine::TextLabel> txtCountItem;
    ConfigItemShopData configItemShopData;

    void InitSpinItem(const ConfigItemShopData& data);
    void OnCloned(const engine::CloneMap& map) override { txtCountItem = map.Remap(txtCountItem); }
    bool WantsUpdate() const override { return false; }
};

class OfferWait;

class SpinPopup : public PopupBase<SpinPopup> {
public:
    static constexpr float kSpinSeconds = 5.0f;
    static constexpr float kWholeTurns = 4.0f;

    engine::WeakRef<FKUIButton> btnClose;
    engine::WeakRef<FKUIButton> btnWatchAds;
    engine::WeakRef<FKUIButton> btnCoin;
    engine::WeakRef<FKUIView> popup;
    engine::WeakRef<engine::Node> spinObj;
    std::vector<ConfigItemShopData> listDatas;   // the wheel's rewards (data file)
    std::vector<float> listPercents;             // stop weights of the positions (data file)
    std::vector<ConfigItemShopData> listSpinDatas;  // this opening: entry k sits on slot k
    std::vector<engine::WeakRef<SpinItem>> itemTemplates;  // coin, undo, suggest, shuffle
    std::vector<engine::WeakRef<engine::Node>> listItemsPos;  // slot anchors, each with a view
    int rotateSoundIndex = -1;
    int indexResult = 0;
    bool isSpin = false;

    std::string_view PopupName() const override { return "SpinPopup"; }
    void Bind(const Layout& layout) override;
    /// The nodes of the popup's layout, each named once with where it goes (ui/layout_nodes.h).
    static std::span<const NodeBind<SpinPopup>> LayoutBinds();
    void Start() override;
    void Update(float dt) override;

    void OpenSpinPopup();
    void TouchWatchAds();
    void TouchSpinCoin();
    void TouchClose();

    /// Clockwise degrees the wheel turns from angle startDegrees to rest with slot index under
    /// the pointer: four whole turns plus the offset to the slot, in [1440, 1800).
    static float TurnDegrees(float startDegrees, int index);
    /// The position a weighted pick r (0 .. 8, RandomExtension::RandomPercentage) stops at.
    static int IndexFromPick(int r);
    /// The wheel's angle in [0, 360).
    static float NormalizedAngle(float degrees);

    /// The running turn (tests).
    const engine::TweenHandle& SpinTween() const { return spin_; }

private:
    void InitViews();
    void InitListItems();
    /// Draws the prize and stores it with its price (coins; 0 for the free spin) in one save,
    /// then turns the wheel onto it; a refused spin (too few coins, the free spin not due)
    /// draws and turns nothing.
    player_actions::Outcome WatchAds_Finished(int price);
    void StartSpin();
    // Turns each reward's label against the wheel so it reads upright wherever it stands.
    void KeepLabelsUpright();
    void SpinFinished();
    engine::Routine RevealTimeline();
    engine::TweenHandle spin_;
    engine::WeakRef<OfferWait> freeWait_;  // the free button's wait display
    ShownBalance::Hold keepSecret_;        // from the tap until the wheel stops
    float uprightFor_ = NAN;               // the wheel's angle the labels were last turned for
};

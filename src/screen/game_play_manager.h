#pragma once
// GamePlayManager: the game screen ("Play"). Its parts are components on the same object, each
// with its own state: LevelFlow (choosing and loading the level, start of play, win, loss, next
// level, replay, revive), BoosterBar (the boosters, their counts and locks, the idle hint),
// InGameTutorials (the lessons and the pointing hands) and TopBar (pause, spin, level text, star
// bar). GamePlayManager itself holds the game state's one entry point for the board and the
// popups: the operations below, by the names the game uses, each handed to the part it belongs to.
//
// Popups that are not built yet are reached through the Open... operations: each is the single
// place the popup work fills in. Until then an operation that would open a popup keeps the game
// playing instead of leaving it in PAUSE or SHOP with nothing to close: play stops under a popup
// only once one is on screen.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "data/config.h"
#include "engine/node.h"
#include "popups/popup_owner.h"
#include "ui/popup_host.h"

class LevelFlow;
class BoosterBar;
class InGameTutorials;
class TopBar;
class StarGroup;
struct ConfigItemShopData;

class GamePlayManager : public engine::ComponentBase<GamePlayManager>, public PopupOwner {
public:
    static inline GamePlayManager* instance = nullptr;
    static constexpr int ITEM_HELP_BONUS = 88;

    /// Adds the screen's parts to its object (once, before the scene starts).
    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

    // ---- The screen's parts --------------------------------------------------------------
    LevelFlow& Flow() const;
    BoosterBar& Boosters() const;
    InGameTutorials& Tutorials() const;
    TopBar& Top() const;
    /// The level being played.
    int Level() const;
    bool IsPlayTest() const;
    /// The seed of the deal when the level's deal is fixed (the daily puzzle), else none.
    std::optional<uint64_t> DealSeed() const;
    StarGroup* Stars() const;

    // ---- Offered to the board -----------------------------------------------------------
    void SetStartPlayingGame();
    void SetGameWin();
    void SetGameLose();
    void SetSuggestSuccess();
    void ShowTut1();
    void HideTut1();
    void ShowTut2();
    void HideTut_HandGuide();

    // ---- The screen's popups --------------------------------------------------------------
    /// Hands the screen its popup host. Play stops (SHOP) when a popup opens over it and
    /// resumes when the host's last popup has closed, and only then: from PAUSE or SHOP, never
    /// from a level won or lost under a popup. No popup asks for it.
    void SetPopupHost(PopupHost& host);
    /// The state play stands in under the popups on screen: PAUSE under the pause popup, SHOP
    /// under any other, PLAYING when there is none.
    GAME_STATE StateUnderPopups() const;

    // ---- Offered to the popups (their owner, popups/popup_owner.h) -------------------------
    void SetNextGame() override;
    void SetReplayGame() override;
    void SetRevive_Success();
    // A paid revive: the board gives the tray back (Revive of the board), then play goes on.
    void Revive() override;
    void OpenShopPopup() override;
    void OpenSpinPopup();
    void OpenRewardPopup(const std::vector<ConfigItemShopData>& _listDatas, bool _isShowCollectx2,
                         bool credited = false) override;
    void OpenRatePopup() override;
    void SetUpdate_CountItem() override;
    engine::Node* ScreenCoinCounter() override;
    void SetFreeItem_Success() override;
    void OpenBuyItemPopup(ITEMHELP_TYPE type);
    void OpenFreeItemPopup(ITEMHELP_TYPE type);
    void OpenPausePopup();
    void ShowTut_TouchSpin();

    /// True when the popup of that name is on screen.
    bool IsPopupOnScreen(std::string_view popup) const;
    /// The popup of a type in the screen's popup host, or null.
    template <class T>
    static T* HostPopup();

    // The popups of the game scene. Each opener is filled in by its popup when the popup is
    // built into the scene, and answers whether the popup opened. An empty opener (a popup not
    // built yet) opens nothing, and the screen then keeps the game playing.
    struct Popups {
        std::function<bool()> openRate;
        // Whether the named popup ("SpinPopup", "FreeItemPopup", "ShopPopup2") is on screen.
        // Empty: the screen's popup host, or an active object of that name in the game scene.
        std::function<bool(std::string_view name)> isOnScreen;
    };
    Popups popups;

private:
    LevelFlow* flow_ = nullptr;  // the parts live on this object and go with it
    BoosterBar* boosters_ = nullptr;
    InGameTutorials* tutorials_ = nullptr;
    TopBar* top_ = nullptr;
    engine::WeakRef<PopupHost> popupHost_;
};

template <class T>
T* GamePlayManager::HostPopup() {
    PopupHost* host = PopupHost::Current();
    return host ? host->Get<T>() : nullptr;
}

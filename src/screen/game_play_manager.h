#pragma once
// GamePlayManager: the game screen ("Play"). Its parts are components on the same object, each
// with its own state: LevelFlow (choosing and loading the level, start of play, win, loss, next
// level, replay, revive), BoosterBar (the boosters, their counts and locks, the idle hint),
// InGameTutorials (the lessons and the pointing hands) and TopBar (pause, spin, level text, star
// bar). GamePlayManager owns what they share and hands it to them: the level's PlayState, the
// board's host (which carries the board's reports to the parts), and the wiring between the parts
// (the booster bar's and the top bar's signals to the tutorials). It is the popups' owner
// (PopupOwner) on this screen.
//
// The parts include only the parts below them (the tutorials the booster bar and the top bar,
// the level's flow those three), never this file.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "board/play_state.h"
#include "engine/node.h"
#include "popups/popup_owner.h"
#include "ui/popup_host.h"

class LevelFlow;
class BoosterBar;
class InGameTutorials;
class TopBar;
class GameBoardHost;
struct ConfigItemShopData;
namespace engine {
class Scene;
}

class GamePlayManager : public engine::ComponentBase<GamePlayManager>, public PopupOwner {
public:
    static constexpr int ITEM_HELP_BONUS = 88;

    GamePlayManager();
    // A copy (its object cloned) gets a board host of its own over the copies of the parts.
    GamePlayManager(const GamePlayManager& other);
    ~GamePlayManager() override;
    void OnCloned(const engine::CloneMap& map) override;

    /// The game screen of a scene (its object named "GamePlayManager"), or null.
    static GamePlayManager* Of(const engine::Scene* scene);

    /// Adds the screen's parts to its object (once, before the scene starts).
    void Awake() override;
    bool WantsUpdate() const override { return false; }

    // ---- The screen's parts and its state ------------------------------------------------
    LevelFlow& Flow() const;
    BoosterBar& Boosters() const;
    InGameTutorials& Tutorials() const;
    TopBar& Top() const;
    /// The level's state: the level, the phase of play, the lessons on screen, the entrance.
    PlayState& Play() { return play_; }
    const PlayState& Play() const { return play_; }

    // ---- The screen's popups --------------------------------------------------------------
    /// Hands the screen its popup host. Play stops (SHOP) when a popup opens over it and
    /// resumes when the host's last popup has closed, and only then: from PAUSE or SHOP, never
    /// from a level won or lost under a popup. No popup asks for it.
    void SetPopupHost(PopupHost& host);

    // ---- Offered to the popups (their owner, popups/popup_owner.h) -------------------------
    void SetNextGame() override;
    void SetReplayGame() override;
    // A paid revive: the board gives the tray back (Revive of the board), then play goes on.
    void Revive() override;
    void OpenShopPopup() override;
    void OpenRewardPopup(const std::vector<ConfigItemShopData>& _listDatas, bool _isShowCollectx2,
                         bool credited = false) override;
    void OpenRatePopup() override;
    void SetUpdate_CountItem() override;
    engine::Node* ScreenCoinCounter() override;

    /// True when the popup of that name is on screen.
    bool IsPopupOnScreen(std::string_view popup) const;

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
    // Connects the parts' signals and hands each what it needs of the others.
    void WireParts();

    PlayState play_;
    std::unique_ptr<GameBoardHost> boardHost_;
    LevelFlow* flow_ = nullptr;  // the parts live on this object and go with it
    BoosterBar* boosters_ = nullptr;
    InGameTutorials* tutorials_ = nullptr;
    TopBar* top_ = nullptr;
};

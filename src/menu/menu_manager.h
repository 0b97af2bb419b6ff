#pragma once
// MenuManager: the controller of the main menu ("Menu"). It binds the menu's buttons, writes the
// level reached, runs the entrance (each part pops in at its time), asks for the banner, and is
// the door through which the menu's popups are opened: settings, rate, level select, the coin
// shop and the star chest, all held by the menu's own popup host.
//
// Leaving for the game raises the menu's blocker, which stays up until the scene changes.
#include <string>

#include "engine/handle.h"
#include "engine/node.h"
#include "engine/scene_arguments.h"
#include "engine/tween.h"
#include "popups/popup_owner.h"

namespace engine {
class Scene;
class TextLabel;
}
class FKUIButton;
class PopupHost;
class StarChestButton;

class MenuManager : public engine::ComponentBase<MenuManager>, public PopupOwner {
public:
    /// The menu of a scene, held by its "MenuManager" node; null in another scene.
    static MenuManager* Of(const engine::Scene& scene);

    /// Taps on the party button that switch hack mode on. The button is never shown to players.
    static constexpr int COUNT_HACK_TAPS = 10;

    engine::WeakRef<FKUIButton> btnSetting, btnShop, btnPlay, btnParty, btnLevel, btnChest, btnDaily;
    // The daily button's day of the month and its check once today's board is solved.
    engine::WeakRef<engine::TextLabel> txtDailyDay;
    engine::WeakRef<engine::Node> dailyCheck;
    engine::WeakRef<engine::TextLabel> txtLevel;
    engine::WeakRef<engine::Node> coinGroup;
    engine::WeakRef<FKUIButton> btnAddCoin;
    engine::WeakRef<engine::Node> logo;
    engine::WeakRef<engine::Node> lockGroup;
    engine::WeakRef<StarChestButton> starChest;
    engine::WeakRef<PopupHost> popupHost;
    int countHack = 0;

    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

    void TouchSetting();
    void OpenSettingPopup();
    void TouchShop();
    void OpenShopCoin();
    // ---- Offered to the menu's popups (their owner): the shop opens over them. The menu has no
    // booster bar to refresh, no wheel whose prize it shows, and no level to revive, follow or
    // play again: those say so in the log.
    void OpenShopPopup() override { OpenShopCoin(); }
    engine::Node* ScreenCoinCounter() override { return coinGroup.Get(); }
    void SetUpdate_CountItem() override {}
    void OpenRewardPopup(const std::vector<ConfigItemShopData>& rewards, bool showCollectX2, bool credited) override;
    void Revive() override;
    void SetNextGame() override;
    void SetReplayGame() override;
    void TouchLevel();
    void OpenPopupLevel();
    void TouchPlay();
    /// Leaves the menu for the game: the hide sound, the blocker up, the game scene loading.
    // Leaves for the game screen; the load carries the level when one was picked.
    void HideView(engine::SceneArguments playArguments = {});
    /// Plays a chosen level, as the play button does.
    void SelectLevel(int levelSelect);
    void TouchDaily();
    void OpenDailyPopup();
    /// The daily button as today stands: the day of the month, the check once solved, and a
    /// gentle pulse while today's board waits.
    void ShowDailyButton();
    void TouchParty();
    void OpenRatePopup() override;
    void OpenCloudPopup();
    /// Opens the cloud save's question when one is waiting and no other popup is up.
    void OpenCloudChoiceIfDue();
    void OpenChestPopup(bool isFullStar);
    /// Reloads the menu.
    void TouchResetScene();

    /// The entrance: every part hidden, then shown by its timeline.
    void InitViews();
    void InitViews_ShowView();

    /// The text of the level reached: the game screen's format, and the last level once every
    /// level is won (the stored level then points one past it).
    static std::string LevelText(int currLevel);

    /// The entrance's running sequence and the logo's float (tests).
    const engine::SequenceHandle& Entrance() const { return entrance_; }
    const engine::TweenHandle& LogoFloat() const { return logoFloat_; }
    const engine::TweenHandle& DailyPulse() const { return dailyPulse_; }

private:
    engine::SequenceHandle entrance_;
    engine::TweenHandle logoFloat_;
    engine::TweenHandle dailyPulse_;
};

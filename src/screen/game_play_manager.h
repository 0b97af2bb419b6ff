#pragma once
// GamePlayManager: the controller of the game scene ("Play"). It chooses the level, loads its
// board, brings in the controls, owns the game state while the scene runs, turns the board's
// win and loss reports into the level's end, runs the booster bar, the booster tutorials and
// the idle hint, and logs the level's analytics events.
//
// Popups that are not built yet are reached through the Open... operations below: each is
// the single place the popup work fills in. Until then an operation that would open a popup
// keeps the game playing instead of leaving it in PAUSE or SHOP with nothing to close.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/config.h"
#include "engine/handle.h"
#include "engine/node.h"
#include "engine/routine.h"

namespace engine {
class TextLabel;
class Image;
}  // namespace engine
class FKUIButton;
class StarGroup;
class ButtonItemLockManager;
struct ConfigItemShopData;

class GamePlayManager : public engine::ComponentBase<GamePlayManager> {
public:
    static inline GamePlayManager* instance = nullptr;

    // Unlock levels of the boosters: locked while `level` is below.
    static constexpr int UNLOCK_LEVEL_UNDO = 2;
    static constexpr int UNLOCK_LEVEL_SUGGEST = 3;
    static constexpr int UNLOCK_LEVEL_SHUFFLE = 4;
    static constexpr int ITEM_HELP_BONUS = 88;

    int level = 1;
    bool isTest = false;
    engine::WeakRef<FKUIButton> btnPause;
    engine::WeakRef<FKUIButton> btnUndo;
    engine::WeakRef<engine::TextLabel> txtUndoCount;
    engine::WeakRef<engine::Node> txtUndoAdd;
    engine::WeakRef<engine::Node> objUndoBG;
    engine::WeakRef<FKUIButton> btnSuggest;
    engine::WeakRef<engine::TextLabel> txtSuggestCount;
    engine::WeakRef<engine::Node> txtSuggestAdd;
    engine::WeakRef<engine::Node> objSuggestBG;
    engine::WeakRef<FKUIButton> btnShuffle;
    engine::WeakRef<engine::TextLabel> txtShuffleCount;
    engine::WeakRef<engine::Node> txtShuffleAdd;
    engine::WeakRef<engine::Node> objShuffleBG;
    engine::WeakRef<FKUIButton> btnWatchVideo;
    engine::WeakRef<engine::TextLabel> txtLevel;
    engine::WeakRef<engine::Node> bgFooter;
    StarGroup* starGroup = nullptr;  // lives on a child of this screen
    bool isPlayTest = false;
    engine::WeakRef<engine::Node> lockGroup;
    engine::WeakRef<engine::Node> levelGame;
    bool isRevive = false;
    engine::WeakRef<engine::Node> tut1Obj, tut2Obj, tut3Obj, tut4Obj;
    engine::WeakRef<engine::Node> handGuild;
    engine::WeakRef<engine::Node> slotBGTranform;
    float timeAutoSuggest_Shuffle = 0.0f;
    bool isShowAutoSuggest_Shuffle = false;
    // Where hands are created (the screen's canvas); the screen object itself when unset.
    engine::WeakRef<engine::Node> handParent;

    // ---- Lifecycle ----------------------------------------------------------------------
    void Awake() override;
    void Start() override;
    void Update(float dt) override;
    /// Puts the tray back at its anchor when the window was resized (desktop).
    void LateUpdate(float dt) override;
    void OnDestroy() override;

    // ---- Offered to the board -----------------------------------------------------------
    void SetStartPlayingGame();
    void SetGameWin();
    void SetGameLose();
    void SetSuggestSuccess();
    void ShowTut1();
    void HideTut1();

    // ---- Offered to the popups ----------------------------------------------------------
    void SetUnPause();
    void CloseShopSuccess();
    void SetNextGame();
    void SetReplayGame();
    void SetRevive_Success();
    void OpenShopPopup();
    void OpenSpinPopup();
    void OpenRewardPopup(const std::vector<ConfigItemShopData>& _listDatas, bool _isShowCollectx2);
    static void SetRewardPopup_Finished();
    void OpenRatePopup();

    // ---- Booster bar --------------------------------------------------------------------
    void TouchPause();
    void TouchWatchVideo();
    void TouchUndo();
    void TouchSuggest();
    void TouchShuffle();
    void SetUpdate_CountItem();
    void SetFreeItem_Success();
    void OpenBuyItemPopup(ITEMHELP_TYPE type);
    void OpenFreeItemPopup(ITEMHELP_TYPE type);
    void ShowAutoSuggest_Shuffle();

    // ---- Tutorials ----------------------------------------------------------------------
    void ShowTut2();
    void ShowTut3();
    void ShowTut4();
    void HideTut2();
    void HideTut3();
    void HideTut4();
    void ShowTut2_HandGuild();
    void ShowTut3_HandGuild();
    void ShowTut4_HandGuild();
    void HideTut_HandGuide();
    void ShowTut_TouchSpin();

    // ---- Level choice -------------------------------------------------------------------
    // The level the scene plays by the start rules (test level, a picked level, the stored
    // current level), clamped to 1 .. 1000. Clears Config::isSelectLevel when it used it.
    static int ChooseLevel(bool isTest, int testLevel);

    // The lock manager of each booster button, set by the scene.
    ButtonItemLockManager* lockUndo = nullptr;
    ButtonItemLockManager* lockSuggest = nullptr;
    ButtonItemLockManager* lockShuffle = nullptr;

    // The popups of the game scene. Each opener is filled in by its popup when the popup is
    // built into the scene, and answers whether the popup opened. An empty opener (a popup not
    // built yet) opens nothing, and the screen then keeps the game playing.
    struct Popups {
        std::function<bool(int level)> openPause;
        std::function<bool(int level, int star, int coin)> openWin;
        std::function<bool(int level, bool isRevive)> openLose;
        std::function<bool()> openSpin;
        std::function<bool()> openShop;
        std::function<bool()> openRate;
        std::function<bool(ITEMHELP_TYPE type)> openBuyItem;
        std::function<bool(ITEMHELP_TYPE type)> openFreeItem;
        std::function<bool(const std::vector<ConfigItemShopData>& list, bool isShowCollectx2)> openReward;
        // Whether the named popup ("SpinPopup", "FreeItemPopup", "ShopPopup2") is on screen.
        // Empty: an active object of that name in the game scene is the popup on screen.
        std::function<bool(std::string_view name)> isOnScreen;
    };
    Popups popups;

private:
    void LoadLevelGame();
    void InitViews();
    void SetFinishedGame();
    void ApplyBoosterLocks();
    void PlaceHand(const char* resource, engine::Node* target);
    bool IsPopupOnScreen(std::string_view popup) const;
    engine::Routine ShowViews();
    engine::Routine ReInitSlotPosition();
    int placedForScreen_ = -1;  // screen size version the tray was last placed for
    engine::Routine ReShowSuggestButton();
    engine::Routine OpenRatePopupDelayed();
};

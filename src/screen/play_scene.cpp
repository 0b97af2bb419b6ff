#include "screen/play_scene.h"

#include <string>

#include "ads/banner_room.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "screen/button_item_lock_manager.h"
#include "screen/booster_bar.h"
#include "screen/game_play_manager.h"
#include "screen/in_game_tutorials.h"
#include "screen/level_flow.h"
#include "screen/top_bar.h"
#include "screen/star_group.h"
#include "ui/notification_popup.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "ui/layout.h"
#include "ui/popup_host.h"
#include "popups/count_down_time_group.h"
#include "popups/economy_popups.h"
#include "popups/game_popups.h"
#include "popups/rate_popup.h"
#include "popups/spin_button_manager.h"
#include "popups/spin_popup.h"
#include "shop/coin_group.h"
#include "shop/shop_popups.h"
#include "ui/screen_fitting.h"

namespace play_scene {
namespace {

using engine::Node;

// A booster button's parts, found by the names its layout gives them.
void BindBooster(const Layout& layout, const char* button, const char* count, const char* add, const char* bg,
                 engine::WeakRef<FKUIButton>& btn, engine::WeakRef<engine::TextLabel>& txtCount,
                 engine::WeakRef<Node>& txtAdd, engine::WeakRef<Node>& objBG, ButtonItemLockManager*& lockOut) {
    btn = layout.Get<FKUIButton>(button);
    txtCount = layout.Get<engine::TextLabel>(count);
    txtAdd = layout.Find(add);
    objBG = layout.Find(bg);
    Node* n = layout.Find(button);
    auto* lm = n->AddComponent<ButtonItemLockManager>();
    lm->listObj_Opens.push_back(layout.Find(std::string(button) + "/openGroup"));
    lm->listObj_Locks.push_back(layout.Find(std::string(button) + "/lock"));
    lockOut = lm;
}

// Every node the code below binds.
constexpr std::string_view kBinds[] = {
    "GamePlayManager", "btnPause", "btnWatchVideo", "txtLevel", "countDownTimeGroup",
    "countDownTimeGroup/timeTxt", "btnWatchVideo/icon", "coinGroup", "coinGroup/txtCoin", "starGroup",
    "starGroup/imgProgress", "starGroup/star1", "starGroup/star2", "starGroup/star3", "slotBGTranform",
    "bgFooter", "tut1Obj", "btnUndo", "txtUndoCount", "txtUndoAdd", "objUndoBG", "btnUndo/openGroup",
    "btnUndo/lock", "btnSuggest", "txtSuggestCount", "txtSuggestAdd", "objSuggestBG", "btnSuggest/openGroup",
    "btnSuggest/lock", "btnShuffle", "txtShuffleCount", "txtShuffleAdd", "objShuffleBG",
    "btnShuffle/openGroup", "btnShuffle/lock", "tut2Obj", "tut3Obj", "tut4Obj", "HandGroup", "Canvas",
    "ToastLayer", "lockGroup", "TopBar",
    // Moved onto the banner's room by name.
    "Tut1Group", "BoosterGroup", "TopBar"};

}  // namespace

void Build(engine::Scene& scene) {
    // The screen's look is data (assets/Layout/play.json); here its parts get their behaviour.
    Layout layout = BuildLayout(scene, kLayout, kBinds);
    if (!layout.Usable()) return;  // the damaged-files screen takes the scene's place

    // The game screen controller (its Start loads the board).
    auto* gpm = layout.Find("GamePlayManager")->AddComponent<GamePlayManager>();
    LevelFlow& flow = gpm->Flow();
    BoosterBar& bar = gpm->Boosters();
    InGameTutorials& tutorials = gpm->Tutorials();
    TopBar& top = gpm->Top();

    top.btnPause = layout.Get<FKUIButton>("btnPause");
    top.btnWatchVideo = layout.Get<FKUIButton>("btnWatchVideo");
    top.txtLevel = layout.Get<engine::TextLabel>("txtLevel");
    top.coinGroup = layout.Find("coinGroup");

    // The spin button shows when the free spin is due; the coin counter follows the balance.
    auto* countdown = layout.Find("countDownTimeGroup")->AddComponent<CountDownTimeGroup>();
    countdown->timeTxt = layout.Get<engine::TextLabel>("countDownTimeGroup/timeTxt");
    auto* spinButton = layout.Find("btnWatchVideo")->AddComponent<SpinButtonManager>();
    spinButton->icon = layout.Get<engine::Image>("btnWatchVideo/icon");
    spinButton->countDownTimeGroup = countdown;
    auto* coins = layout.Find("coinGroup")->AddComponent<CoinGroup>();
    coins->txtCoin = layout.Get<engine::TextLabel>("coinGroup/txtCoin");

    Node* starNode = layout.Find("starGroup");
    auto* stars = starNode->AddComponent<StarGroup>();
    stars->imgProgress = layout.Get<engine::Image>("starGroup/imgProgress");
    for (int i = 0; i < 3; ++i)
        stars->listStars[size_t(i)] = layout.Get<engine::Image>("starGroup/star" + std::to_string(i + 1));
    top.starGroup = stars;

    // The board puts its tray row at this anchor.
    flow.slotBGTranform = layout.Find("slotBGTranform");
    flow.topBar = layout.Find("TopBar");
    flow.overBoard = {layout.Find("coinGroup"), layout.Find("countDownTimeGroup")};
    bar.bgFooter = layout.Find("bgFooter");
    bar.boosterGroup = layout.Find("BoosterGroup");
    tutorials.tut1Obj = layout.Find("tut1Obj");

    BindBooster(layout, "btnUndo", "txtUndoCount", "txtUndoAdd", "objUndoBG", bar.btnUndo, bar.txtUndoCount,
                bar.txtUndoAdd, bar.objUndoBG, bar.lockUndo);
    BindBooster(layout, "btnSuggest", "txtSuggestCount", "txtSuggestAdd", "objSuggestBG", bar.btnSuggest,
                bar.txtSuggestCount, bar.txtSuggestAdd, bar.objSuggestBG, bar.lockSuggest);
    BindBooster(layout, "btnShuffle", "txtShuffleCount", "txtShuffleAdd", "objShuffleBG", bar.btnShuffle,
                bar.txtShuffleCount, bar.txtShuffleAdd, bar.objShuffleBG, bar.lockShuffle);
    // A booster lesson moves its button after its veil in this group so it draws above it.
    tutorials.tut2Obj = layout.Find("tut2Obj");
    tutorials.tut3Obj = layout.Find("tut3Obj");
    tutorials.tut4Obj = layout.Find("tut4Obj");

    // The screen's pointing hand lives above the lessons.
    tutorials.handParent = layout.Find("HandGroup");

    // Popups stack above the controls, toasts rise over the popups, and the start-of-play
    // blocker covers everything.
    Node* canvasNode = layout.Find("Canvas");
    // The tray, the footer, the level-1 veil and the booster bar stand on the banner ad.
    BannerRoom* bannerRoom = BannerRoom::Wrap(canvasNode, {"slotBGTranform", "bgFooter", "Tut1Group", "BoosterGroup"});
    PopupHost* host = PopupHost::Create(canvasNode, "Popup", 100);
    host->GetNode()->SetSiblingIndex(layout.Find("ToastLayer")->SiblingIndex());
    host->SetOwner(gpm, gpm->AsTarget());
    gpm->SetPopupHost(*host);
    AddGamePopups(*host);
    AddEconomyPopups(*host, EconomyScreen::Play);
    AddShopPopups(*host);
    // The wheel's panel covers the screen's coin counter; it shows the balance beside its price.
    if (SpinPopup* spin = host->Get<SpinPopup>())
        if (Node* spinCoins = spin->GetNode()->Find("popup/coinGroup")) {
            auto* counter = spinCoins->AddComponent<CoinGroup>();
            if (Node* txt = spinCoins->Find("txtCoin")) counter->txtCoin = txt->GetComponent<engine::TextLabel>();
        }
    AddRatePopup(*host);
    gpm->popups.openRate = [] { return OpenRatePopup(); };
    // The banner draws over the toasts: a toast kept clear of a popup's parts stays above it.
    NotificationPopup* toasts = NotificationPopup::Create(layout.Find("ToastLayer"), {0, 200});
    engine::WeakRef<BannerRoom> room(bannerRoom);
    toasts->reservedBottom = [room] { return room ? room->BannerHeightReference() : 0.0f; };
    flow.lockGroup = layout.Find("lockGroup");
}

}  // namespace play_scene

#include "screen/game_play_manager.h"

#include "ads/api.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "board/game_level_manager.h"
#include "screen/booster_bar.h"
#include "screen/in_game_tutorials.h"
#include "screen/level_flow.h"
#include "screen/top_bar.h"
#include "popups/buy_item_popup.h"
#include "popups/free_item_popup.h"
#include "popups/reward_popup.h"
#include "popups/spin_popup.h"
#include "shop/shop_popup2.h"
#include "popups/pause_popup2.h"
#include "ui/popup_host.h"

namespace {
constexpr const char* kTag = "GamePlayManager";
}  // namespace

void GamePlayManager::Awake() {
    instance = this;
    engine::Node* n = GetNode();
    flow_ = n->AddComponent<LevelFlow>();
    boosters_ = n->AddComponent<BoosterBar>();
    tutorials_ = n->AddComponent<InGameTutorials>();
    top_ = n->AddComponent<TopBar>();
    if (API::IsTestMode()) {
        const Config::Transaction bonus;
        Config::SetCount_ItemHelp(ITEMHELP_TYPE::UNDO, ITEM_HELP_BONUS);
        Config::SetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST, ITEM_HELP_BONUS);
        Config::SetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE, ITEM_HELP_BONUS);
    }
}

void GamePlayManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

LevelFlow& GamePlayManager::Flow() const { return *flow_; }
BoosterBar& GamePlayManager::Boosters() const { return *boosters_; }
InGameTutorials& GamePlayManager::Tutorials() const { return *tutorials_; }
TopBar& GamePlayManager::Top() const { return *top_; }
int GamePlayManager::Level() const { return flow_->level; }
std::optional<uint64_t> GamePlayManager::DealSeed() const { return flow_->DealSeed(); }
bool GamePlayManager::IsPlayTest() const { return flow_->isPlayTest; }
StarGroup* GamePlayManager::Stars() const { return top_->starGroup; }

// ---- The board ------------------------------------------------------------------------------

void GamePlayManager::SetStartPlayingGame() { flow_->SetStartPlayingGame(); }
void GamePlayManager::SetGameWin() { flow_->SetGameWin(); }
void GamePlayManager::SetGameLose() { flow_->SetGameLose(); }
void GamePlayManager::SetSuggestSuccess() { boosters_->SetSuggestSuccess(); }
void GamePlayManager::ShowTut1() { tutorials_->ShowTut1(); }
void GamePlayManager::HideTut1() { tutorials_->HideTut1(); }
void GamePlayManager::ShowTut2() { tutorials_->ShowTut2(); }
void GamePlayManager::HideTut_HandGuide() { tutorials_->HideTut_HandGuide(); }

// ---- The popups -----------------------------------------------------------------------------

void GamePlayManager::SetNextGame() { flow_->SetNextGame(); }
void GamePlayManager::SetReplayGame() { flow_->SetReplayGame(); }
void GamePlayManager::SetRevive_Success() { flow_->SetRevive_Success(); }
void GamePlayManager::Revive() {
    if (GameLevelManager* board = GameLevelManager::instance) board->ReviveAfterLoss();
    SetRevive_Success();
}

// One rule for every popup and every order in which they close: the first popup over play stops
// it (the pause popup's opener has said PAUSE already), and play resumes when the last popup
// has left the screen (the reward popup closes over the spin wheel, the shop over a booster
// popup, the pause under the rate popup's fade), and only from a pause or a shop stop: a level
// won or lost while a popup was open stays won or lost.
void GamePlayManager::SetPopupHost(PopupHost& host) {
    popupHost_ = engine::WeakRef<PopupHost>(&host);
    host.onFirstOpened.Connect(AsTarget(), [] {
        if (Config::gameState == GAME_STATE::PLAYING) Config::gameState = GAME_STATE::SHOP;
    });
    host.onLastClosed.Connect(AsTarget(), [] {
        if (Config::gameState == GAME_STATE::PAUSE || Config::gameState == GAME_STATE::SHOP)
            Config::gameState = GAME_STATE::PLAYING;
    });
}

GAME_STATE GamePlayManager::StateUnderPopups() const {
    const PopupHost* host = popupHost_.Get();
    if (!host || !host->AnyOnScreen()) return GAME_STATE::PLAYING;
    return host->IsOnScreen("PausePopup2") ? GAME_STATE::PAUSE : GAME_STATE::SHOP;
}

void GamePlayManager::OpenRatePopup() { flow_->OpenRatePopup(); }
void GamePlayManager::SetUpdate_CountItem() { boosters_->SetUpdate_CountItem(); }

engine::Node* GamePlayManager::ScreenCoinCounter() { return top_->coinGroup.Get(); }
void GamePlayManager::ShowTut_TouchSpin() { tutorials_->ShowTut_TouchSpin(); }

void GamePlayManager::SetFreeItem_Success() {
    engine::log::Info(kTag, "SetFreeItem_SuccessSetFreeItem_Success");
    boosters_->SetUpdate_CountItem();
}

void GamePlayManager::OpenPausePopup() {
    PopupHost* host = PopupHost::Current();
    PausePopup2* pause = host ? host->Get<PausePopup2>() : nullptr;
    if (!pause) {
        engine::log::Info(kTag, "pause popup not built; play goes on");
        return;
    }
    Config::gameState = GAME_STATE::PAUSE;
    pause->OpenPausePopup(Level());
}

void GamePlayManager::OpenShopPopup() {
    if (auto* shop = HostPopup<ShopPopup2>()) shop->OpenPopup();
    else engine::log::Info(kTag, "no shop on this screen");
}

void GamePlayManager::OpenSpinPopup() {
    auto* spin = HostPopup<SpinPopup>();
    if (!spin) {
        engine::log::Info(kTag, "no spin popup on this screen; play goes on");
        return;
    }
    spin->OpenSpinPopup();
}

void GamePlayManager::OpenRewardPopup(const std::vector<ConfigItemShopData>& _listDatas, bool _isShowCollectx2,
                                      bool credited) {
    engine::log::Info(kTag, "OpenRewardPopup:{}", _listDatas.size());
    auto* reward = HostPopup<RewardPopup>();
    if (!reward) {
        engine::log::Info(kTag, "no reward popup on this screen");
        return;
    }
    reward->OpenRewardPopup(_listDatas, _isShowCollectx2, credited);
}

// A booster at zero whose popup cannot open still answers, on the booster bar.
void GamePlayManager::OpenBuyItemPopup(ITEMHELP_TYPE type) {
    auto* buy = HostPopup<BuyItemPopup>();
    if (!buy) {
        engine::log::Info(kTag, "no buy-item popup on this screen; play goes on");
        if (boosters_) boosters_->ShowBoosterEmpty(type);
        return;
    }
    buy->OpenBuyItemPopup(type);
}

void GamePlayManager::OpenFreeItemPopup(ITEMHELP_TYPE type) {
    auto* free = HostPopup<FreeItemPopup>();
    if (!free) {
        engine::log::Info(kTag, "no free-item popup on this screen; play goes on");
        if (boosters_) boosters_->ShowBoosterEmpty(type);
        return;
    }
    free->OpenFreeItemPopup(type);
}

bool GamePlayManager::IsPopupOnScreen(std::string_view popup) const {
    if (popups.isOnScreen) return popups.isOnScreen(popup);
    if (PopupHost* host = PopupHost::Current(); host && host->IsOnScreen(popup)) return true;
    // A popup's root carries its component's name: it is on screen while that object is active
    // in the scene, whether or not it lives in the host.
    const engine::Scene* scene = GetNode()->GetScene();
    return scene && scene->Find(popup) != nullptr;
}

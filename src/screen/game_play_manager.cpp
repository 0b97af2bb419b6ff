#include "screen/game_play_manager.h"

#include "ads/api.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "screen/booster_bar.h"
#include "screen/game_board_host.h"
#include "screen/in_game_tutorials.h"
#include "screen/level_flow.h"
#include "screen/screen_popup.h"
#include "screen/top_bar.h"
#include "popups/reward_popup.h"
#include "shop/shop_popup2.h"
#include "ui/popup_host.h"

namespace {
constexpr const char* kTag = "GamePlayManager";

}  // namespace

GamePlayManager::GamePlayManager() = default;
GamePlayManager::GamePlayManager(const GamePlayManager& other)
    : ComponentBase<GamePlayManager>(other),
      PopupOwner(other),
      popups(other.popups),
      play_(other.play_),
      flow_(other.flow_),
      boosters_(other.boosters_),
      tutorials_(other.tutorials_),
      top_(other.top_) {}
GamePlayManager::~GamePlayManager() = default;

void GamePlayManager::OnCloned(const engine::CloneMap& map) {
    flow_ = map.Remap(flow_);
    boosters_ = map.Remap(boosters_);
    tutorials_ = map.Remap(tutorials_);
    top_ = map.Remap(top_);
    if (!flow_ || !boosters_ || !tutorials_ || !top_) return;
    boardHost_ = std::make_unique<GameBoardHost>(*flow_, *boosters_, *tutorials_, *top_);
    WireParts();
}

GamePlayManager* GamePlayManager::Of(const engine::Scene* scene) {
    const engine::Node* n = scene ? scene->Find("GamePlayManager") : nullptr;
    return n ? n->GetComponent<GamePlayManager>() : nullptr;
}

void GamePlayManager::Awake() {
    engine::Node* n = GetNode();
    flow_ = n->AddComponent<LevelFlow>();
    boosters_ = n->AddComponent<BoosterBar>();
    tutorials_ = n->AddComponent<InGameTutorials>();
    top_ = n->AddComponent<TopBar>();
    boardHost_ = std::make_unique<GameBoardHost>(*flow_, *boosters_, *tutorials_, *top_);
    WireParts();
    if (API::IsTestMode()) {
        const Config::Transaction bonus;
        Config::SetCount_ItemHelp(ITEMHELP_TYPE::UNDO, ITEM_HELP_BONUS);
        Config::SetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST, ITEM_HELP_BONUS);
        Config::SetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE, ITEM_HELP_BONUS);
    }
}

void GamePlayManager::WireParts() {
    flow_->play = &play_;
    flow_->boardHost = boardHost_.get();
    flow_->openRate = [this] {
        if (popups.openRate) popups.openRate();
        else engine::log::Info(kTag, "rate popup not built");
    };
    boosters_->play = &play_;
    boosters_->popupOnScreen = [this](std::string_view name) { return IsPopupOnScreen(name); };
    tutorials_->play = &play_;
    tutorials_->bubbleRow = [flow = flow_](float heightPx) { return flow->LessonBubbleRow(heightPx); };
    tutorials_->Listen(*boosters_, *top_);
    top_->play = &play_;
}

LevelFlow& GamePlayManager::Flow() const { return *flow_; }
BoosterBar& GamePlayManager::Boosters() const { return *boosters_; }
InGameTutorials& GamePlayManager::Tutorials() const { return *tutorials_; }
TopBar& GamePlayManager::Top() const { return *top_; }

// ---- The popups -----------------------------------------------------------------------------

void GamePlayManager::SetNextGame() { flow_->SetNextGame(); }
void GamePlayManager::SetReplayGame() { flow_->SetReplayGame(); }
void GamePlayManager::Revive() { flow_->Revive(); }

// One rule for every popup and every order in which they close: the first popup over play stops
// it (the pause popup's opener has said PAUSE already), and play resumes when the last popup
// has left the screen (the reward popup closes over the spin wheel, the shop over a booster
// popup, the pause under the rate popup's fade), and only from a pause or a shop stop: a level
// won or lost while a popup was open stays won or lost.
void GamePlayManager::SetPopupHost(PopupHost& host) {
    flow_->popupHost = engine::WeakRef<PopupHost>(&host);
    host.onFirstOpened.Connect(AsTarget(), [this] {
        if (play_.gameState == GAME_STATE::PLAYING) play_.gameState = GAME_STATE::SHOP;
    });
    host.onLastClosed.Connect(AsTarget(), [this] {
        if (play_.gameState == GAME_STATE::PAUSE || play_.gameState == GAME_STATE::SHOP)
            play_.gameState = GAME_STATE::PLAYING;
    });
}

void GamePlayManager::OpenRatePopup() { flow_->OpenRatePopup(); }
void GamePlayManager::SetUpdate_CountItem() { boosters_->SetUpdate_CountItem(); }

engine::Node* GamePlayManager::ScreenCoinCounter() { return top_->coinGroup.Get(); }

void GamePlayManager::OpenShopPopup() {
    if (auto* shop = ScreenPopup<ShopPopup2>()) shop->OpenPopup();
    else engine::log::Info(kTag, "no shop on this screen");
}

void GamePlayManager::OpenRewardPopup(const std::vector<ConfigItemShopData>& _listDatas, bool _isShowCollectx2,
                                      bool credited) {
    engine::log::Info(kTag, "OpenRewardPopup:{}", _listDatas.size());
    auto* reward = ScreenPopup<RewardPopup>();
    if (!reward) {
        engine::log::Info(kTag, "no reward popup on this screen");
        return;
    }
    reward->OpenRewardPopup(_listDatas, _isShowCollectx2, credited);
}

bool GamePlayManager::IsPopupOnScreen(std::string_view popup) const {
    if (popups.isOnScreen) return popups.isOnScreen(popup);
    if (PopupHost* host = PopupHost::Current(); host && host->IsOnScreen(popup)) return true;
    // A popup's root carries its component's name: it is on screen while that object is active
    // in the scene, whether or not it lives in the host.
    const engine::Scene* scene = GetNode()->GetScene();
    return scene && scene->Find(popup) != nullptr;
}

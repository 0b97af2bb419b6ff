#include "screen/game_play_manager.h"

#include <fmt/format.h>

#include "ads/api.h"
#include "board/game_level_manager.h"
#include "board/level_board.h"
#include "rules/level_asset.h"
#include "engine/app.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/log.h"
#include "engine/pref_store.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "audio/sound_manager.h"
#include "screen/button_item_lock_manager.h"
#include "screen/game_board_host.h"
#include "screen/level_loader.h"
#include "screen/star_group.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"

namespace {

constexpr const char* kTag = "GamePlayManager";

GameLevelManager* Board() { return GameLevelManager::instance; }

engine::Node* NodeOf(const engine::WeakRef<FKUIButton>& b) { return b ? b->GetNode() : nullptr; }

void SetInteractable(const engine::WeakRef<FKUIButton>& b, bool on) {
    if (FKUIButton* button = b.Get()) button->SetInteractable(on);
}

// Makes a control visible and plays its view's show animation.
void ShowWithView(engine::Node* node) {
    if (!node) return;
    node->SetActive(true);
    if (auto* view = node->GetComponent<FKUIView>()) view->ShowView();
}

void SetActive(const engine::WeakRef<engine::Node>& n, bool on) {
    if (engine::Node* node = n.Get()) node->SetActive(on);
}

// World position of a canvas object as the board's world sees it (the camera's world units).
engine::Vec3 CanvasToWorld(engine::Node* node) {
    if (!node) return {};
    engine::Canvas* canvas = engine::Canvas::RootOf(node);
    engine::Camera* camera = engine::Camera::Main();
    if (!canvas || !camera) return node->WorldPosition();
    const engine::Vec3 w = node->WorldPosition();
    const engine::Vec2 inCanvas = canvas->GetNode()->WorldToLocal({w.x, w.y});
    const engine::Vec2 ref = canvas->CanvasToReference(inCanvas);
    return camera->ReferenceToWorldPoint(ref);
}

}  // namespace

// ---- Lifecycle ------------------------------------------------------------------------------

void GamePlayManager::Awake() {
    instance = this;
    Config::gamePlayLevel = [] { return instance ? instance->level : 0; };
    if (API::IsTestMode()) {
        Config::SetCount_ItemHelp(ITEMHELP_TYPE::UNDO, ITEM_HELP_BONUS);
        Config::SetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST, ITEM_HELP_BONUS);
        Config::SetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE, ITEM_HELP_BONUS);
    }
}

void GamePlayManager::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
        Config::gamePlayLevel = nullptr;
    }
}

void GamePlayManager::Start() {
    SetActive(lockGroup, true);
    isRevive = false;
    const engine::TargetRef me = AsTarget();
    auto bind = [&](const engine::WeakRef<FKUIButton>& b, void (GamePlayManager::*fn)()) {
        if (FKUIButton* button = b.Get())
            button->OnPointerClickCallBack_Completed.AddListener(me, [this, fn] { (this->*fn)(); });
    };
    bind(btnPause, &GamePlayManager::TouchPause);
    bind(btnUndo, &GamePlayManager::TouchUndo);
    bind(btnSuggest, &GamePlayManager::TouchSuggest);
    bind(btnShuffle, &GamePlayManager::TouchShuffle);
    bind(btnWatchVideo, &GamePlayManager::TouchWatchVideo);

    level = ChooseLevel(isTest, level);
    if (engine::TextLabel* t = txtLevel.Get()) t->SetText(fmt::format("Level: {}", level));
    Config::gameState = GAME_STATE::START;
    LoadLevelGame();
    InitViews();
    API::LogEvent("Level_Game", {{"UserLevel", std::to_string(Config::currLevel)}});
}

int GamePlayManager::ChooseLevel(bool isTest, int testLevel) {
    int value = 0;
    if (isTest) {
        value = testLevel;
    } else if (Config::isSelectLevel) {
        value = Config::currSelectLevel;
        Config::isSelectLevel = false;
    } else {
        value = engine::Prefs().GetInt(Config::CURR_LEVEL, 0);
    }
    // Above the last level plays the last one; nothing stored (0) plays the first. A negative
    // value (a damaged save) would name no level at all, so it plays the first one too.
    return Config::ClampPlayLevel(value);
}

void GamePlayManager::LoadLevelGame() {
    if (level == 0) level = 1;
    PlayableLevel loaded = LoadPlayableLevel(level);
    if (!loaded.IsValid()) {
        engine::log::Err(kTag, "no playable level found: {}", loaded.error);
        return;
    }
    if (loaded.level != level) {
        // The stored progress stays as it is; this visit plays the next level that loads.
        level = loaded.level;
        if (engine::TextLabel* t = txtLevel.Get()) t->SetText(fmt::format("Level: {}", level));
    }
    engine::Scene* scene = GetNode()->GetScene();
    levelGame = CreateLevelBoard(*scene, *loaded.asset);
    if (!Board()) {
        engine::log::Err(kTag, "level {} created no board", level);
        return;
    }
    Board()->host = &GameBoardHost();
    const engine::Vec3 anchor = CanvasToWorld(slotBGTranform.Get());
    engine::log::Info(kTag, "slotBGTranform {} {}", anchor.x, anchor.y);
    Board()->InitSlotPosition(anchor);
    if (starGroup) starGroup->InitStarGroup(Board()->configLevelGame);
    StartRoutine(ReInitSlotPosition());
}

engine::Routine GamePlayManager::ReInitSlotPosition() {
    co_await engine::WaitSeconds{0.02f};
    const engine::Vec3 anchor = CanvasToWorld(slotBGTranform.Get());
    engine::log::Info(kTag, "slotBGTranform {} {}", anchor.x, anchor.y);
    if (Board()) Board()->InitSlotPosition(anchor);
    placedForScreen_ = engine::screen::SizeVersion();
}

void GamePlayManager::LateUpdate(float) {
    // The tray lives in the world but belongs under a screen anchor; after a window resize the
    // canvas has refitted by now, so the anchor's world place is current.
    if (placedForScreen_ < 0 || placedForScreen_ == engine::screen::SizeVersion() || !Board()) return;
    placedForScreen_ = engine::screen::SizeVersion();
    Board()->InitSlotPosition(CanvasToWorld(slotBGTranform.Get()));
}

void GamePlayManager::InitViews() {
    for (engine::Node* n : {NodeOf(btnPause), NodeOf(btnUndo), NodeOf(btnSuggest), NodeOf(btnShuffle),
                            NodeOf(btnWatchVideo), starGroup ? starGroup->GetNode() : nullptr,
                            txtLevel ? txtLevel->GetNode() : nullptr, bgFooter.Get()})
        if (n) n->SetActive(false);
    SetActive(objUndoBG, true);
    SetActive(objSuggestBG, true);
    SetActive(objShuffleBG, true);
    ApplyBoosterLocks();
    SetUpdate_CountItem();
    StartRoutine(ShowViews());
}

engine::Routine GamePlayManager::ShowViews() {
    co_await engine::WaitSeconds{0.2f};
    if (SoundManager::instance) SoundManager::instance->PlaySound_ShowView();
    ShowWithView(bgFooter.Get());
    ShowWithView(NodeOf(btnUndo));
    co_await engine::WaitSeconds{0.3f};
    ShowWithView(txtLevel ? txtLevel->GetNode() : nullptr);
    ShowWithView(starGroup ? starGroup->GetNode() : nullptr);
    ShowWithView(NodeOf(btnSuggest));
    co_await engine::WaitSeconds{0.2f};
    ShowWithView(NodeOf(btnPause));
    ShowWithView(NodeOf(btnWatchVideo));
    ShowWithView(NodeOf(btnShuffle));
}

void GamePlayManager::Update(float dt) {
    if (Config::gameState != GAME_STATE::PLAYING || level < 5 || isShowAutoSuggest_Shuffle) return;
    timeAutoSuggest_Shuffle += dt;
    if (timeAutoSuggest_Shuffle >= Config::AUTO_TIME_TO_SUGGEST_SHUFFLE) ShowAutoSuggest_Shuffle();
}

// ---- Play --------------------------------------------------------------------------------

void GamePlayManager::SetStartPlayingGame() {
    engine::log::Info(kTag, "SetStartPlayingGameSetStartPlayingGame");
    Config::gameState = GAME_STATE::PLAYING;
    if (Config::CheckTutorial_1()) ShowTut1();
    if (Config::CheckTutorial_3()) ShowTut3();
    if (Config::CheckTutorial_4()) ShowTut4();
    const bool spinTutDone = Config::GetTut_Finished(TUT::TUT_TOUCHSPIN_LEVEL5);
    engine::log::Info(kTag, "SetStartPlayingGame:{}", level);
    engine::log::Info(kTag, "SetStartPlayingGame:{}", spinTutDone ? "True" : "False");
    if (level == 5 && !spinTutDone && Config::CheckSpinAvaiable()) {
        if (popups.openSpin) {
            Config::SetTut_Finished(TUT::TUT_TOUCHSPIN_LEVEL5);
            OpenSpinPopup();
        } else {
            // Kept due: the first visit with a spin wheel shows it.
            engine::log::Info(kTag, "spin tutorial waits for the spin popup");
        }
    }
    SetActive(lockGroup, false);
}

void GamePlayManager::TouchPause() {
    if (Config::gameState != GAME_STATE::PLAYING) return;
    if (popups.openPause) {
        Config::gameState = GAME_STATE::PAUSE;
        if (!popups.openPause(level)) Config::gameState = GAME_STATE::PLAYING;
    } else {
        engine::log::Info(kTag, "pause popup not built; play goes on");
    }
    HideTut_HandGuide();
}

void GamePlayManager::TouchWatchVideo() {
    if (Config::gameState != GAME_STATE::PLAYING) return;
    OpenSpinPopup();
    HideTut_HandGuide();
}

void GamePlayManager::SetFinishedGame() {
    SetInteractable(btnPause, false);
    SetInteractable(btnWatchVideo, false);
    SetInteractable(btnShuffle, false);
    SetInteractable(btnUndo, false);
    SetInteractable(btnSuggest, false);
}

void GamePlayManager::SetGameWin() {
    if (Config::gameState == GAME_STATE::WIN) return;
    API::LogEvent("LogLevelWin", {{"level", std::to_string(level)}});
    SetFinishedGame();
    Config::gameState = GAME_STATE::WIN;
    const int s = starGroup ? starGroup->currStar : 0;
    int coin = 0;
    if (Board()) {
        const auto& rewards = Board()->configLevelGame.listRewards_CoinValue;
        if (s >= 0 && size_t(s) < rewards.size()) coin = rewards[size_t(s)];
        else engine::log::Err(kTag, "level {} has no coin reward for {} stars", level, s);
    }
    if (popups.openWin) popups.openWin(level, s, coin);
    else engine::log::Info(kTag, "win popup not built; level {} won with {} stars, {} coins", level, s, coin);
    Config::SetCurrLevel(level + 1);
    Config::currSelectLevel = Config::currLevel;
    if (level >= 20 && level % 5 == 0 && !Config::GetRate()) OpenRatePopup();
}

void GamePlayManager::SetGameLose() {
    if (Config::gameState == GAME_STATE::LOSE) return;
    API::LogEvent("LogLevelLose", {{"level", std::to_string(level)}});
    SetFinishedGame();
    Config::gameState = GAME_STATE::LOSE;
    if (popups.openLose) popups.openLose(level, isRevive);
    else engine::log::Info(kTag, "lose popup not built; level {} lost", level);
}

void GamePlayManager::SetRevive_Success() {
    isRevive = true;
    if (starGroup) starGroup->Revive_InitStarGroup();
    Config::gameState = GAME_STATE::PLAYING;
    SetInteractable(btnPause, true);
    SetInteractable(btnWatchVideo, true);
    SetInteractable(btnUndo, level >= UNLOCK_LEVEL_UNDO);
    SetInteractable(btnSuggest, level >= UNLOCK_LEVEL_SUGGEST);
    SetInteractable(btnShuffle, level >= UNLOCK_LEVEL_SHUFFLE);
}

void GamePlayManager::SetUnPause() { Config::gameState = GAME_STATE::PLAYING; }
void GamePlayManager::CloseShopSuccess() { Config::gameState = GAME_STATE::PLAYING; }
void GamePlayManager::SetRewardPopup_Finished() { Config::gameState = GAME_STATE::PLAYING; }
void GamePlayManager::SetNextGame() { engine::App::Get().Scenes().LoadScene("Play"); }
void GamePlayManager::SetReplayGame() { engine::App::Get().Scenes().LoadScene("Play"); }

void GamePlayManager::OpenShopPopup() {
    if (popups.openShop) popups.openShop();
    else engine::log::Info(kTag, "shop popup not built");
}

void GamePlayManager::OpenSpinPopup() {
    if (!popups.openSpin) {
        engine::log::Info(kTag, "spin popup not built; play goes on");
        return;
    }
    const GAME_STATE before = Config::gameState;
    Config::gameState = GAME_STATE::SHOP;
    if (!popups.openSpin()) Config::gameState = before;
}

void GamePlayManager::OpenRewardPopup(const std::vector<ConfigItemShopData>& _listDatas, bool _isShowCollectx2) {
    engine::log::Info(kTag, "OpenRewardPopup:{}", _listDatas.size());
    if (!popups.openReward) {
        engine::log::Info(kTag, "reward popup not built");
        return;
    }
    Config::gameState = GAME_STATE::WIN;
    popups.openReward(_listDatas, _isShowCollectx2);
}

void GamePlayManager::OpenRatePopup() { StartRoutine(OpenRatePopupDelayed()); }

engine::Routine GamePlayManager::OpenRatePopupDelayed() {
    co_await engine::WaitSeconds{0.5f};
    if (popups.openRate) popups.openRate();
    else engine::log::Info(kTag, "rate popup not built");
}

bool GamePlayManager::IsPopupOnScreen(std::string_view popup) const {
    if (popups.isOnScreen) return popups.isOnScreen(popup);
    // A popup's root carries its component's name: it is on screen while that object is active
    // in the scene, whether or not the popup filled in its hook.
    const engine::Scene* scene = GetNode()->GetScene();
    return scene && scene->Find(popup) != nullptr;
}

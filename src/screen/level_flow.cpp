#include "screen/level_flow.h"

#include <algorithm>
#include <cmath>

#include "ads/api.h"
#include "audio/sound_manager.h"
#include "board/game_level_manager.h"
#include "board/level_board.h"
#include "engine/app.h"
#include "engine/app_time.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/log.h"
#include "engine/node_tweens.h"
#include "engine/pref_store.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/text_label.h"
#include "rules/level_asset.h"
#include "rules/level_validate.h"
#include "screen/booster_bar.h"
#include "screen/in_game_tutorials.h"
#include "screen/level_loader.h"
#include "screen/play_scene_arguments.h"
#include "screen/screen_popup.h"
#include "screen/star_group.h"
#include "screen/top_bar.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "ui/popup_host.h"
#include "popups/lose_popup2.h"
#include "popups/daily_win_popup.h"
#include "popups/win_popup2.h"
#include "data/daily_records.h"
#include "data/player_actions.h"

namespace {

constexpr const char* kTag = "GamePlayManager";


engine::Node* NodeOf(const engine::WeakRef<FKUIButton>& b) { return b ? b->GetNode() : nullptr; }

// Makes a control visible and plays its view's show animation.
void ShowWithView(engine::Node* node) {
    if (!node) return;
    node->SetActive(true);
    if (auto* view = node->GetComponent<FKUIView>()) view->ShowView();
}

void SetActive(const engine::WeakRef<engine::Node>& n, bool on) {
    if (engine::Node* node = n.Get()) node->SetActive(on);
}

// A point of a canvas object's rectangle (its local units) as the board's world sees it (the
// camera's world units).
engine::Vec3 CanvasPointToWorld(engine::Node* node, engine::Vec2 local) {
    if (!node) return {};
    engine::Canvas* canvas = engine::Canvas::RootOf(node);
    engine::Camera* camera = engine::Camera::Main();
    const engine::Vec2 w = node->LocalToWorld(local);
    if (!canvas || !camera) return {w.x, w.y, 0};
    const engine::Vec2 inCanvas = canvas->GetNode()->WorldToLocal(w);
    const engine::Vec2 ref = canvas->CanvasToReference(inCanvas);
    return camera->ReferenceToWorldPoint(ref);
}

// World position of a canvas object.
engine::Vec3 CanvasToWorld(engine::Node* node) { return CanvasPointToWorld(node, {0, 0}); }

// World height of a canvas object's lower edge where the layout puts it at rest: the scales of
// it and its parents are left out, so a part popping in (scale 0 to 1) bounds the board as it
// will stand, not as it stands mid-pop.
float RestLowerEdgeWorldY(engine::Node* node) {
    engine::Canvas* canvas = engine::Canvas::RootOf(node);
    engine::Camera* camera = engine::Camera::Main();
    if (!canvas || !camera) return CanvasPointToWorld(node, {0, node->LocalRect().y}).y;
    const engine::Node* root = canvas->GetNode();
    const engine::Rect r = node->LocalRect();
    engine::Vec2 p{r.x + 0.5f * r.w, r.y};
    for (const engine::Node* n = node; n && n != root; n = n->Parent()) {
        const engine::Node* up = n->Parent();
        engine::Vec2 anchorPt{};
        if (up) anchorPt = {(n->Anchor().x - up->Pivot().x) * up->Size().x, (n->Anchor().y - up->Pivot().y) * up->Size().y};
        const engine::Vec3 at = n->LocalPosition();
        p = {p.x + at.x + anchorPt.x, p.y + at.y + anchorPt.y};
    }
    const engine::Vec2 w = root->LocalToWorld(p);
    return camera->ReferenceToWorldPoint(canvas->CanvasToReference(root->WorldToLocal(w))).y;
}

}  // namespace

void LevelFlow::Start() {
    SetActive(lockGroup, true);
    isRevive = false;
    const engine::Scene* scene = GetNode()->GetScene();
    const engine::SceneArguments arguments = scene ? scene->Arguments() : engine::SceneArguments{};
    const auto* picked = arguments.Get<play_scene::Arguments>();
    if (!isTest && picked && picked->daily) daily = rules::DailyBoardFor(*picked->daily);
    play->level = daily ? daily->level : ChooseLevel(isTest, play->level, arguments);
    ShowTitle();
    play->gameState = GAME_STATE::START;
    LoadLevelGame();
    InitViews();
    API::LogEvent("Level_Game", {{"UserLevel", std::to_string(Config::currLevel)}});
}

int LevelFlow::ChooseLevel(bool isTest, int testLevel, const engine::SceneArguments& sceneArguments) {
    int value = 0;
    const auto* picked = sceneArguments.Get<play_scene::Arguments>();
    if (isTest) {
        value = testLevel;
    } else if (picked) {
        value = picked->level;
    } else {
        // The checked read, so the level played is the one its log line names.
        Config::GetCurrLevel();
        value = Config::currLevel;
    }
    // Past the last level (every level won) plays the last one.
    return Config::ClampPlayLevel(value);
}

void LevelFlow::LoadLevelGame() {
    if (play->level == 0) play->level = 1;
    PlayableLevel loaded = LoadPlayableLevel(play->level);
    if (!loaded.IsValid()) {
        engine::log::Err(kTag, "no playable level found: {}", loaded.error);
        return;
    }
    if (loaded.level != play->level) {
        // The stored progress stays as it is; this visit plays the next level that loads.
        play->level = loaded.level;
        ShowTitle();
    }
    engine::Scene* scene = GetNode()->GetScene();
    levelGame = CreateLevelBoard(*scene, *loaded.asset);
    board_ = levelGame ? levelGame->GetComponent<GameLevelManager>() : nullptr;
    if (!Board()) {
        engine::log::Err(kTag, "level {} created no board", play->level);
        return;
    }
    if (boardHost) Board()->SetHost(*boardHost, *play, AsTarget());
    // The booster bar and the tutorials act on this board.
    GetNode()->GetComponent<BoosterBar>()->board = board_;
    GetNode()->GetComponent<InGameTutorials>()->board = board_;
    footprint_ = FootprintOf(*loaded.asset, play->level == 1);
    const engine::Vec3 anchor = CanvasToWorld(slotBGTranform.Get());
    engine::log::Info(kTag, "slotBGTranform {} {}", anchor.x, anchor.y);
    PlaceBoardAndTray(anchor);
    if (StarGroup* stars = GetNode()->GetComponent<TopBar>()->starGroup) {
        stars->level = play->level;
        stars->play = play;
        stars->InitStarGroup(Board()->configLevelGame);
    }
    StartRoutine(ReInitSlotPosition());
}

BoardBand LevelFlow::BoardBandNow() const {
    engine::Camera* camera = engine::Camera::Main();
    GameLevelManager* board = Board();
    if (!camera || !board) return {};
    BoardBand band;
    // The screen's left and right edges, and the margin in world units.
    const engine::Canvas* canvas = slotBGTranform ? engine::Canvas::RootOf(slotBGTranform.Get()) : nullptr;
    const float widthRef = canvas ? canvas->CanvasSize().x : 1080.0f;
    const engine::Vec3 topLeft = camera->ReferenceToWorldPoint({0, 0});
    const engine::Vec3 bottomRight = camera->ReferenceToWorldPoint({widthRef, BOARD_MARGIN_PX});
    const float margin = topLeft.y - bottomRight.y;
    band.left = topLeft.x;
    band.right = bottomRight.x;
    band.top = topLeft.y;
    // The board starts below the lowest of the parts that hang down from the top edge.
    if (engine::Node* bar = topBar.Get()) band.top = RestLowerEdgeWorldY(bar);
    for (const engine::WeakRef<engine::Node>& part : overBoard)
        if (engine::Node* n = part.Get()) band.top = std::min(band.top, RestLowerEdgeWorldY(n));
    band.bottom = board->TrayTopWorldY();
    band = band.Inset(margin);
    band.top += margin * (1.0f - BOARD_TOP_MARGIN_PX / BOARD_MARGIN_PX);
    return band;
}

float LevelFlow::LessonBubbleRow(float heightPx) const {
    engine::Camera* camera = engine::Camera::Main();
    GameLevelManager* board = Board();
    if (!camera || !board) return 0.5f * level_screen::REFERENCE_HEIGHT_PX;
    const BoardBand band = BoardBandNow();
    const engine::Rect tiles = PlacedBounds(footprint_, FitBoardInBand(footprint_, band));
    auto row = [camera](float worldY) { return camera->WorldToReferencePoint({0, worldY, 0}).y; };
    const float topBarRow = row(band.top) - BOARD_TOP_MARGIN_PX;
    const float boardTopRow = row(tiles.y + tiles.h);
    const float boardBottomRow = row(tiles.y);
    const float trayTopRow = row(board->TrayTopWorldY());
    const float below = trayTopRow - boardBottomRow, above = boardTopRow - topBarRow;
    // The bubble keeps a small gap to the tiles, the tray and the bar.
    const float needed = heightPx + 2.0f * LESSON_GAP_PX;
    const bool useBelow = below >= needed || (above < needed && below >= above);
    return useBelow ? 0.5f * (boardBottomRow + trayTopRow) : 0.5f * (topBarRow + boardTopRow);
}

void LevelFlow::PlaceBoardAndTray(engine::Vec3 trayAnchor) {
    GameLevelManager* board = Board();
    if (!board) return;
    // The tray first: its upper edge bounds the board's band.
    board->InitSlotPosition(trayAnchor);
    const BoardPlacement p = FitBoardInBand(footprint_, BoardBandNow());
    engine::Node* root = board->GetNode();
    const engine::Vec3 was = root->LocalPosition();
    root->SetLocalScale({p.scale, p.scale, 1});
    root->SetLocalPosition({p.position.x, p.position.y, was.z});
    // The tray row is the board's child: it keeps its world size and place under the new scale.
    board->InitSlotPosition(trayAnchor);
    // The lessons' bubbles stand beside the board wherever it now stands.
    if (auto* tutorials = GetNode()->GetComponent<InGameTutorials>()) tutorials->PlaceLessonBubbles();
}

engine::Routine LevelFlow::ReInitSlotPosition() {
    co_await engine::WaitSeconds{0.02f};
    const engine::Vec3 anchor = CanvasToWorld(slotBGTranform.Get());
    engine::log::Info(kTag, "slotBGTranform {} {}", anchor.x, anchor.y);
    PlaceBoardAndTray(anchor);
    placedForScreen_ = engine::screen::SizeVersion();
    placedAnchorY_ = anchor.y;
}

void LevelFlow::ShowTitle() {
    TopBar& top = *GetNode()->GetComponent<TopBar>();
    if (daily) top.SetDailyText(daily->date);
    else top.SetLevelText(play->level);
}

std::optional<uint64_t> LevelFlow::DealSeed() const {
    if (daily) return daily->seed;
    return std::nullopt;
}

void LevelFlow::LateUpdate(float dt) {
    if (play->gameState == GAME_STATE::PLAYING) playSeconds += dt;
    // The tray lives in the world but belongs under a screen anchor; after a window resize the
    // canvas has refitted by now, so the anchor's world place is current. The anchor also moves
    // when the banner at the bottom edge comes or goes; the board's band moves with it.
    if (placedForScreen_ < 0 || !Board()) return;
    const bool resized = placedForScreen_ != engine::screen::SizeVersion();
    const engine::Vec3 anchor = CanvasToWorld(slotBGTranform.Get());
    if (!resized && std::abs(anchor.y - placedAnchorY_) < 1e-4f) return;
    placedForScreen_ = engine::screen::SizeVersion();
    placedAnchorY_ = anchor.y;
    PlaceBoardAndTray(anchor);
}

void LevelFlow::InitViews() {
    const TopBar& top = *GetNode()->GetComponent<TopBar>();
    BoosterBar& bar = *GetNode()->GetComponent<BoosterBar>();
    for (engine::Node* n : {NodeOf(top.btnPause), NodeOf(bar.btnUndo), NodeOf(bar.btnSuggest), NodeOf(bar.btnShuffle),
                            NodeOf(top.btnWatchVideo), top.starGroup ? top.starGroup->GetNode() : nullptr,
                            top.txtLevel ? top.txtLevel->GetNode() : nullptr, bar.bgFooter.Get()})
        if (n) n->SetActive(false);
    SetActive(bar.objUndoBG, true);
    SetActive(bar.objSuggestBG, true);
    SetActive(bar.objShuffleBG, true);
    bar.ApplyBoosterLocks();
    bar.SetUpdate_CountItem();
    StartRoutine(ShowViews());
}

engine::Routine LevelFlow::ShowViews() {
    const TopBar& top = *GetNode()->GetComponent<TopBar>();
    const BoosterBar& bar = *GetNode()->GetComponent<BoosterBar>();
    co_await engine::WaitSeconds{kControlsAt};
    if (SoundManager::instance) SoundManager::instance->PlaySound_ShowView();
    // The top bar fills at once, so it never stands empty.
    ShowWithView(top.txtLevel ? top.txtLevel->GetNode() : nullptr);
    ShowWithView(top.starGroup ? top.starGroup->GetNode() : nullptr);
    ShowWithView(NodeOf(top.btnPause));
    ShowWithView(NodeOf(top.btnWatchVideo));
    // The footer is one piece: its panel and the booster buttons on it rise together, the
    // buttons already in place on the panel, so none floats on the sky or passes the tray.
    for (engine::Node* n : {bar.bgFooter.Get(), NodeOf(bar.btnUndo), NodeOf(bar.btnSuggest), NodeOf(bar.btnShuffle)}) {
        if (!n) continue;
        n->SetActive(true);
        if (auto* view = n->GetComponent<FKUIView>()) view->SetVisibility(ViewVisibility::Visible);
    }
    for (engine::Node* n : {bar.bgFooter.Get(), bar.boosterGroup.Get()}) {
        if (!n) continue;
        const engine::Vec3 rest = n->LocalPosition();
        n->SetLocalPosition({rest.x, rest.y - kFooterRise, rest.z});
        engine::DOLocalMoveY(n, rest.y, kFooterSlideSeconds).SetEase(engine::Ease::OutQuart);
    }
}

void LevelFlow::SetStartPlayingGame() {
    engine::log::Info(kTag, "SetStartPlayingGameSetStartPlayingGame");
    play->gameState = GAME_STATE::PLAYING;
    InGameTutorials& tutorials = *GetNode()->GetComponent<InGameTutorials>();
    if (Config::CheckTutorial_1(play->level)) tutorials.ShowTut1();
    if (Config::CheckTutorial_3(play->level)) tutorials.ShowTut3();
    if (Config::CheckTutorial_4(play->level)) tutorials.ShowTut4();
    const bool spinTutDone = Config::GetTut_Finished(TUT::TUT_TOUCHSPIN_LEVEL5);
    engine::log::Info(kTag, "SetStartPlayingGame:{}", play->level);
    engine::log::Info(kTag, "SetStartPlayingGame:{}", spinTutDone ? "True" : "False");
    if (play->level == 5 && !spinTutDone && Config::CheckSpinAvaiable()) {
        Config::SetTut_Finished(TUT::TUT_TOUCHSPIN_LEVEL5);
        GetNode()->GetComponent<TopBar>()->OpenSpinPopup();
    }
    SetActive(lockGroup, false);
}

void LevelFlow::SetFinishedGame() {
    GetNode()->GetComponent<TopBar>()->SetInteractable(false);
    GetNode()->GetComponent<BoosterBar>()->SetInteractable(false);
}

void LevelFlow::SetGameWin() {
    if (play->gameState == GAME_STATE::WIN) return;
    if (daily) {
        SetDailyWin();
        return;
    }
    API::LogEvent("LogLevelWin", {{"level", std::to_string(play->level)}});
    SetFinishedGame();
    play->gameState = GAME_STATE::WIN;
    const StarGroup* stars = GetNode()->GetComponent<TopBar>()->starGroup;
    const int s = stars ? stars->currStar : 0;
    int coin = 0;
    if (Board()) {
        const auto& rewards = Board()->configLevelGame.listRewards_CoinValue;
        if (s >= 0 && size_t(s) < rewards.size()) coin = rewards[size_t(s)];
        else engine::log::Err(kTag, "level {} has no coin reward for {} stars", play->level, s);
    }
    // The win's records (the level's stars, the chest's stars, the level reached) in one save,
    // whatever shows it.
    player_actions::RecordWin(play->level, s);
    if (WinPopup2* win = ScreenPopup<WinPopup2>()) win->ShowWinPopup(play->level, s, coin);
    else engine::log::Info(kTag, "win popup not built; level {} won with {} stars, {} coins", play->level, s, coin);
    if (play->level >= 20 && play->level % 5 == 0 && !Config::GetRate()) OpenRatePopup();
}

void LevelFlow::SetDailyWin() {
    const std::string date = engine::FormatCivilDate(daily->date);
    API::LogEvent("LogDailyWin", {{"date", date}, {"level", std::to_string(play->level)}});
    SetFinishedGame();
    play->gameState = GAME_STATE::WIN;
    const int seconds = int(std::lround(playSeconds));
    const int boosters = GetNode()->GetComponent<BoosterBar>()->usedThisLevel;
    const engine::CivilDate today = daily::Today();
    // The day's records, its reward and the result kept for the cloud: one save.
    const daily::WinOutcome outcome = player_actions::RecordDailyWin(daily->date, today, seconds, boosters);
    engine::log::Info(kTag, "daily {} won in {} s with {} boosters; reward {} coins, streak {}", date, seconds, boosters,
                      outcome.coins, outcome.streak);
    if (DailyWinPopup* win = ScreenPopup<DailyWinPopup>()) win->ShowDailyWinPopup(daily->date, seconds, outcome);
    else engine::log::Info(kTag, "daily win popup not built");
}

void LevelFlow::SetGameLose() {
    if (play->gameState == GAME_STATE::LOSE) return;
    API::LogEvent("LogLevelLose", {{"level", std::to_string(play->level)}});
    SetFinishedGame();
    play->gameState = GAME_STATE::LOSE;
    if (LosePopup2* lose = ScreenPopup<LosePopup2>()) lose->ShowLosePopup(play->level, isRevive);
    else engine::log::Info(kTag, "lose popup not built; level {} lost", play->level);
}

void LevelFlow::SetRevive_Success() {
    isRevive = true;
    if (StarGroup* stars = GetNode()->GetComponent<TopBar>()->starGroup) stars->Revive_InitStarGroup();
    // The lose popup is still hiding, and a loss that came under another popup (a tile landed
    // after the pause, or after a booster popup opened) goes back to the state that popup holds:
    // play resumes when the last popup has closed, never behind one.
    play->gameState = StateUnderPopups();
    GetNode()->GetComponent<TopBar>()->SetInteractable(true);
    GetNode()->GetComponent<BoosterBar>()->SetInteractable(true);
}

// Next plays the stored current level (the one just unlocked after a win on the highest).
void LevelFlow::SetNextGame() { engine::App::Get().Scenes().LoadScene(play_scene::kName); }

// A replay plays the level being played again, whatever the stored level: the level travels with
// the scene's load, as the level select's pick does. The daily puzzle is played again on its own
// date's board.
void LevelFlow::SetReplayGame() {
    engine::app_time::SetTimeScale(1.0f);
    auto& scenes = engine::App::Get().Scenes();
    if (daily) scenes.LoadScene(play_scene::kName, play_scene::Arguments{0, daily->date});
    else scenes.LoadScene(play_scene::kName, play_scene::Arguments{play->level});
}

void LevelFlow::OpenRatePopup() { StartRoutine(OpenRatePopupDelayed()); }

engine::Routine LevelFlow::OpenRatePopupDelayed() {
    co_await engine::WaitSeconds{0.5f};
    if (openRate) openRate();
    else engine::log::Info(kTag, "rate popup not built");
}

GameLevelManager* LevelFlow::Board() const { return board_.Get(); }

GAME_STATE LevelFlow::StateUnderPopups() const {
    const PopupHost* host = popupHost.Get();
    if (!host || !host->AnyOnScreen()) return GAME_STATE::PLAYING;
    return host->IsOnScreen("PausePopup2") ? GAME_STATE::PAUSE : GAME_STATE::SHOP;
}

void LevelFlow::Revive() {
    if (GameLevelManager* board = Board()) board->ReviveAfterLoss();
    SetRevive_Success();
}

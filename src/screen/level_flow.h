#pragma once
// LevelFlow: the road of one level on the game screen. It chooses the level, loads its board
// and places the tray, brings the controls in, starts play when the board has landed, turns
// the board's win and loss reports into the level's end, and leads on from there (next level,
// replay, revive).
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "board/play_state.h"
#include "data/config.h"
#include "engine/handle.h"
#include "engine/node.h"
#include "engine/scene_arguments.h"
#include "engine/routine.h"
#include "rules/board_fit.h"
#include "rules/daily_board.h"

struct ConfigItemShopData;
class BoardHost;
class GameLevelManager;
class PopupHost;

class LevelFlow : public engine::ComponentBase<LevelFlow> {
public:
    /// The screen's controls come in together kControlsAt seconds after the start step: the
    /// top bar's parts pop in and the footer (its panel and the three booster buttons) slides up
    /// as one piece from kFooterRise reference pixels below, in kFooterSlideSeconds.
    static constexpr float kControlsAt = 0.2f;
    static constexpr float kFooterRise = 640.0f;
    static constexpr float kFooterSlideSeconds = 0.35f;

    // The level's state and the board's host, both the game screen's, handed before the start.
    PlayState* play = nullptr;
    BoardHost* boardHost = nullptr;
    // The screen's popups: which stop play stands in under them (StateUnderPopups).
    engine::WeakRef<PopupHost> popupHost;
    // Opens the rate popup (the screen's opener; it says when there is none).
    std::function<void()> openRate;
    bool isTest = false;
    bool isPlayTest = false;
    bool isRevive = false;
    /// The daily puzzle being played (its date, level and deal), or none for a level.
    std::optional<rules::DailyBoard> daily;
    /// Seconds of play on this board: the clock runs while play is on, not under a popup.
    float playSeconds = 0;
    engine::WeakRef<engine::Node> lockGroup;
    engine::WeakRef<engine::Node> levelGame;
    engine::WeakRef<engine::Node> slotBGTranform;
    // The top bar: the board lies below its lower edge.
    engine::WeakRef<engine::Node> topBar;
    // The parts that hang down from the top edge beside the bar (the coin counter, the spin
    // button's countdown): the board also lies below their lower edges.
    std::vector<engine::WeakRef<engine::Node>> overBoard;

    // Space kept free between the board and the band's edges, in reference pixels.
    static constexpr float BOARD_MARGIN_PX = 24.0f;
    // Under the top bar, whose rim shades the board's edge, the board may stand closer: with the
    // banner up the tallest boards keep their tiles at 95 px or more.
    static constexpr float BOARD_TOP_MARGIN_PX = 12.0f;
    // The least space between a lesson's bubble and the tiles, the tray or the top bar.
    static constexpr float LESSON_GAP_PX = 8.0f;

    void Start() override;
    /// Puts the tray back at its anchor when the window was resized (desktop) or the banner ad
    /// at the bottom edge came or went; so it takes the late step of every frame.
    void LateUpdate(float dt) override;

    // The level the scene plays by the start rules (test level, a picked level, the stored
    // current level), clamped to 1 .. 1000; a picked level comes with the scene's load
    // (play_scene::Arguments).
    static int ChooseLevel(bool isTest, int testLevel, const engine::SceneArguments& sceneArguments);

    /// The band the screen leaves the board now, in world units: from the lowest lower edge of
    /// the top bar and the parts hanging from it down to the tray's upper edge, the screen's width, less the board's margin on every side.
    BoardBand BoardBandNow() const;
    /// The reference row (pixels from the top) where a lesson's bubble `heightPx` tall stands
    /// clear of the board: centred between the board's lower edge and the tray when it fits
    /// there (the lessons point at the buttons below), else between the top bar and the board's
    /// upper edge when it fits there, else in the taller of the two.
    float LessonBubbleRow(float heightPx) const;
    /// The board's footprint, read from its level when it was loaded.
    const BoardFootprint& Footprint() const { return footprint_; }

    /// The level being played.
    int Level() const { return play ? play->level : 1; }
    /// The board of the level, or null before it is built (or when it could not be).
    GameLevelManager* Board() const;
    /// The seed of the deal when the board's deal is fixed (the daily puzzle's), else none.
    std::optional<uint64_t> DealSeed() const;
    /// The state play stands in under the popups on screen: PAUSE under the pause popup, SHOP
    /// under any other, PLAYING when there is none.
    GAME_STATE StateUnderPopups() const;
    /// A paid revive: the board gives the tray back, then play goes on.
    void Revive();
    void SetStartPlayingGame();
    void SetGameWin();
    void SetGameLose();
    void SetRevive_Success();
    void SetNextGame();
    void SetReplayGame();
    void OpenRatePopup();

private:
    void LoadLevelGame();
    // Puts the tray under its anchor, then scales and centres the board in the band that leaves.
    void PlaceBoardAndTray(engine::Vec3 trayAnchor);
    void InitViews();
    void SetFinishedGame();
    // The daily puzzle's win: the day's records, its reward and its own win popup.
    void SetDailyWin();
    // The level's title in the top bar: its number, or the daily puzzle's date.
    void ShowTitle();
    engine::Routine ShowViews();
    engine::Routine ReInitSlotPosition();
    engine::Routine OpenRatePopupDelayed();
    int placedForScreen_ = -1;  // screen size version the tray was last placed for
    float placedAnchorY_ = 0;   // world height of the tray anchor it was last placed at
    BoardFootprint footprint_;
    engine::WeakRef<GameLevelManager> board_;
};

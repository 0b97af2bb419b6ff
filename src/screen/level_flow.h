#pragma once
// LevelFlow: the road of one level on the game screen. It chooses the level, loads its board
// and places the tray, brings the controls in, starts play when the board has landed, turns
// the board's win and loss reports into the level's end, and leads on from there (next level,
// replay, revive, back to play after a popup).
#include <any>
#include <string_view>
#include <vector>

#include "data/config.h"
#include "engine/handle.h"
#include "engine/node.h"
#include "engine/routine.h"

struct ConfigItemShopData;

class LevelFlow : public engine::ComponentBase<LevelFlow> {
public:
    int level = 1;
    bool isTest = false;
    bool isPlayTest = false;
    bool isRevive = false;
    engine::WeakRef<engine::Node> lockGroup;
    engine::WeakRef<engine::Node> levelGame;
    engine::WeakRef<engine::Node> slotBGTranform;

    void Start() override;
    /// Puts the tray back at its anchor when the window was resized (desktop) or the banner ad
    /// at the bottom edge came or went; so it takes the late step of every frame.
    void LateUpdate(float dt) override;

    // The level the scene plays by the start rules (test level, a picked level, the stored
    // current level), clamped to 1 .. 1000; a picked level comes with the scene's load
    // (play_scene::Arguments).
    static int ChooseLevel(bool isTest, int testLevel, const std::any& sceneArguments);

    void SetStartPlayingGame();
    void SetGameWin();
    void SetGameLose();
    void SetRevive_Success();
    void SetUnPause();
    void CloseShopSuccess();
    void SetNextGame();
    void SetReplayGame();
    void OpenRatePopup();

private:
    void LoadLevelGame();
    void InitViews();
    void SetFinishedGame();
    engine::Routine ShowViews();
    engine::Routine ReInitSlotPosition();
    engine::Routine OpenRatePopupDelayed();
    int placedForScreen_ = -1;  // screen size version the tray was last placed for
    float placedAnchorY_ = 0;   // world height of the tray anchor it was last placed at
};

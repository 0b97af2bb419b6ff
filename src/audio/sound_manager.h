#pragma once
// SoundManager: the game's short sound effects, one operation per effect. One persistent
// object created at launch and kept across scene loads; reached through `instance`.
// Every operation plays its clip once (overlapping whatever plays) when Config::isSound is on,
// and does nothing at all when it is off.
#include <array>
#include <string>

#include "engine/node.h"

class SoundManager : public engine::ComponentBase<SoundManager> {
public:
    static inline SoundManager* instance = nullptr;

    // Clip resource paths; the last part of each is the clip's name.
    std::string click1 = "Sound/click1", click2 = "Sound/click2", click3 = "Sound/click3";
    std::string block_click = "Sound/block_click";
    std::string blockMoveFinish = "Sound/blockMoveFinish";
    std::string blockCash = "Sound/blockCash";
    std::string blockClear = "Sound/blockClear";
    std::string free_block = "Sound/free_block";
    std::string game_over = "Sound/game_over";
    std::string gold = "Sound/gold";
    std::string horeo = "Sound/horeo";
    std::string no_more_move = "Sound/no_more_move";
    std::string phaogiay = "Sound/phaogiay";
    std::string sfx_popup = "Sound/sfx_popup";
    std::string sfx_wind = "Sound/sfx_wind";
    std::string showBoard = "Sound/showBoard";
    std::string win = "Sound/win";
    std::string showView = "Sound/showView";
    std::string hideView = "Sound/hideView";
    std::string winstarPop = "Sound/winstarPop";
    std::string notification = "Sound/notification";
    std::string reward = "Sound/reward";
    std::string spin = "Sound/spin";
    std::string locked = "Sound/locked";
    // Voice lines, addressed from 1.
    std::array<std::string, 5> voice{"Sound/voice1", "Sound/voice2", "Sound/voice3", "Sound/voice4", "Sound/voice5"};

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

    void PlaySound_Click();
    void PlaySound_BlockClick();
    void PlaySound_Wind();
    void PlaySound_BlockMoveFinish();
    void PlaySound_FreeBlock();
    // Voice line index (1 .. 5); an index outside the list logs and plays nothing.
    void PlaySound_Voice(int index);
    void PlaySound_NoMoreMove();
    void PlaySound_Clear();
    void PlaySound_ShowBoard();
    void PlaySound_ShowView();
    void PlaySound_HideView();
    void PlaySound_Popup();
    void PlaySound_Win();
    void PlaySound_WinStarPop();
    void PlaySound_GameOver();
    void PlaySound_Cash();
    void PlaySound_Reward();
    void PlaySound_PhaoGiay();
    void PlaySound_Spin();
    void PlaySound_Notification();
    void PlaySound_Gold();
    void PlaySound_Horeo();
    // A tap on something that cannot be used now (a locked level).
    void PlaySound_Locked();

    // Creates the persistent sound player if there is none yet; returns it.
    static SoundManager* CreatePersistent();

private:
    void PlayOneShot(const std::string& clip);
};

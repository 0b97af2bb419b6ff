// The booster bar of the game screen: counts and add marks, locks by level, the three booster
// buttons, the popups for boosters that ran out, and the idle hand from level 5 on.
#include <fmt/format.h>

#include "ads/api.h"
#include "board/game_level_manager.h"
#include "engine/log.h"
#include "engine/text_label.h"
#include "screen/button_item_lock_manager.h"
#include "screen/game_play_manager.h"
#include "ui/fk_ui_button.h"

namespace {
constexpr const char* kTag = "GamePlayManager";
GameLevelManager* Board() { return GameLevelManager::instance; }
}  // namespace

void GamePlayManager::ApplyBoosterLocks() {
    struct Entry {
        engine::WeakRef<FKUIButton>& button;
        ButtonItemLockManager* lock;
        int unlockLevel;
    };
    for (const Entry& e : {Entry{btnUndo, lockUndo, UNLOCK_LEVEL_UNDO},
                           Entry{btnSuggest, lockSuggest, UNLOCK_LEVEL_SUGGEST},
                           Entry{btnShuffle, lockShuffle, UNLOCK_LEVEL_SHUFFLE}}) {
        const bool locked = level < e.unlockLevel;
        if (FKUIButton* b = e.button.Get()) b->SetInteractable(!locked);
        if (e.lock) e.lock->ShowButtonItem_Lock(locked);
    }
}

void GamePlayManager::SetUpdate_CountItem() {
    engine::log::Info(kTag, "SetFreeItem_SuccessSetFreeItem_Success");
    struct Entry {
        ITEMHELP_TYPE type;
        engine::WeakRef<engine::TextLabel>& count;
        engine::WeakRef<engine::Node>& add;
        ButtonItemLockManager* lock;
        int unlockLevel;
    };
    for (const Entry& e : {Entry{ITEMHELP_TYPE::UNDO, txtUndoCount, txtUndoAdd, lockUndo, UNLOCK_LEVEL_UNDO},
                           Entry{ITEMHELP_TYPE::SUGGEST, txtSuggestCount, txtSuggestAdd, lockSuggest,
                                 UNLOCK_LEVEL_SUGGEST},
                           Entry{ITEMHELP_TYPE::SHUFFLE, txtShuffleCount, txtShuffleAdd, lockShuffle,
                                 UNLOCK_LEVEL_SHUFFLE}}) {
        const int n = Config::GetCount_ItemHelp(e.type);
        engine::TextLabel* count = e.count.Get();
        engine::Node* add = e.add.Get();
        if (count) {
            count->SetText(fmt::format("{}", n));
            count->GetNode()->SetActive(true);
        }
        if (add) add->SetActive(false);
        if (n != 0) {
            if (e.lock) e.lock->ShowButtonItem_Lock(level < e.unlockLevel);
        } else {
            if (add) add->SetActive(true);
            if (count) {
                count->GetNode()->SetActive(false);
                count->SetText("+");
            }
        }
    }
}

void GamePlayManager::SetFreeItem_Success() {
    engine::log::Info(kTag, "SetFreeItem_SuccessSetFreeItem_Success");
    SetUpdate_CountItem();
}

void GamePlayManager::OpenBuyItemPopup(ITEMHELP_TYPE type) {
    if (!popups.openBuyItem) {
        engine::log::Info(kTag, "buy-item popup not built; play goes on");
        return;
    }
    Config::gameState = GAME_STATE::SHOP;
    if (!popups.openBuyItem(type)) Config::gameState = GAME_STATE::PLAYING;
}

void GamePlayManager::OpenFreeItemPopup(ITEMHELP_TYPE type) {
    if (!popups.openFreeItem) {
        engine::log::Info(kTag, "free-item popup not built; play goes on");
        return;
    }
    Config::gameState = GAME_STATE::SHOP;
    if (!popups.openFreeItem(type)) Config::gameState = GAME_STATE::PLAYING;
}

namespace {
// At zero a booster is fetched for free when the player cannot pay, bought otherwise.
void OpenGetMore(GamePlayManager& screen, ITEMHELP_TYPE type) {
    if (Config::currCoin < Config::COIN_PRICE_ITEM) screen.OpenFreeItemPopup(type);
    else screen.OpenBuyItemPopup(type);
}

// A booster acts only in play. Its button's press animation runs on after the tap, so a tap
// just before the level is won or lost would otherwise act (and be spent) on the ended board.
bool BoosterTouchCounts() { return Config::gameState == GAME_STATE::PLAYING; }
}  // namespace

void GamePlayManager::TouchUndo() {
    if (!BoosterTouchCounts()) return;
    const int count = Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO);
    if (Board() && Board()->CheckUndoAvaiable() && count > 0) {
        Board()->SetUndo();
        Config::SetCount_ItemHelp(ITEMHELP_TYPE::UNDO, count - 1);
        SetUpdate_CountItem();
        if (engine::Node* bg = objUndoBG.Get()) bg->SetActive(true);
        if (Config::CheckTutorial_2() && Config::isShowTut2) HideTut2();
        API::LogEvent("LogUsePowerUp", {{"type", "Undo"}, {"level", std::to_string(level)}});
    } else if (count == 0) {
        OpenGetMore(*this, ITEMHELP_TYPE::UNDO);
    }
    HideTut_HandGuide();
}

void GamePlayManager::TouchSuggest() {
    if (!BoosterTouchCounts()) return;
    const int count = Config::GetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST);
    if (count <= 0) {
        OpenGetMore(*this, ITEMHELP_TYPE::SUGGEST);
    } else {
        if (FKUIButton* b = btnSuggest.Get()) b->GetNode()->SetActive(false);
        if (Board()) Board()->SetSuggest();
        StartRoutine(ReShowSuggestButton());
        if (Config::CheckTutorial_3() && Config::isShowTut3) HideTut3();
        API::LogEvent("LogUsePowerUp", {{"type", "Hint"}, {"level", std::to_string(level)}});
    }
    HideTut_HandGuide();
}

engine::Routine GamePlayManager::ReShowSuggestButton() {
    co_await engine::WaitSeconds{0.5f};
    if (FKUIButton* b = btnSuggest.Get()) b->GetNode()->SetActive(true);
}

void GamePlayManager::SetSuggestSuccess() {
    Config::SetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST, Config::GetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST) - 1);
    SetUpdate_CountItem();
    if (engine::Node* bg = objSuggestBG.Get()) bg->SetActive(true);
}

void GamePlayManager::TouchShuffle() {
    if (!BoosterTouchCounts()) return;
    const int count = Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE);
    if (count <= 0) {
        OpenGetMore(*this, ITEMHELP_TYPE::SHUFFLE);
    } else {
        if (Board()) Board()->SetShuffle();
        Config::SetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE, count - 1);
        SetUpdate_CountItem();
        if (engine::Node* bg = objShuffleBG.Get()) bg->SetActive(true);
        if (Config::CheckTutorial_4() && Config::isShowTut4) HideTut4();
        API::LogEvent("LogUsePowerUp", {{"type", "Shuffle"}, {"level", std::to_string(level)}});
    }
    HideTut_HandGuide();
}

void GamePlayManager::ShowAutoSuggest_Shuffle() {
    isShowAutoSuggest_Shuffle = true;
    timeAutoSuggest_Shuffle = 0;
    if (IsPopupOnScreen("SpinPopup") || IsPopupOnScreen("FreeItemPopup") || IsPopupOnScreen("ShopPopup2")) return;
    const bool hint = Board() && Board()->CheckSuggestAvaiable();
    if ((hint && Config::GetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST) > 0) ||
        Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE) <= 0)
        ShowTut3_HandGuild();
    else
        ShowTut4_HandGuild();
}

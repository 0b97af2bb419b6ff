/*
 * Runs the three booster buttons: a completed click reaches a Touch method, which acts on the
 * board, spends from the count in Config, redraws the badges and signals listeners. With none
 * left, the tap goes to OpenGetMore and from there to a popup, or to ShowBoosterEmpty when the
 * screen has no such popup. Undo and Shuffle are spent within the tap; a hint is spent later, when
 * SetSuggestSuccess is called. Separately, Update gathers idle time until ShowAutoSuggest_Shuffle
 * picks a booster to point at, and ResetIdleHint must run before it can do so again.
 */
#include "screen/booster_bar.h"

#include <fmt/format.h>

#include "ads/api.h"
#include "board/game_level_manager.h"
#include "data/shown_balance.h"
#include "engine/log.h"
#include "engine/node_tweens.h"
#include "engine/text_label.h"
#include "screen/button_item_lock_manager.h"
#include "popups/buy_item_popup.h"
#include "popups/free_item_popup.h"
#include "ui/fk_ui_button.h"
#include "screen/screen_popup.h"
#include "ui/notification_popup.h"
#include "ui/number_text.h"

namespace {

constexpr const char* kTag = "GamePlayManager";

}  // namespace

void BoosterBar::OpenGetMore(ITEMHELP_TYPE type) {
    // Coins exactly equal to the price are enough to buy, so that case opens the buy popup.
    if (Config::currCoin < Config::COIN_PRICE_ITEM) OpenFreeItemPopup(type);
    else OpenBuyItemPopup(type);
}

// A booster at zero whose popup cannot open still answers, on the booster bar.
void BoosterBar::OpenBuyItemPopup(ITEMHELP_TYPE type) {
    if (auto* buy = ScreenPopup<BuyItemPopup>()) {
        buy->OpenBuyItemPopup(type);
        return;
    }
    engine::log::Info(kTag, "no buy-item popup on this screen; play goes on");
    ShowBoosterEmpty(type);
}

void BoosterBar::OpenFreeItemPopup(ITEMHELP_TYPE type) {
    if (auto* free = ScreenPopup<FreeItemPopup>()) {
        free->OpenFreeItemPopup(type);
        return;
    }
    engine::log::Info(kTag, "no free-item popup on this screen; play goes on");
    ShowBoosterEmpty(type);
}

void BoosterBar::Start() {
    const engine::TargetRef me = AsTarget();
    // One helper serves all three buttons by taking the handler as a member pointer. A button
    // reference that no longer resolves is skipped, leaving the others bound.
    auto bind = [&](const engine::WeakRef<FKUIButton>& b, void (BoosterBar::*fn)()) {
        if (FKUIButton* button = b.Get())
            button->OnPointerClickCallBack_Completed.AddListener(me, [this, fn] { (this->*fn)(); });
    };
    bind(btnUndo, &BoosterBar::TouchUndo);
    bind(btnSuggest, &BoosterBar::TouchSuggest);
    bind(btnShuffle, &BoosterBar::TouchShuffle);
    // The badges catch up when the game lets the shown amounts go (the wheel stopped).
    ShownBalance::OnChange.Connect(me, [this] { SetUpdate_CountItem(); });
}

void BoosterBar::Update(float dt) {
    // Once the hint has been raised the clock stands still until ResetIdleHint clears the flag, so
    // one idle stretch gives one hint instead of a series.
    if (!Playing() || Level() < 5 || isShowAutoSuggest_Shuffle) return;
    timeAutoSuggest_Shuffle += dt;
    if (timeAutoSuggest_Shuffle >= Config::AUTO_TIME_TO_SUGGEST_SHUFFLE) ShowAutoSuggest_Shuffle();
}

void BoosterBar::ResetIdleHint() {
    timeAutoSuggest_Shuffle = 0;
    isShowAutoSuggest_Shuffle = false;
}

void BoosterBar::ApplyBoosterLocks() {
    const int level = Level();
    struct Entry {
        engine::WeakRef<FKUIButton>& button;
        ButtonItemLockManager* lock;
        int unlockLevel;
    };
    for (const Entry& e : {Entry{btnUndo, lockUndo, UNLOCK_LEVEL_UNDO},
                           Entry{btnSuggest, lockSuggest, UNLOCK_LEVEL_SUGGEST},
                           Entry{btnShuffle, lockShuffle, UNLOCK_LEVEL_SHUFFLE}}) {
        // The unlock level itself is open: on level 2 Undo answers taps while the hint (3) and
        // Shuffle (4) stay locked.
        const bool locked = level < e.unlockLevel;
        if (FKUIButton* b = e.button.Get()) b->SetInteractable(!locked);
        if (e.lock) e.lock->ShowButtonItem_Lock(locked);
    }
}

// Passing true does not override the level locks; a booster below its unlock level stays off. The
// lock marks are left alone, which is ApplyBoosterLocks' work.
void BoosterBar::SetInteractable(bool on) {
    const int level = Level();
    auto set = [](const engine::WeakRef<FKUIButton>& b, bool v) {
        if (FKUIButton* button = b.Get()) button->SetInteractable(v);
    };
    set(btnUndo, on && level >= UNLOCK_LEVEL_UNDO);
    set(btnSuggest, on && level >= UNLOCK_LEVEL_SUGGEST);
    set(btnShuffle, on && level >= UNLOCK_LEVEL_SHUFFLE);
}

void BoosterBar::SetUpdate_CountItem() {
    engine::log::Info(kTag, "SetFreeItem_SuccessSetFreeItem_Success");
    const int level = Level();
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
        // The badge shows the ShownBalance amount, while the Touch methods decide by the count in
        // Config. The two can differ while the game holds the shown amounts back, and the OnChange
        // listener from Start then redraws.
        const int n = ShownBalance::Booster(e.type);
        engine::TextLabel* count = e.count.Get();
        engine::Node* add = e.add.Get();
        if (count) {
            count->SetText(number_text::Badge(n));
            // "999+" takes a smaller size than the layout's for a digit or two.
            int& size = badgeFontSize_[size_t(e.type)];
            // Remembers the layout's size on the first pass, with 0 meaning not yet read. Reading
            // it again each time would take an already fitted size as the new base, and a badge
            // once shrunk for "999+" could not grow back. The type also serves as index, so its
            // values must stay within the array's three slots.
            if (size == 0) size = count->FontSize();
            count->FitFontSize(size);
            count->GetNode()->SetActive(true);
        }
        if (add) add->SetActive(false);
        // The add mark was switched off just above, so only the zero case has to bring it back and
        // hide the number. The lock mark is refreshed here only for a booster with a count.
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

void BoosterBar::TouchUndo() {
    // A booster acts only in play. Its button's press animation runs on after the tap, so a tap
    // just before the level is won or lost would otherwise act (and be spent) on the ended board.
    if (!Playing()) return;
    GameLevelManager* b = board.Get();
    const int count = Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO);
    // An owned Undo with nothing to take back falls through both branches: nothing is spent and no
    // popup opens, yet touched is still emitted.
    if (b && b->UndoAvailable() && count > 0) {
        b->UndoLastTake();
        Config::AddCount_ItemHelp(ITEMHELP_TYPE::UNDO, -1);
        ++usedThisLevel;
        SetUpdate_CountItem();
        if (engine::Node* bg = objUndoBG.Get()) bg->SetActive(true);
        // Emitted after the count and the badges have been brought up to date, so listeners
        // already find the Undo paid for.
        boosterUsed.Emit(ITEMHELP_TYPE::UNDO);
        API::LogEvent("LogUsePowerUp", {{"type", "Undo"}, {"level", std::to_string(Level())}});
    } else if (count == 0) {
        OpenGetMore(ITEMHELP_TYPE::UNDO);
    }
    touched.Emit();
}

void BoosterBar::TouchSuggest() {
    // A booster acts only in play. Its button's press animation runs on after the tap, so a tap
    // just before the level is won or lost would otherwise act (and be spent) on the ended board.
    if (!Playing()) return;
    GameLevelManager* b = board.Get();
    const int count = Config::GetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST);
    if (count <= 0) {
        OpenGetMore(ITEMHELP_TYPE::SUGGEST);
    } else {
        // Hiding the button keeps a quick second tap from starting another hint;
        // ReShowSuggestButton brings it back after half a second. The count is not lowered here.
        if (FKUIButton* button = btnSuggest.Get()) button->GetNode()->SetActive(false);
        if (b) b->UseHint();
        StartRoutine(ReShowSuggestButton());
        boosterUsed.Emit(ITEMHELP_TYPE::SUGGEST);
        API::LogEvent("LogUsePowerUp", {{"type", "Hint"}, {"level", std::to_string(Level())}});
    }
    touched.Emit();
}

engine::Routine BoosterBar::ReShowSuggestButton() {
    co_await engine::WaitSeconds{0.5f};
    // The reference is resolved only after the wait, since the button may have gone during that
    // half second.
    if (FKUIButton* b = btnSuggest.Get()) b->GetNode()->SetActive(true);
}

// Kept apart from TouchSuggest so that a hint is charged only once this is called; a tap that
// never leads here costs nothing.
void BoosterBar::SetSuggestSuccess() {
    Config::AddCount_ItemHelp(ITEMHELP_TYPE::SUGGEST, -1);
    ++usedThisLevel;
    SetUpdate_CountItem();
    if (engine::Node* bg = objSuggestBG.Get()) bg->SetActive(true);
}

void BoosterBar::TouchShuffle() {
    // A booster acts only in play. Its button's press animation runs on after the tap, so a tap
    // just before the level is won or lost would otherwise act (and be spent) on the ended board.
    if (!Playing()) return;
    GameLevelManager* b = board.Get();
    const int count = Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE);
    if (count <= 0) {
        OpenGetMore(ITEMHELP_TYPE::SHUFFLE);
    } else {
        if (b) b->ShuffleBoard();
        Config::AddCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE, -1);
        ++usedThisLevel;
        SetUpdate_CountItem();
        if (engine::Node* bg = objShuffleBG.Get()) bg->SetActive(true);
        boosterUsed.Emit(ITEMHELP_TYPE::SHUFFLE);
        API::LogEvent("LogUsePowerUp", {{"type", "Shuffle"}, {"level", std::to_string(Level())}});
    }
    touched.Emit();
}

void BoosterBar::ShowAutoSuggest_Shuffle() {
    // Set before any return below, so that Update stops counting whichever way this method ends.
    isShowAutoSuggest_Shuffle = true;
    timeAutoSuggest_Shuffle = 0;
    // The callback is tested first because calling an empty std::function throws.
    if (popupOnScreen &&
        (popupOnScreen("SpinPopup") || popupOnScreen("FreeItemPopup") || popupOnScreen("ShopPopup2")))
        return;
    const GameLevelManager* b = board.Get();
    const bool hint = b && b->HintAvailable();
    // Points at the hint when it can be used and is owned, and also when no Shuffle is left, even
    // with no hints. With a hint available but 0 hints and 2 Shuffles it points at Shuffle; with 0
    // of both, at the hint.
    if ((hint && Config::GetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST) > 0) ||
        Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE) <= 0)
        idleHint.Emit(ITEMHELP_TYPE::SUGGEST);
    else
        idleHint.Emit(ITEMHELP_TYPE::SHUFFLE);
}

void BoosterBar::ShowBoosterEmpty(ITEMHELP_TYPE type) {
    engine::Node* add = type == ITEMHELP_TYPE::UNDO      ? txtUndoAdd.Get()
                        : type == ITEMHELP_TYPE::SUGGEST ? txtSuggestAdd.Get()
                                                         : txtShuffleAdd.Get();
    if (add) {
        // A second tap may come while the last punch is still running. Stopping it and restoring
        // the scale makes the new punch start from full size, not from a stretched one that would
        // then stay.
        engine::DOKill(add);
        add->SetLocalScale({1, 1, 1});
        engine::DOPunchScale(add, {0.35f, 0.35f, 0}, 0.4f, 6, 1);
    }
    NotificationPopup::AddNotification(type == ITEMHELP_TYPE::UNDO      ? "No Undo left!"
                                       : type == ITEMHELP_TYPE::SUGGEST ? "No Hint left!"
                                                                        : "No Shuffle left!");
}

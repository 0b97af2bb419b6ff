/*
 * Fills a screen's popup host with its economy popups: the play screen gets the spin, reward, free
 * and buy popups, and a screen value other than Play gets the chest alone.
 */
#include "popups/economy_popups.h"

#include "popups/buy_item_popup.h"
#include "popups/chest_popup.h"
#include "popups/free_item_popup.h"
#include "popups/reward_popup.h"
#include "popups/spin_popup.h"
#include "ui/popup_host.h"

void AddEconomyPopups(PopupHost& host, EconomyScreen screen) {
    if (screen == EconomyScreen::Play) {
        host.Add<SpinPopup>("Layout/spin_popup");
        host.Add<RewardPopup>("Layout/reward_popup");
        host.Add<FreeItemPopup>("Layout/free_item_popup");
        host.Add<BuyItemPopup>("Layout/buy_item_popup");
    } else {
        host.Add<ChestPopup>("Layout/chest_popup");
    }
}

/*
 * Fills the popup host it is given with the menu's popups, adding some straight from their layout
 * files and leaving the rate, daily and economy popups to their own helper functions.
 */
#include "menu/menu_popups.h"

#include "menu/cloud_choice_popup.h"
#include "menu/cloud_popup.h"
#include "menu/daily_popup.h"
#include "menu/level_popup.h"
#include "menu/menu_economy.h"
#include "popups/rate_popup.h"
#include "menu/setting_popup.h"
#include "ui/popup_host.h"

void AddMenuPopups(PopupHost& host) {
    host.Add<SettingPopup>("Layout/setting_popup");
    host.Add<CloudPopup>("Layout/cloud_popup");
    host.Add<CloudChoicePopup>("Layout/cloud_choice_popup");
    AddRatePopup(host);
    host.Add<LevelPopup>("Layout/level_popup");
    AddDailyPopup(host);
    menu_economy::AddPopups(host);
}

/*
 * Adds the pause, lose and win popups to the given host, then has AddDailyWinPopup add to the same
 * one.
 */
#include "popups/end_flow_popups.h"

#include "popups/daily_win_popup.h"
#include "popups/lose_popup2.h"
#include "popups/pause_popup2.h"
#include "popups/win_popup2.h"
#include "ui/popup_host.h"

void AddEndFlowPopups(PopupHost& host) {
    host.Add<PausePopup2>("Layout/pause_popup");
    host.Add<LosePopup2>("Layout/lose_popup");
    host.Add<WinPopup2>("Layout/win_popup");
    AddDailyWinPopup(host);
}

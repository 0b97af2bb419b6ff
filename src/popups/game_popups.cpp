/*
 * Builds the game screen's popups by passing the host to AddEndFlowPopups.
 */
#include "popups/game_popups.h"

#include "popups/end_flow_popups.h"
#include "ui/popup_host.h"

void AddGamePopups(PopupHost& host) {
    AddEndFlowPopups(host);
}

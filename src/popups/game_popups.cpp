#include "popups/game_popups.h"

#include "ui/popup_host.h"

void AddGamePopups(PopupHost& host) {
    (void)host;
}

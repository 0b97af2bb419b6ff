#pragma once
// The level-end popups of the game screen: win, lose and pause.
class PopupHost;

/// Builds WinPopup2, LosePopup2 and PausePopup2 closed into the screen's popup host.
void AddEndFlowPopups(PopupHost& host);

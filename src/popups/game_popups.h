#pragma once
// The popups of the game screen, built closed into its popup host when the scene is built.
class PopupHost;

void AddGamePopups(PopupHost& host);

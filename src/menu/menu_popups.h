#pragma once
// The popups of the main menu, built closed into its popup host when the scene is built:
// settings, the cloud save and its question, rate, level select, and the economy's coin shop and star chest.
class PopupHost;

void AddMenuPopups(PopupHost& host);

#pragma once
// The economy's popups, built closed into a screen's popup host: on the game screen the spin
// wheel, the reward popup, the free and buy booster popups and the coin shop; on the menu the
// coin shop and the star chest.
class PopupHost;

enum class EconomyScreen { Play, Menu };

void AddEconomyPopups(PopupHost& host, EconomyScreen screen);

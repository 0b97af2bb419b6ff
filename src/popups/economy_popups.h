#pragma once
// The economy's popups, built closed into a screen's popup host: on the game screen the spin
// wheel, the reward popup and the free and buy booster popups; on the menu the star chest. The
// coin shop comes from the shop (shop/shop_popups.h), which the screen adds after these.
class PopupHost;

enum class EconomyScreen { Play, Menu };

void AddEconomyPopups(PopupHost& host, EconomyScreen screen);

#pragma once
// The shop's popups, built closed into a screen's popup host: the coin shop. A screen adds them
// after its other economy popups (popups/economy_popups.h), so the shop opens over those.
class PopupHost;

void AddShopPopups(PopupHost& host);

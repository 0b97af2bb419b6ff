/*
 * Registers the coin shop with a screen's popup host, under its layout path.
 */
#include "shop/shop_popups.h"

#include "shop/shop_popup2.h"
#include "ui/popup_host.h"

void AddShopPopups(PopupHost& host) { host.Add<ShopPopup2>("Layout/shop_popup"); }

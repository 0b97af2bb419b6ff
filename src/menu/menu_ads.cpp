/*
 * Counts each ad request in one process-wide tally, then passes it to the ad facade.
 */
#include "menu/menu_ads.h"

#include "ads/api.h"

namespace menu_ads {

Counts& Requests() {
    static Counts counts;
    return counts;
}

void ShowBanner() {
    ++Requests().banner;
    API::ShowBanner();
}

void ShowInterstitial() {
    ++Requests().interstitial;
    API::ShowInterstitial();
}

}  // namespace menu_ads

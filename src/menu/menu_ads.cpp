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

void OpenRateGame() {
    ++Requests().rate;
    // The store page of the game's own package, opened by the platform (never through a shell).
    API::OpenRateGame();
}

}  // namespace menu_ads

#include "menu/menu_ads.h"

#include <string>

#include "ads/api.h"
#include "engine/app.h"
#include "engine/log.h"

namespace menu_ads {

Counts& Requests() {
    static Counts counts;
    return counts;
}

void ShowBanner() {
    ++Requests().banner;
    API::Log("Ads", "ShowBanner");
}

void ShowInterstitial() {
    ++Requests().interstitial;
    API::Log("Ads", "ShowInterstitial");
}

void OpenRateGame() {
    ++Requests().rate;
    // The store page of the game's own package; opened by the platform, never through a shell.
    const std::string url = "market://details?id=" + engine::App::Get().PackageId();
    API::Log("Ads", "OpenRateGame " + url);
    if (!engine::App::Get().OpenUrl(url)) API::Log("Ads", "cannot open the store page " + url);
}

}  // namespace menu_ads

#pragma once
// The ad requests of the menu scenes, in one place: the banner of the menu, the interstitial
// asked for when a level is chosen, and the store page of the rate popup. They go to the ad
// facade's operations of the same names.
namespace menu_ads {

/// Asks for the banner ad (the facade applies its own rules).
void ShowBanner();
/// Asks for an interstitial (the facade applies its own pacing).
void ShowInterstitial();
/// Opens the platform store's page of the game, to rate it.
void OpenRateGame();
/// Requests made so far in this process, for tests: banner, interstitial, rate page.
struct Counts {
    int banner = 0;
    int interstitial = 0;
    int rate = 0;
};
Counts& Requests();

}  // namespace menu_ads

#pragma once
// The ad requests of the menu scenes, in one place: the banner of the menu and the interstitial
// asked for when a level is chosen. They go to the ad facade's operations of the same names.
namespace menu_ads {

/// Asks for the banner ad (the facade applies its own rules).
void ShowBanner();
/// Asks for an interstitial (the facade applies its own pacing).
void ShowInterstitial();
/// Requests made so far in this process, for tests: banner, interstitial.
struct Counts {
    int banner = 0;
    int interstitial = 0;
};
Counts& Requests();

}  // namespace menu_ads

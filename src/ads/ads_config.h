#pragma once
// The advertising configuration: unit ids of the primary network (with its published sample
// ids for test builds), the secondary network's game id, the store page, the package
// identifier, the test-mode flag and the settings of the simulated networks. Read from
// assets/Config/ads.json and parsed strictly: an unknown, missing or ill-typed key, an id with
// blanks or control characters, a package identifier that is not a dotted name or a store
// prefix that is not a web or store address rejects the whole file (one log line), and the
// game then runs with every ad format switched off.
#include <optional>
#include <string>
#include <string_view>

struct AdmobUnitIds {
    std::string bannerId, interstitialId, rewardedId, appOpenId;
};

/// How the simulated networks behave (desktop and tests).
struct SimulatedAdSettings {
    bool fill = true;              ///< every format loads; false: nothing loads, loaded ads vanish
    bool rewardComplete = true;    ///< the viewer watches rewarded videos to the end
    bool primaryEventsOnOtherThread = true;  ///< the primary raises its events on a thread of its own
    float initDelaySeconds = 0.1f;
    float loadDelaySeconds = 0.5f;
    float rewardSeconds = 5.0f;    ///< length of a rewarded video
    float skipAfterSeconds = 1.0f; ///< when a skipping viewer closes the video
    float interstitialCloseDelaySeconds = 2.0f;
    float bannerHeight = 168;      ///< reference pixels
    long long paidValueMicros = 1500000;
    std::string currencyCode = "USD";
};

struct AdsConfig {
    bool testMode = false;
    std::string packageId;
    std::string storePagePrefix;
    AdmobUnitIds admob;
    AdmobUnitIds admobSample;
    std::string orbitGameId;
    std::string orbitSampleGameId;
    SimulatedAdSettings simulated;

    /// The unit ids to use: the sample ids in test mode (a format whose id is empty stays off).
    AdmobUnitIds AdmobIdsFor(bool test) const;
    /// The secondary game id to use.
    const std::string& OrbitGameIdFor(bool test) const { return test ? orbitSampleGameId : orbitGameId; }

    /// Parses the file's text; nullopt with a reason in error when it is not exactly right.
    static std::optional<AdsConfig> Parse(std::string_view text, std::string& error);
    /// Reads "Config/ads"; on a missing or bad file logs one line and returns a configuration
    /// with every format off.
    static AdsConfig Load();
};

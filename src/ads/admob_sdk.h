#pragma once
// The primary ad network as the game sees it: a small interface shaped like that network's
// mobile SDK (banner view, interstitial, rewarded and app-open ads, request configuration,
// initialisation, paid-impression values, response information, the application-state
// notifier). A phone build implements it with the SDK itself; the desktop and the tests use
// the simulated network (simulated_admob_sdk.h).
//
// Threads: the SDK may raise every event below on a thread of its own. Whoever subscribes
// must only record the event there and act on it on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace admob {

/// How exact a paid-impression value is.
enum class AdPrecision { UNKNOWN = 0, ESTIMATED = 1, PUBLISHER_PROVIDED = 2, PRECISE = 3 };
const char* PrecisionName(AdPrecision p);

/// The value of one paid impression.
struct AdValue {
    int64_t valueMicros = 0;    ///< value in millionths of the currency unit
    std::string currencyCode;   ///< ISO 4217, e.g. "USD"
    AdPrecision precision = AdPrecision::UNKNOWN;
};

/// Why a load, show or presentation failed.
struct AdError {
    int code = 0;
    std::string message;
};

/// Who served an ad: the class name of the mediation adapter.
struct ResponseInfo {
    std::string mediationAdapterClassName;
};

/// One ad request: keywords and extra key-value pairs.
struct AdRequest {
    std::vector<std::string> keywords;
    std::vector<std::pair<std::string, std::string>> extras;
};

enum class TagForChildDirectedTreatment { Unspecified, True };
enum class MaxAdContentRating { Unspecified, G };
enum class TagForUnderAgeOfConsent { Unspecified, True };

/// Applies to every later request.
struct RequestConfiguration {
    TagForChildDirectedTreatment tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
    MaxAdContentRating maxAdContentRating = MaxAdContentRating::Unspecified;
    TagForUnderAgeOfConsent tagForUnderAgeOfConsent = TagForUnderAgeOfConsent::Unspecified;
};

/// The whole application moving to the foreground or the background.
enum class AppState { Foreground, Background };
const char* AppStateName(AppState s);

enum class AdPosition { Bottom };
enum class ScreenOrientation { Portrait };

/// A banner size: the adaptive anchored size for the current orientation at a width.
struct AdSize {
    bool anchoredAdaptive = true;
    int widthDp = -1;  ///< -1: the full screen width
};

/// The one banner view.
class BannerView {
public:
    virtual ~BannerView() = default;
    std::function<void()> OnBannerAdLoaded;
    std::function<void(const AdError&)> OnBannerAdLoadFailed;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const AdValue&)> OnAdPaid;

    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    /// Height on screen in pixels; 0 while nothing is loaded or the banner is hidden.
    virtual float GetHeightInPixels() const = 0;
    virtual ResponseInfo GetResponseInfo() const = 0;
};

/// One interstitial; a new object for every load.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    std::function<void()> OnAdLoaded;
    std::function<void(const AdError&)> OnAdFailedToLoad;
    std::function<void()> OnAdClosed;
    std::function<void(const AdValue&)> OnAdPaid;

    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
    virtual ResponseInfo GetResponseInfo() const = 0;
};

/// One rewarded video; a new object for every load.
class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    std::function<void()> OnAdLoaded;
    std::function<void()> OnUserEarnedReward;
    std::function<void(const AdError&)> OnAdFailedToLoad;
    std::function<void()> OnAdClosed;
    std::function<void()> OnAdOpening;
    std::function<void(const AdError&)> OnAdFailedToShow;
    std::function<void(const AdValue&)> OnAdPaid;

    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
    virtual ResponseInfo GetResponseInfo() const = 0;
};

/// A loaded app-open ad.
class AppOpenAd {
public:
    virtual ~AppOpenAd() = default;
    std::function<void()> OnAdDidDismissFullScreenContent;
    std::function<void(const AdError&)> OnAdFailedToPresentFullScreenContent;
    std::function<void()> OnAdDidPresentFullScreenContent;
    std::function<void()> OnAdDidRecordImpression;
    std::function<void(const AdValue&)> OnAdPaid;

    virtual void Show() = 0;
    virtual void Destroy() = 0;
    virtual ResponseInfo GetResponseInfo() const = 0;
};

/// What initialisation reports (adapter states are not used by the game).
struct InitializationStatus {
    bool ready = true;
};

/// The SDK's entry points.
class MobileAds {
public:
    virtual ~MobileAds() = default;
    virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
    /// iOS builds pause the game while a full-screen ad is up; no effect elsewhere.
    virtual void SetiOSAppPauseOnBackground(bool pause) = 0;
    /// Calls onComplete once when the SDK is ready (possibly on another thread).
    virtual void Initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;

    virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& unitId, AdSize size,
                                                         AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> CreateInterstitialAd(const std::string& unitId) = 0;
    virtual std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& unitId) = 0;
    /// Loads an app-open ad; the callback gets the ad, or null and an error.
    virtual void LoadAppOpenAd(const std::string& unitId, ScreenOrientation orientation, const AdRequest& request,
                               std::function<void(std::shared_ptr<AppOpenAd>, const AdError*)> callback) = 0;

    /// The application-state notifier: raised when the whole application moves to the
    /// foreground or the background (possibly on another thread).
    std::function<void(AppState)> AppStateChanged;
};

}  // namespace admob

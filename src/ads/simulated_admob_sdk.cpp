/*
 * Plays the primary ad network on top of the shared SimulatedAds service. Loads and initialisation
 * are timers queued with After; when Tick runs them, the outcome reaches the caller's callbacks
 * through Raise. A full-screen show hands the service a Presentation, whose opened, earned and
 * closed hooks come back as the ad's own events. Those hooks and the ads' load timers hold weak
 * pointers, so the caller's shared_ptr decides how long an ad lives, and a released ad goes
 * silent.
 */
#include "ads/simulated_admob_sdk.h"

#include <thread>

#include "ads/simulated_ads.h"

namespace sim_ads {
namespace {

admob::AdError NoFill() { return admob::AdError{3, "No fill."}; }

// An empty callback is skipped before Raise, so it starts no thread. The captures are references,
// which works because Raise returns only after the call has finished, even when it ran on another
// thread.
template <class F, class... Args>
void Fire(const F& f, Args&&... args) {
    if (!f) return;
    SimulatedMobileAds::Raise([&] { f(args...); });
}

class SimBanner : public admob::BannerView, public std::enable_shared_from_this<SimBanner> {
public:
    void LoadAd(const admob::AdRequest& request) override {
        if (destroyed_) return;
        SimulatedMobileAds::lastRequest = request;
        // Counted at the request, so loads that later fail are included.
        ++SimulatedMobileAds::loadCount;
        std::weak_ptr<SimBanner> self = weak_from_this();
        auto& s = SimulatedAds::Get();
        s.After(this, s.settings.loadDelaySeconds, [self] {
            // The locked pointer also keeps the banner alive while its handlers run, even if one
            // of them drops the caller's last reference.
            auto b = self.lock();
            if (!b || b->destroyed_) return;
            if (SimulatedAds::Get().Fill()) {
                b->loaded_ = true;
                SimulatedAds::Get().SetBannerLoaded(true);
                Fire(b->OnBannerAdLoaded);
                Fire(b->OnAdPaid, SimulatedMobileAds::PaidValue());
            } else {
                Fire(b->OnBannerAdLoadFailed, NoFill());
            }
        });
    }
    void Show() override {
        if (destroyed_) return;
        visible_ = true;
        SimulatedAds::Get().SetBannerVisible(true);
    }
    void Hide() override {
        visible_ = false;
        SimulatedAds::Get().SetBannerVisible(false);
    }
    // The service keeps one loaded and one visible flag for the whole strip, not one per banner.
    // Destroy an old banner before its successor loads or shows, or the successor's flags are
    // cleared too.
    void Destroy() override {
        destroyed_ = true;
        SimulatedAds::Get().CancelAll(this);
        SimulatedAds::Get().SetBannerLoaded(false);
        SimulatedAds::Get().SetBannerVisible(false);
    }
    float GetHeightInPixels() const override {
        auto& s = SimulatedAds::Get();
        // A height is reported only while the strip is really on screen, so layout can use it
        // directly. A bannerHeight of 100 at a screenScale of 1.5 gives 150 pixels.
        if (!loaded_ || !visible_ || destroyed_ || !s.BannerOnScreen()) return 0;
        return s.settings.bannerHeight * s.screenScale;
    }
    admob::ResponseInfo GetResponseInfo() const override { return SimulatedMobileAds::Response(); }
    ~SimBanner() override { SimulatedAds::Get().CancelAll(this); }

private:
    bool loaded_ = false, visible_ = false, destroyed_ = false;
};

// What interstitials and rewarded videos share: a load that completes after the delay, a ready
// flag that fill can hide, a show that goes to the overlay.
template <class Base>
class SimFullScreen : public Base, public std::enable_shared_from_this<SimFullScreen<Base>> {
public:
    explicit SimFullScreen(Format format) : format_(format) {}
    ~SimFullScreen() override { SimulatedAds::Get().CancelAll(this); }

    void LoadAd(const admob::AdRequest& request) override {
        // One load at a time, and none while an ad is held. A failed load leaves both flags false,
        // so the same object can try again.
        if (destroyed_ || loading_ || loaded_) return;
        SimulatedMobileAds::lastRequest = request;
        ++SimulatedMobileAds::loadCount;
        loading_ = true;
        // The base class depends on the template parameter, so weak_from_this is found only
        // through this->.
        std::weak_ptr<SimFullScreen> self = this->weak_from_this();
        auto& s = SimulatedAds::Get();
        s.After(this, s.settings.loadDelaySeconds, [self] {
            auto ad = self.lock();
            if (!ad || ad->destroyed_) return;
            // Cleared before the event is raised, so that a handler of the failure may call LoadAd
            // again at once.
            ad->loading_ = false;
            if (SimulatedAds::Get().Fill()) {
                ad->loaded_ = true;
                Fire(ad->OnAdLoaded);
            } else {
                Fire(ad->OnAdFailedToLoad, NoFill());
            }
        });
    }
    // Fill is read at each call: switching it off hides a loaded ad, and switching it on again
    // makes the ad ready without a new load.
    bool IsLoaded() const override { return loaded_ && !destroyed_ && SimulatedAds::Get().Fill(); }
    void Show() override {
        if (!IsLoaded()) {
            FailToShow(admob::AdError{4, "The ad is not ready to be shown."});
            return;
        }
        std::weak_ptr<SimFullScreen> self = this->weak_from_this();
        SimulatedAds::Presentation p;
        p.format = format_;
        p.network = "Admob";
        p.onOpened = [self] {
            if (auto ad = self.lock()) ad->Opened();
        };
        p.onEarned = [self] {
            if (auto ad = self.lock()) ad->Earned();
        };
        // The earned flag is ignored because the reward has already been reported through
        // onEarned.
        p.onClosed = [self](bool) {
            if (auto ad = self.lock()) Fire(ad->OnAdClosed);
        };
        // Present only stores the ad; Tick opens it later, so loaded_ is already false when the
        // opened event arrives. A refused show leaves loaded_ set, and the ad can be shown
        // afterwards.
        if (!SimulatedAds::Get().Present(std::move(p))) {
            FailToShow(admob::AdError{3, "Another full-screen ad is already showing."});
            return;
        }
        loaded_ = false;  // an ad object is shown once
    }
    // Drops a pending load and blocks further ones. An ad already on screen stays up, and its
    // events still arrive while the object is held.
    void Destroy() override {
        destroyed_ = true;
        SimulatedAds::Get().CancelAll(this);
    }
    admob::ResponseInfo GetResponseInfo() const override { return SimulatedMobileAds::Response(); }

protected:
    virtual void Opened() { Fire(this->OnAdPaid, SimulatedMobileAds::PaidValue()); }
    virtual void Earned() {}
    // By default a failed show raises no event, so an interstitial's caller learns of it only by
    // checking IsLoaded beforehand.
    virtual void FailToShow(const admob::AdError&) {}

    Format format_;
    bool loading_ = false, loaded_ = false, destroyed_ = false;
};

class SimInterstitial : public SimFullScreen<admob::InterstitialAd> {
public:
    SimInterstitial() : SimFullScreen(Format::Interstitial) {}
};

class SimRewarded : public SimFullScreen<admob::RewardedAd> {
public:
    SimRewarded() : SimFullScreen(Format::Rewarded) {}

protected:
    void Opened() override {
        Fire(OnAdOpening);
        SimFullScreen::Opened();
    }
    // Tick calls this when the video reaches rewardSeconds, before the close. A viewer who leaves
    // earlier causes OnAdClosed alone.
    void Earned() override { Fire(OnUserEarnedReward); }
    void FailToShow(const admob::AdError& e) override { Fire(OnAdFailedToShow, e); }
};

// Created already loaded by LoadAppOpenAd, so it has no load step or timer of its own, and Show
// does not look at fill.
class SimAppOpen : public admob::AppOpenAd, public std::enable_shared_from_this<SimAppOpen> {
public:
    void Show() override {
        if (destroyed_ || shown_) {
            Fire(OnAdFailedToPresentFullScreenContent, admob::AdError{4, "The ad has already been shown."});
            return;
        }
        std::weak_ptr<SimAppOpen> self = weak_from_this();
        SimulatedAds::Presentation p;
        p.format = Format::AppOpen;
        p.network = "Admob";
        p.onOpened = [self] {
            if (auto ad = self.lock()) {
                Fire(ad->OnAdDidPresentFullScreenContent);
                Fire(ad->OnAdDidRecordImpression);
                Fire(ad->OnAdPaid, SimulatedMobileAds::PaidValue());
            }
        };
        p.onClosed = [self](bool) {
            if (auto ad = self.lock()) Fire(ad->OnAdDidDismissFullScreenContent);
        };
        if (!SimulatedAds::Get().Present(std::move(p))) {
            Fire(OnAdFailedToPresentFullScreenContent, admob::AdError{3, "Another full-screen ad is already showing."});
            return;
        }
        // Set only once the service has accepted the ad, so a show refused because of another ad
        // can be repeated.
        shown_ = true;
    }
    void Destroy() override { destroyed_ = true; }
    admob::ResponseInfo GetResponseInfo() const override { return SimulatedMobileAds::Response(); }

private:
    bool shown_ = false, destroyed_ = false;
};

}  // namespace

// The listener holds a raw this, which the destructor must unregister. Create this object after
// any SimulatedAds::Reset, since that clears the listener list.
SimulatedMobileAds::SimulatedMobileAds() : alive_(std::make_shared<char>(0)) {
    // The application-state notifier follows the window's focus.
    SimulatedAds::Get().AddAppStateListener(this, [this](bool foreground) {
        Raise([&] {
            if (AppStateChanged) AppStateChanged(foreground ? admob::AppState::Foreground : admob::AppState::Background);
        });
    });
}

SimulatedMobileAds::~SimulatedMobileAds() {
    SimulatedAds::Get().RemoveAppStateListeners(this);
    SimulatedAds::Get().CancelAll(this);
}

void SimulatedMobileAds::Raise(const std::function<void()>& fn) {
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: the events come on the main thread, into the same queue
    // the wrapper works off at the next frame.
    constexpr bool kThreads = false;
#else
    constexpr bool kThreads = true;
#endif
    if (!eventsOnOtherThread || !kThreads) {
        fn();
        return;
    }
    // Joining at once keeps the caller's by-reference captures alive and lets handlers run on a
    // foreign thread without overlapping this one. A handler that waits for the calling thread
    // would therefore deadlock.
    std::thread t(fn);
    t.join();
}

admob::ResponseInfo SimulatedMobileAds::Response() { return admob::ResponseInfo{"SimulatedMediationAdapter"}; }

admob::AdValue SimulatedMobileAds::PaidValue() {
    const auto& s = SimulatedAds::Get().settings;
    return admob::AdValue{int64_t(s.paidValueMicros), s.currencyCode, admob::AdPrecision::PRECISE};
}

void SimulatedMobileAds::SetRequestConfiguration(const admob::RequestConfiguration& configuration) {
    requestConfiguration = configuration;
}

// Completion is always reported with a default status; there is no failure path. The job belongs
// to this object, so destroying it first means onComplete is not called.
void SimulatedMobileAds::Initialize(std::function<void(const admob::InitializationStatus&)> onComplete) {
    auto& s = SimulatedAds::Get();
    s.After(this, s.settings.initDelaySeconds, [onComplete] {
        if (onComplete) Raise([&] { onComplete(admob::InitializationStatus{}); });
    });
}

// The unit id, size and position are ignored; the height comes from the service's settings.
std::shared_ptr<admob::BannerView> SimulatedMobileAds::CreateBannerView(const std::string&, admob::AdSize,
                                                                        admob::AdPosition) {
    return std::make_shared<SimBanner>();
}

std::shared_ptr<admob::InterstitialAd> SimulatedMobileAds::CreateInterstitialAd(const std::string&) {
    return std::make_shared<SimInterstitial>();
}

std::shared_ptr<admob::RewardedAd> SimulatedMobileAds::CreateRewardedAd(const std::string&) {
    return std::make_shared<SimRewarded>();
}

void SimulatedMobileAds::LoadAppOpenAd(const std::string&, admob::ScreenOrientation, const admob::AdRequest& request,
                                       std::function<void(std::shared_ptr<admob::AppOpenAd>, const admob::AdError*)> callback) {
    lastRequest = request;
    ++loadCount;
    auto& s = SimulatedAds::Get();
    s.After(this, s.settings.loadDelaySeconds, [callback] {
        if (!callback) return;
        if (SimulatedAds::Get().Fill()) {
            // The callback must keep a copy of the pointer, or the ad is destroyed when this job
            // ends.
            auto ad = std::make_shared<SimAppOpen>();
            Raise([&] { callback(ad, nullptr); });
        } else {
            // The error lives on this job's stack, so the pointer is valid only during the
            // callback.
            const admob::AdError e = NoFill();
            Raise([&] { callback(nullptr, &e); });
        }
    });
}

}  // namespace sim_ads

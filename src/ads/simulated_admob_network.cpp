/*
 * Turns each slot call into a timer or a full-screen presentation on the shared SimulatedAds
 * service and reports the result through the slot's events. A load queues a job that a later Tick
 * runs; a show hands the service callbacks that its timeline calls as the ad opens, earns and
 * closes. Those closures hold the slot weakly, so a slot that has been dropped or released stays
 * silent. Events pass through Raise, which blocks until the handler has returned.
 */
#include "ads/simulated_admob_network.h"

#include <thread>

#include "ads/simulated_ads.h"

namespace sim_ads {
namespace {

constexpr const char* kNoFill = "No fill.";

template <class F, class... Args>
void Fire(const F& f, Args&&... args) {
    if (!f) return;
    // Capturing by reference is sound only because Raise returns after the handler has run; a
    // Raise that did not wait would leave f and args dangling.
    SimulatedAdmobNetwork::Raise([&] { f(args...); });
}

// Called after the slots' early returns, so an ignored Load is neither counted nor remembered.
void CountLoad(const admob::LoadRequest& request) {
    SimulatedAdmobNetwork::lastRequest = request;
    ++SimulatedAdmobNetwork::loadCount;
}

class SimBanner : public admob::AdSlot, public std::enable_shared_from_this<SimBanner> {
public:
    // Jobs are keyed by this address, so they must go before another object can reuse it.
    ~SimBanner() override { SimulatedAds::Get().CancelAll(this); }

    void Load(const admob::LoadRequest& request) override {
        if (released_) return;
        CountLoad(request);
        // A strong pointer here would let the queued job keep the banner alive. The lock inside
        // the job holds it just while its handlers run, even if one of them drops the last outside
        // reference.
        std::weak_ptr<SimBanner> self = weak_from_this();
        auto& s = SimulatedAds::Get();
        s.After(this, s.settings.loadDelaySeconds, [self] {
            auto b = self.lock();
            if (!b || b->released_) return;
            if (SimulatedAds::Get().Fill()) {
                b->loaded_ = true;
                // This flag and the visible one are separate: a Show before the load finishes
                // takes effect here, once both are set.
                SimulatedAds::Get().SetBannerLoaded(true);
                Fire(b->events.loaded);
                // The paid event comes with the load, so a banner that reloads reports one for
                // each successful load.
                Fire(b->events.paid, SimulatedAdmobNetwork::Paid());
            } else {
                Fire(b->events.loadFailed, std::string(kNoFill));
            }
        });
    }
    bool Ready() const override { return loaded_ && !released_; }
    void Show() override {
        if (released_) return;
        visible_ = true;
        SimulatedAds::Get().SetBannerVisible(true);
    }
    void Hide() override {
        // The ad stays loaded, so a later Show brings it back without a new load.
        visible_ = false;
        SimulatedAds::Get().SetBannerVisible(false);
    }
    float HeightPixels() const override {
        auto& s = SimulatedAds::Get();
        if (!loaded_ || !visible_ || released_ || !s.BannerOnScreen()) return 0;
        // Reference pixels become screen pixels: a bannerHeight of 50 at a screenScale of 2 gives
        // 100.
        return s.settings.bannerHeight * s.screenScale;
    }
    void Release() override {
        // Release is final: nothing sets this back, and Load and Show return early from now on.
        released_ = true;
        SimulatedAds::Get().CancelAll(this);
        SimulatedAds::Get().SetBannerLoaded(false);
        SimulatedAds::Get().SetBannerVisible(false);
    }

private:
    bool loaded_ = false, visible_ = false, released_ = false;
};

// Interstitials, rewarded videos and app-open ads: a load that completes after the delay, a
// ready flag, a show on the overlay. Fill switched off hides a loaded interstitial or video
// (they report not ready); an app-open ad, once loaded, is kept.
class SimFullScreen : public admob::AdSlot, public std::enable_shared_from_this<SimFullScreen> {
public:
    explicit SimFullScreen(Format format) : format_(format) {}
    ~SimFullScreen() override { SimulatedAds::Get().CancelAll(this); }

    void Load(const admob::LoadRequest& request) override {
        // One ad per slot: a Load while another is pending or an ad is held does nothing and
        // raises no event. Show clears loaded_, which allows the next Load.
        if (released_ || loading_ || loaded_) return;
        CountLoad(request);
        loading_ = true;
        std::weak_ptr<SimFullScreen> self = weak_from_this();
        auto& s = SimulatedAds::Get();
        s.After(this, s.settings.loadDelaySeconds, [self] {
            auto ad = self.lock();
            if (!ad || ad->released_) return;
            // Cleared before the events, so a loadFailed handler that calls Load again gets past
            // the guard above.
            ad->loading_ = false;
            if (SimulatedAds::Get().Fill()) {
                ad->loaded_ = true;
                Fire(ad->events.loaded);
            } else {
                Fire(ad->events.loadFailed, std::string(kNoFill));
            }
        });
    }
    bool Ready() const override {
        // loaded_ survives while fill is off, so switching fill back on makes the same ad ready
        // again without a load.
        return loaded_ && !released_ && (format_ == Format::AppOpen || SimulatedAds::Get().Fill());
    }
    void Show() override {
        if (!Ready()) {
            Fire(events.showFailed, std::string("The ad is not ready to be shown."));
            return;
        }
        std::weak_ptr<SimFullScreen> self = weak_from_this();
        SimulatedAds::Presentation p;
        p.format = format_;
        p.network = "Admob";
        p.onOpened = [self] {
            if (auto ad = self.lock(); ad && !ad->released_) {
                Fire(ad->events.opened);
                Fire(ad->events.paid, SimulatedAdmobNetwork::Paid());
            }
        };
        p.onEarned = [self] {
            if (auto ad = self.lock(); ad && !ad->released_) Fire(ad->events.rewardEarned);
        };
        // The earned flag is ignored because rewardEarned has already been raised from onEarned,
        // which comes before the close.
        p.onClosed = [self](bool) {
            if (auto ad = self.lock(); ad && !ad->released_) Fire(ad->events.closed);
        };
        // On refusal loaded_ stays true, so the same ad can be shown once the screen is free.
        if (!SimulatedAds::Get().Present(std::move(p))) {
            Fire(events.showFailed, std::string("Another full-screen ad is already showing."));
            return;
        }
        loaded_ = false;  // an ad is shown once
    }
    void Hide() override {}
    float HeightPixels() const override { return 0; }
    void Release() override {
        // An ad already on screen stays up, but its callbacks check this flag and raise nothing
        // more.
        released_ = true;
        SimulatedAds::Get().CancelAll(this);
    }

private:
    Format format_;
    bool loading_ = false, loaded_ = false, released_ = false;
};

}  // namespace

SimulatedAdmobNetwork::SimulatedAdmobNetwork() {
    // The application's foreground follows the window's focus.
    SimulatedAds::Get().AddAppStateListener(this, [this](bool foreground) {
        Raise([&] {
            if (foregroundChanged) foregroundChanged(foreground);
        });
    });
}

SimulatedAdmobNetwork::~SimulatedAdmobNetwork() {
    // The listener captured a raw this, so it must be removed before the object goes.
    SimulatedAds::Get().RemoveAppStateListeners(this);
    SimulatedAds::Get().CancelAll(this);
}

void SimulatedAdmobNetwork::Raise(const std::function<void()>& fn) {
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
    std::thread t(fn);
    // The wait keeps events in order and the caller's references valid. A handler must not wait
    // for the calling thread, which is blocked here.
    t.join();
}

admob::Earning SimulatedAdmobNetwork::Paid() {
    const auto& s = SimulatedAds::Get().settings;
    return admob::Earning{int64_t(s.paidValueMicros), s.currencyCode, admob::ValueCertainty::Exact, kSource};
}

void SimulatedAdmobNetwork::Start(const admob::StartOptions& options, std::function<void()> ready) {
    startOptions = options;
    auto& s = SimulatedAds::Get();
    // Keyed by this network, so destroying it before the delay ends means ready is not called.
    s.After(this, s.settings.initDelaySeconds, [ready] {
        if (ready) Raise(ready);
    });
}

// The unit id plays no part. Slots must be made as shared pointers, since Load and Show rely on
// weak_from_this.
std::shared_ptr<admob::AdSlot> SimulatedAdmobNetwork::NewSlot(admob::AdFormat format, const std::string&) {
    switch (format) {
        case admob::AdFormat::Banner: return std::make_shared<SimBanner>();
        case admob::AdFormat::Interstitial: return std::make_shared<SimFullScreen>(Format::Interstitial);
        case admob::AdFormat::Rewarded: return std::make_shared<SimFullScreen>(Format::Rewarded);
        case admob::AdFormat::AppOpen: return std::make_shared<SimFullScreen>(Format::AppOpen);
    }
    return nullptr;
}

}  // namespace sim_ads

/*
 * Runs a banner, an interstitial, a rewarded video and an app-open ad through the SDK object given
 * to Init, and reports their revenue. SDK events can arrive on another thread, so they are queued
 * on executor_ and change the manager's state when Update or OnApplicationFocus drains the queue.
 * Init comes first: without an SDK and a unit id a loader does nothing. Interstitial and rewarded
 * objects are replaced after closing, so their queued handlers compare the ad's address with the
 * current one. A failed load of these two raises a flag that Update turns into a delayed reload,
 * up to a limit.
 */
#include "ads/admob_manager.h"

#include <fmt/format.h>

#include <optional>

#include "ads/ads_clock.h"
#include "ads/api.h"

namespace {
// Tells ReloadLater which format to load once its wait is over.
enum Which { kInterstitial = 0, kRewarded = 1 };
}  // namespace

// self_ is a shared box holding a pointer to this manager. Queued work keeps a weak reference to
// the box, not to the manager, and so can tell when the manager is gone. The expiry time starts at
// the minimum date, so nothing counts as fresh before a load has set it.
AdmobManager::AdmobManager()
    : executor_(std::make_shared<MainLoopExecutor>()),
      self_(std::make_shared<AdmobManager*>(this)),
      _appOpenExpireTime(ads_clock::kMinDate) {}

AdmobManager::~AdmobManager() {
    *self_ = nullptr;
    // The pointer in the box is cleared before the box is released: a handler that has already
    // locked it then finds null instead of a dead manager.
    self_.reset();
    // Ads first, then the network that made them.
    _interstitialAd.reset();
    _rewardedVideo.reset();
    _appOpenAd.reset();
    _bannerView.reset();
    sdk_.reset();
}

// Moves an SDK event to the main loop. The handler is given the manager as an argument, after a
// check at the time it runs, so work still queued when the manager is destroyed does nothing.
// Handlers should use that argument and not capture this for later use.
void AdmobManager::Post(std::function<void(AdmobManager&)> handler) {
    std::weak_ptr<AdmobManager*> self = self_;
    executor_->ExecuteInUpdate([self, handler = std::move(handler)] {
        if (auto p = self.lock(); p && *p) handler(**p);
    });
}

// The four loaders share this request, so a change here reaches every format.
admob::AdRequest AdmobManager::NewRequest() const {
    admob::AdRequest r;
    r.keywords.push_back("game");
    r.extras.emplace_back("npa", "1");  // non-personalised ads
    return r;
}

// Takes ownership of the SDK and stores the unit ids; an empty id switches its format off. With a
// null SDK the ids are still kept, but nothing is configured or loaded.
void AdmobManager::Init(std::unique_ptr<admob::MobileAds> sdk, const std::string& bId, const std::string& iId,
                        const std::string& rId, const std::string& oId, bool directedForChildren) {
    sdk_ = std::move(sdk);
    _bannerId = bId;
    _interstitialId = iId;
    _rewardedVideoId = rId;
    _appOpenId = oId;
    if (!sdk_) return;
    admob::RequestConfiguration rc;
    // The three child settings go together; without the flag the configuration keeps its defaults.
    if (directedForChildren) {
        rc.tagForChildDirectedTreatment = admob::TagForChildDirectedTreatment::True;
        rc.maxAdContentRating = admob::MaxAdContentRating::G;
        rc.tagForUnderAgeOfConsent = admob::TagForUnderAgeOfConsent::True;
    }
    // Set before Initialize, because the completion handler starts the first loads and these must
    // already follow the child settings.
    sdk_->SetRequestConfiguration(rc);
    sdk_->SetiOSAppPauseOnBackground(true);
    // Completion may come after the manager is gone, so the callback holds weak references to both
    // the box and the executor and does not touch this.
    std::weak_ptr<AdmobManager*> self = self_;
    std::weak_ptr<MainLoopExecutor> exec = executor_;
    sdk_->Initialize([self, exec](const admob::InitializationStatus&) {
        // May come on the network's thread: hand it to the main loop.
        if (auto e = exec.lock())
            e->ExecuteInUpdate([self] {
                // Checked again here, since the manager can be destroyed between queueing and
                // draining.
                if (auto p = self.lock(); p && *p) (*p)->HandleInitCompleteAction();
            });
    });
}

void AdmobManager::HandleInitCompleteAction() {
    API::Log(TAG, "Admob : Init Admob");
    // A new start of the network: formats that had given up after their retries load again.
    _currentRetryInterstitial = 0;
    _currentRetryRewardedVideo = 0;
    // Loads just the formats that were given an id. If the network starts again, an existing
    // banner stays as it is, while the interstitial and the rewarded video are created anew.
    if (!_bannerId.empty()) LoadBanner();
    if (!_interstitialId.empty()) LoadInterstitial();
    if (!_rewardedVideoId.empty()) LoadRewardedVideo();
    if (!_appOpenId.empty()) LoadAppOpenAds();
}

// The queue is drained before the flags are read, so a failure reported in it starts its reload
// wait in this same frame. Each flag is cleared before its routine starts, which gives one reload
// per failure.
void AdmobManager::Update(float) {
    executor_->Drain();
    if (_interstitialFailedToLoad) {
        _interstitialFailedToLoad = false;
        StartRoutine(ReloadLater(kInterstitial));
    }
    if (_rewardedVideoFailedToLoad) {
        _rewardedVideoFailedToLoad = false;
        StartRoutine(ReloadLater(kRewarded));
    }
}

engine::Routine AdmobManager::ReloadLater(int which) {
    // Waits in real time, so a paused or slowed game does not hold back the retry.
    co_await engine::WaitSecondsRealtime{RELOAD_TIME};
    if (which == kInterstitial) LoadInterstitial();
    else LoadRewardedVideo();
}

// ---------------------------------------------------------------- banner

void AdmobManager::LoadBanner() {
    if (_bannerId.empty() || _bannerView || !sdk_) return;  // one banner per run
    _bannerView = sdk_->CreateBannerView(_bannerId, admob::AdSize{true, -1}, admob::AdPosition::Bottom);
    if (!_bannerView) return;
    // The view is created once and kept until the destructor, so its handlers need no check of
    // which ad they belong to, unlike those of the interstitial and the rewarded video.
    admob::BannerView* view = _bannerView.get();
    view->OnBannerAdLoaded = [this] { Post([](AdmobManager&) { API::Log(TAG, "HandleAdLoaded event received"); }); };
    view->OnBannerAdLoadFailed = [this](const admob::AdError& e) {
        Post([msg = e.message](AdmobManager&) {
            API::Log(TAG, "HandleFailedToReceiveAd event received with message: " + msg);
        });
    };
    view->OnAdFullScreenContentOpened = [this] {
        Post([](AdmobManager&) { API::Log(TAG, "HandleAdOpened event received"); });
    };
    view->OnAdFullScreenContentClosed = [this] {
        Post([](AdmobManager&) { API::Log(TAG, "HandleAdClosed event received"); });
    };
    // The value is copied into the queued work because the SDK's reference may not outlive the
    // callback.
    view->OnAdPaid = [this](const admob::AdValue& v) {
        Post([v](AdmobManager& m) {
            if (m._bannerView)
                m.SendAdPaidEvent("BannerView", v, m._bannerId, m._bannerView->GetResponseInfo().mediationAdapterClassName);
        });
    };
    API::Log(TAG, "Load banner Admob using ID " + _bannerId);
    // Requested after the handlers are attached, so an early event is not lost.
    view->LoadAd(NewRequest());
    view->Show();
}

// Does nothing without a view or when an earlier ShowBanner still stands; HideBanner clears the
// flag and so allows the next call through.
void AdmobManager::ShowBanner() {
    if (_isShowingBannerAd || !_bannerView) return;
    _bannerView->Show();
    _isShowingBannerAd = true;
}

void AdmobManager::HideBanner() {
    if (_bannerView) _bannerView->Hide();
    _isShowingBannerAd = false;
}

// In pixels, not canvas units; 0 while there is no view.
float AdmobManager::BannerHeight() const { return _bannerView ? _bannerView->GetHeightInPixels() : 0.0f; }

// ---------------------------------------------------------------- interstitial

void AdmobManager::LoadInterstitial() {
    // Replaces the current interstitial with a new one and requests it. It is called at network
    // start, after a close, after a retry wait and on a focus regain once the retries are used up.
    if (_interstitialId.empty() || !sdk_) return;
    API::Log(TAG, "Admob Start Loading Interstitial " + _interstitialId);
    if (_interstitialAd) {
        // The old object's events are no longer heard: its handlers check which ad they belong to.
        _interstitialAd->Destroy();
        _interstitialAd.reset();
    }
    _interstitialAd = sdk_->CreateInterstitialAd(_interstitialId);
    if (!_interstitialAd) return;
    // The address serves as an identity and is not dereferenced. An event queued by an ad that has
    // since been replaced fails this comparison and is dropped, so it cannot reset the new ad's
    // retry count or start a second load.
    const void* ad = _interstitialAd.get();
    auto mine = [ad](AdmobManager& m) { return m._interstitialAd.get() == ad; };
    _interstitialAd->OnAdLoaded = [this, mine] {
        Post([mine](AdmobManager& m) {
            if (!mine(m)) return;
            API::Log(TAG, "Admob Interstitial Loaded");
            // A success gives the format its full number of retries again.
            m._currentRetryInterstitial = 0;
        });
    };
    // A closed ad is spent, so the next one is requested at once to be ready in time.
    _interstitialAd->OnAdClosed = [this, mine] {
        Post([mine](AdmobManager& m) {
            if (!mine(m)) return;
            API::Log(TAG, "Admob Reload Interstitial");
            m.LoadInterstitial();
        });
    };
    _interstitialAd->OnAdFailedToLoad = [this, mine](const admob::AdError&) {
        Post([mine](AdmobManager& m) {
            if (mine(m)) m.OnInterstitialFailedToLoad();
        });
    };
    // Not dropped for a replaced ad, unlike the other events: the money was earned even if the
    // reload after closing ran first. Just the adapter name is then left empty, as the object that
    // knew it is gone.
    _interstitialAd->OnAdPaid = [this, ad](const admob::AdValue& v) {
        Post([ad, v](AdmobManager& m) {
            const std::string network =
                m._interstitialAd.get() == ad ? m._interstitialAd->GetResponseInfo().mediationAdapterClassName : "";
            m.SendAdPaidEvent("InterstitialAd", v, m._interstitialId, network);
        });
    };
    _interstitialAd->LoadAd(NewRequest());
}

void AdmobManager::OnInterstitialFailedToLoad() {
    // One load and up to ten retries; after that the format waits for a focus regain or a new start.
    if (_currentRetryInterstitial > MAX_RETRY_COUNT - 1) return;
    // Counts retries, not failures: the first failure makes it 1, and at MAX_RETRY_COUNT the test
    // above stops further ones. It then stays at that value, which is what OnApplicationFocus
    // looks for; a load started there that fails too schedules no new wait.
    ++_currentRetryInterstitial;
    API::Log(TAG, "Admob RETRY " + std::to_string(_currentRetryInterstitial));
    // Update picks this up and starts the wait.
    _interstitialFailedToLoad = true;
}

bool AdmobManager::IsInterstitialAvailable() const { return _interstitialAd && _interstitialAd->IsLoaded(); }

// Without a loaded ad this does nothing and reports nothing, so callers ask
// IsInterstitialAvailable first if they need to know.
void AdmobManager::ShowInterstitial() {
    if (_interstitialAd && _interstitialAd->IsLoaded()) _interstitialAd->Show();
}

// ---------------------------------------------------------------- rewarded video

void AdmobManager::LoadRewardedVideo() {
    // Replaces the ad in the way LoadInterstitial does. A waiting caller's callback and its two
    // flags are left alone, so a reload after closing does not lose the answer still owed.
    if (_rewardedVideoId.empty() || !sdk_) return;
    API::Log(TAG, "Admob Start Loading Rewarded Video " + _rewardedVideoId);
    if (_rewardedVideo) {
        _rewardedVideo->Destroy();
        _rewardedVideo.reset();
    }
    _rewardedVideo = sdk_->CreateRewardedAd(_rewardedVideoId);
    if (!_rewardedVideo) return;
    const void* ad = _rewardedVideo.get();
    auto mine = [ad](AdmobManager& m) { return m._rewardedVideo.get() == ad; };
    _rewardedVideo->OnAdLoaded = [this, mine] {
        Post([mine](AdmobManager& m) {
            if (!mine(m)) return;
            API::Log(TAG, "Admob Rewarded Video Loaded");
            m._currentRetryRewardedVideo = 0;
        });
    };
    _rewardedVideo->OnUserEarnedReward = [this, mine] {
        Post([mine](AdmobManager& m) {
            if (!mine(m)) return;
            API::Log(TAG, "Admob Rewarded Video Watched");
            // The flag reads the other way round from its name: ShowRewardVideo sets it to true,
            // and false means that the reward was earned.
            m._triggerCompleteMethod = false;
        });
    };
    _rewardedVideo->OnAdFailedToLoad = [this, mine](const admob::AdError&) {
        Post([mine](AdmobManager& m) {
            if (mine(m)) m.OnRewardedFailedToLoad();
        });
    };
    _rewardedVideo->OnAdOpening = [this, mine] {
        Post([mine](AdmobManager& m) {
            if (mine(m)) API::Log(TAG, "Admob OnAdOpening");
        });
    };
    _rewardedVideo->OnAdFailedToShow = [this, mine](const admob::AdError& e) {
        Post([mine, msg = e.message](AdmobManager& m) {
            if (!mine(m)) return;
            API::Log(TAG, "Admob OnAdFailedToShow " + msg);
            // Nothing will come back on screen: the caller hears false now, and only now.
            if (m._triggerRewardedVideoCallback) {
                // Cleared before the caller is answered, so that a later focus event does not
                // answer a second time and a new show started from the callback does not find an
                // old one pending.
                m._triggerRewardedVideoCallback = false;
                m.AnswerRewarded(false);
            }
            m.LoadRewardedVideo();
        });
    };
    // Does not answer the caller; that is left to OnApplicationFocus. The reload replaces the ad,
    // so a reward event counts only if it was queued before this one.
    _rewardedVideo->OnAdClosed = [this, mine] {
        Post([mine](AdmobManager& m) {
            if (!mine(m)) return;
            API::Log(TAG, "Admob OnAdClosed");
            m.LoadRewardedVideo();
        });
    };
    // As with the interstitial, revenue is reported even when the ad has been replaced, then with
    // an empty network name.
    _rewardedVideo->OnAdPaid = [this, ad](const admob::AdValue& v) {
        Post([ad, v](AdmobManager& m) {
            const std::string network =
                m._rewardedVideo.get() == ad ? m._rewardedVideo->GetResponseInfo().mediationAdapterClassName : "";
            m.SendAdPaidEvent("RewardedAd", v, m._rewardedVideoId, network);
        });
    };
    _rewardedVideo->LoadAd(NewRequest());
}

// Follows the same counting as the interstitial but with its own counter, so one format's failures
// do not use up the other's retries.
void AdmobManager::OnRewardedFailedToLoad() {
    if (_currentRetryRewardedVideo > MAX_RETRY_COUNT - 1) return;
    ++_currentRetryRewardedVideo;
    API::Log(TAG, "Admob RETRY " + std::to_string(_currentRetryRewardedVideo));
    _rewardedVideoFailedToLoad = true;
}

bool AdmobManager::IsRewardVideoAvailable() const { return _rewardedVideo && _rewardedVideo->IsLoaded(); }

// The caller hears the result through completeMethod: false at once when no ad is loaded, false
// when the ad fails to show or another show takes its place, otherwise the outcome after the game
// regains focus. An empty function is accepted.
void AdmobManager::ShowRewardVideo(std::function<void(bool)> completeMethod) {
    if (!IsRewardVideoAvailable()) {
        // Nothing to show: the caller is not left waiting.
        if (completeMethod) completeMethod(false);
        return;
    }
    // A caller still waiting from an earlier show hears false before its place is taken.
    if (_triggerRewardedVideoCallback) {
        _triggerRewardedVideoCallback = false;
        AnswerRewarded(false);
    }
    // The callback and both flags are in place before Show, so whatever the SDK reports from then
    // on finds them ready.
    _onCompleteMethod = std::move(completeMethod);
    _triggerCompleteMethod = true;
    _triggerRewardedVideoCallback = true;
    _rewardedVideo->Show();
}

void AdmobManager::AnswerRewarded(bool val) {
    // Moved out and cleared before the call, because the callback may start another show and store
    // a new one in the member. Clearing afterwards would wipe that new callback.
    auto cb = std::move(_onCompleteMethod);
    _onCompleteMethod = nullptr;
    if (cb) cb(val);
}

// Answers one frame after the focus event, outside its handling. The result was fixed when the
// routine started, so later flag changes do not alter it.
engine::Routine AdmobManager::CallRewardedLater(bool val) {
    co_await engine::NextFrame{};
    AnswerRewarded(val);
}

// ---------------------------------------------------------------- focus

void AdmobManager::OnApplicationFocus(bool focus) {
    // Losing focus needs no work; what follows is for the return to the game, which is also when a
    // rewarded video's caller gets its answer.
    if (!focus) return;
    // Whatever the network said while the game was away counts before the flags are read.
    executor_->Drain();
    // Loads again just the formats whose retry count has reached the limit; below it, a load or a
    // reload wait is still taking its course.
    if (!IsInterstitialAvailable() && _currentRetryInterstitial == MAX_RETRY_COUNT) LoadInterstitial();
    if (!IsRewardVideoAvailable() && _currentRetryRewardedVideo == MAX_RETRY_COUNT) LoadRewardedVideo();
    if (_triggerRewardedVideoCallback) {
        _triggerRewardedVideoCallback = false;
        // The flag is inverted into the result: after an earned reward it is false and the caller
        // hears true; after an early close it is still true and the caller hears false.
        StartRoutine(CallRewardedLater(!_triggerCompleteMethod));
    }
}

// ---------------------------------------------------------------- app-open ad

void AdmobManager::LoadAppOpenAds() {
    // App-open ads have no retry wait: after a failure, the next attempt comes from a
    // ShowAppOpenAds call or a new network start.
    if (_appOpenId.empty() || !sdk_) return;
    std::weak_ptr<AdmobManager*> self = self_;
    std::weak_ptr<MainLoopExecutor> exec = executor_;
    sdk_->LoadAppOpenAd(_appOpenId, admob::ScreenOrientation::Portrait, NewRequest(),
                        [self, exec](std::shared_ptr<admob::AppOpenAd> ad, const admob::AdError* error) {
                            auto e = exec.lock();
                            if (!e) return;
                            // The error is copied, because the pointer need not be valid once this
                            // callback returns and the work runs later. The ad is captured as a
                            // shared pointer, which keeps it alive until then.
                            std::optional<admob::AdError> err;
                            if (error) err = *error;
                            e->ExecuteInUpdate([self, ad, err] {
                                if (auto p = self.lock(); p && *p)
                                    (*p)->OnAppOpenAdLoadCallback(ad, err ? &*err : nullptr);
                            });
                        });
}

void AdmobManager::OnAppOpenAdLoadCallback(std::shared_ptr<admob::AppOpenAd> ad, const admob::AdError* error) {
    if (error || !ad) {
        API::Log(TAG, "App Open ad failed to load with error: " + (error ? error->message : std::string()));
        // An ad loaded earlier stays in place with its own expiry time.
        return;
    }
    API::Log(TAG, "App Open ad loaded. Please background the app and return.");
    if (_appOpenAd) _appOpenAd->Destroy();
    _appOpenAd = std::move(ad);
    // The lifetime runs from the moment the main loop handles the load; kSecond turns the timeout
    // into the clock's unit.
    _appOpenExpireTime = ads_clock::NowLocal() + APP_OPEN_TIMEOUT_SECONDS * ads_clock::kSecond;
}

// An ad on screen or past its expiry time counts as unavailable, which makes ShowAppOpenAds
// request a new one.
bool AdmobManager::IsAppOpenAdAvailable() const {
    return !_isShowingAppOpenAd && _appOpenAd && ads_clock::NowLocal() < _appOpenExpireTime;
}

void AdmobManager::ShowAppOpenAds() {
    if (_appOpenId.empty()) return;
    if (!IsAppOpenAdAvailable()) {
        // The ad loaded now is for a later return to the foreground.
        LoadAppOpenAds();
        return;
    }
    admob::AppOpenAd* raw = _appOpenAd.get();
    auto mine = [raw](AdmobManager& m) { return m._appOpenAd.get() == raw; };
    // The showing flag is cleared even if the ad has been replaced: a ShowAppOpenAds call during
    // display starts a load, which may put a new ad in _appOpenAd. Were the flag left set, no
    // later ad would count as available. Destroying is limited to the ad that was shown, so the
    // newcomer survives.
    auto forget = [raw](AdmobManager& m) {
        m._isShowingAppOpenAd = false;
        if (m._appOpenAd.get() == raw) {
            m._appOpenAd->Destroy();
            m._appOpenAd.reset();
        }
    };
    raw->OnAdDidDismissFullScreenContent = [this, forget] {
        Post([forget](AdmobManager& m) {
            API::Log(TAG, "AppOpenAd EventArgs App Open ad dismissed.");
            forget(m);
        });
    };
    raw->OnAdFailedToPresentFullScreenContent = [this, forget](const admob::AdError& e) {
        Post([forget, msg = e.message](AdmobManager& m) {
            API::Log(TAG, "App Open ad failed to present with error: " + msg + " AppOpenAd");
            forget(m);
        });
    };
    raw->OnAdDidPresentFullScreenContent = [this, mine] {
        Post([mine](AdmobManager& m) {
            if (mine(m)) API::Log(TAG, "AppOpenAd EventArgs App Open ad opened.");
        });
    };
    raw->OnAdDidRecordImpression = [this, mine] {
        Post([mine](AdmobManager& m) {
            if (mine(m)) API::Log(TAG, "AppOpenAd EventArgs App Open ad recorded an impression.");
        });
    };
    // Reported even after forget has dropped the ad; the network name is then empty.
    raw->OnAdPaid = [this, raw](const admob::AdValue& v) {
        Post([raw, v](AdmobManager& m) {
            const std::string network =
                m._appOpenAd.get() == raw ? m._appOpenAd->GetResponseInfo().mediationAdapterClassName : "";
            m.SendAdPaidEvent("AppOpenAd", v, m._appOpenId, network);
        });
    };
    // Set before Show, so that from here on IsAppOpenAdAvailable refuses a second show until the
    // ad is dismissed or fails to present.
    _isShowingAppOpenAd = true;
    raw->Show();
}

// ---------------------------------------------------------------- revenue

void AdmobManager::SendAdPaidEvent(const std::string& sender, const admob::AdValue& args, const std::string& adunitid,
                                   const std::string& network) {
    API::Log(TAG, fmt::format("HandleAdPaidEvent received with ad value (in micros): {0}, precision: {1}, "
                              "currency:{2} from ad network adapter {3} - sender {4}",
                              args.valueMicros, admob::PrecisionName(args.precision), args.currencyCode, network,
                              sender));
    // A million micros make one currency unit, so 1250000 becomes 1.25. The division is done in
    // double and narrowed afterwards, since a float cannot hold large micro amounts exactly.
    const float value = float(double(args.valueMicros) / 1000000.0);
    // The event carries the exact micros beside the rounded value. Precision is sent as the enum's
    // number here, while the log line above uses its name.
    API::LogEvent("Ad_Impression_Revenue", {{"valuemicros", std::to_string(args.valueMicros)},
                                            {"value", fmt::format("{}", value)},
                                            {"currency", args.currencyCode},
                                            {"precision", std::to_string(int(args.precision))},
                                            {"adunitid", adunitid},
                                            {"network", network}});
}

/*
 * Loads, shows and reloads the banner, interstitial, rewarded and app-open ads of one AdNetwork.
 * Init starts the network, and its completion loads each format that has an id. Slot events go
 * through Post into the executor's queue and are handled when Update or OnApplicationFocus drains
 * it, so the manager's state changes on the main loop. A failed interstitial or rewarded load
 * raises a flag that Update turns into a delayed retry. The caller of a rewarded video is answered
 * through AnswerRewarded, after a failed show, on a return of focus or when a newer show takes its
 * place.
 */
#include "ads/admob_manager.h"

#include <fmt/format.h>


#include "ads/ads_clock.h"
#include "ads/api.h"

namespace {
// The two formats that are retried on a timer. The enum is unscoped so that its values pass as the
// plain int ReloadLater takes.
enum Which { kInterstitial = 0, kRewarded = 1 };
}  // namespace

// self_ holds a pointer to this manager that queued tasks refer to weakly, which lets them find
// out that the manager is gone. The expiry starts at the earliest date, so no app-open ad counts
// as fresh before one has loaded.
AdmobManager::AdmobManager()
    : executor_(std::make_shared<MainLoopExecutor>()),
      self_(std::make_shared<AdmobManager*>(this)),
      _appOpenExpireTime(ads_clock::kMinDate) {}

// The pointer is cleared before anything is torn down, so a handler still queued does nothing. The
// null serves a task that has already locked the pointer, and the reset serves those that try
// later.
AdmobManager::~AdmobManager() {
    *self_ = nullptr;
    self_.reset();
    // Ads first, then the network that made them.
    _interstitialAd.reset();
    _rewardedVideo.reset();
    _appOpenAd.reset();
    _appOpenLoading.reset();
    _bannerView.reset();
    network_.reset();
}

// The queued task keeps a weak reference instead of this. The handler gets the manager as its
// argument and should use that, since it may run long after the event.
void AdmobManager::Post(std::function<void(AdmobManager&)> handler) {
    std::weak_ptr<AdmobManager*> self = self_;
    executor_->ExecuteInUpdate([self, handler = std::move(handler)] {
        if (auto p = self.lock(); p && *p) handler(**p);
    });
}

// Every format's load uses this request, so a change here reaches all four.
admob::LoadRequest AdmobManager::NewRequest() const {
    admob::LoadRequest r;
    r.keywords.push_back("game");
    r.personalised = false;
    return r;
}

void AdmobManager::Init(std::unique_ptr<admob::AdNetwork> network, const std::string& bId, const std::string& iId,
                        const std::string& rId, const std::string& oId, bool directedForChildren) {
    network_ = std::move(network);
    // The ids are stored before Start, because the completion handler reads them to choose what to
    // load. An empty id leaves its format off.
    _bannerId = bId;
    _interstitialId = iId;
    _rewardedVideoId = rId;
    _appOpenId = oId;
    if (!network_) return;
    admob::StartOptions options;
    options.forChildren = directedForChildren;
    options.pauseWhileFullScreen = true;
    // Both references are weak, so a callback held by the network keeps neither the manager nor
    // its queue alive.
    std::weak_ptr<AdmobManager*> self = self_;
    std::weak_ptr<MainLoopExecutor> exec = executor_;
    network_->Start(options, [self, exec] {
        // May come on the network's thread: hand it to the main loop.
        if (auto e = exec.lock())
            e->ExecuteInUpdate([self] {
                if (auto p = self.lock(); p && *p) (*p)->HandleInitCompleteAction();
            });
    });
}

void AdmobManager::HandleInitCompleteAction() {
    API::Log(TAG, "Admob : Init Admob");
    // A new start of the network: formats that had given up after their retries load again.
    _currentRetryInterstitial = 0;
    _currentRetryRewardedVideo = 0;
    if (!_bannerId.empty()) LoadBanner();
    if (!_interstitialId.empty()) LoadInterstitial();
    if (!_rewardedVideoId.empty()) LoadRewardedVideo();
    if (!_appOpenId.empty()) LoadAppOpenAds();
}

void AdmobManager::Update(float) {
    // Drained first, so a load failure reported in this batch raises its flag in time for the
    // checks below, and the wait begins in the same frame.
    executor_->Drain();
    if (_interstitialFailedToLoad) {
        // Cleared before the routine starts, so one failure leads to one reload.
        _interstitialFailedToLoad = false;
        StartRoutine(ReloadLater(kInterstitial));
    }
    if (_rewardedVideoFailedToLoad) {
        _rewardedVideoFailedToLoad = false;
        StartRoutine(ReloadLater(kRewarded));
    }
}

// Waits in real time, so a paused game still retries. The load it starts leaves the retry count as
// it is; only a successful load or a new start of the network sets it back to 0.
engine::Routine AdmobManager::ReloadLater(int which) {
    co_await engine::WaitSecondsRealtime{RELOAD_TIME};
    if (which == kInterstitial) LoadInterstitial();
    else LoadRewardedVideo();
}

// ---------------------------------------------------------------- banner

void AdmobManager::LoadBanner() {
    if (_bannerId.empty() || _bannerView || !network_) return;  // one banner per run
    _bannerView = network_->NewSlot(admob::AdFormat::Banner, _bannerId);
    if (!_bannerView) return;
    // The handlers are attached before Load, so even a result that comes at once is heard.
    admob::SlotEvents& on = _bannerView->events;
    on.loaded = [this] { Post([](AdmobManager&) { API::Log(TAG, "HandleAdLoaded event received"); }); };
    on.loadFailed = [this](const std::string& reason) {
        // The text is copied into the handler, which runs after the event's own call has returned.
        Post([reason](AdmobManager&) {
            API::Log(TAG, "HandleFailedToReceiveAd event received with message: " + reason);
        });
    };
    on.opened = [this] { Post([](AdmobManager&) { API::Log(TAG, "HandleAdOpened event received"); }); };
    on.closed = [this] { Post([](AdmobManager&) { API::Log(TAG, "HandleAdClosed event received"); }); };
    on.paid = [this](const admob::Earning& v) {
        Post([v](AdmobManager& m) {
            if (m._bannerView) m.SendAdPaidEvent("BannerView", v, m._bannerId);
        });
    };
    API::Log(TAG, "Load banner Admob using ID " + _bannerId);
    _bannerView->Load(NewRequest());
    // _isShowingBannerAd is left alone here, so the first ShowBanner still passes its check and
    // calls Show.
    _bannerView->Show();
}

void AdmobManager::ShowBanner() {
    // A request made before the banner exists is dropped, not remembered.
    if (_isShowingBannerAd || !_bannerView) return;
    _bannerView->Show();
    _isShowingBannerAd = true;
}

void AdmobManager::HideBanner() {
    if (_bannerView) _bannerView->Hide();
    _isShowingBannerAd = false;
}

float AdmobManager::BannerHeight() const { return _bannerView ? _bannerView->HeightPixels() : 0.0f; }

// ---------------------------------------------------------------- interstitial

void AdmobManager::LoadInterstitial() {
    if (_interstitialId.empty() || !network_) return;
    API::Log(TAG, "Admob Start Loading Interstitial " + _interstitialId);
    if (_interstitialAd) {
        // The old object's events are no longer heard: its handlers check which ad they belong to.
        _interstitialAd->Release();
        _interstitialAd.reset();
    }
    _interstitialAd = network_->NewSlot(admob::AdFormat::Interstitial, _interstitialId);
    if (!_interstitialAd) return;
    // Kept only to be compared, never dereferenced, so handlers may hold it after the slot is
    // gone.
    const void* ad = _interstitialAd.get();
    auto mine = [ad](AdmobManager& m) { return m._interstitialAd.get() == ad; };
    admob::SlotEvents& on = _interstitialAd->events;
    on.loaded = [this, mine] {
        Post([mine](AdmobManager& m) {
            if (!mine(m)) return;
            API::Log(TAG, "Admob Interstitial Loaded");
            // A success gives the next run of failures its full number of retries.
            m._currentRetryInterstitial = 0;
        });
    };
    // Each close starts the load of the next ad, so one can be ready before it is asked for.
    on.closed = [this, mine] {
        Post([mine](AdmobManager& m) {
            if (!mine(m)) return;
            API::Log(TAG, "Admob Reload Interstitial");
            m.LoadInterstitial();
        });
    };
    on.loadFailed = [this, mine](const std::string&) {
        Post([mine](AdmobManager& m) {
            if (mine(m)) m.OnInterstitialFailedToLoad();
        });
    };
    // Has no check for the current ad, unlike the other handlers: earnings reported after the slot
    // was replaced are still sent.
    on.paid = [this](const admob::Earning& v) {
        Post([v](AdmobManager& m) { m.SendAdPaidEvent("InterstitialAd", v, m._interstitialId); });
    };
    _interstitialAd->Load(NewRequest());
}

void AdmobManager::OnInterstitialFailedToLoad() {
    // One load and up to ten retries; after that the format waits for a focus regain or a new start.
    if (_currentRetryInterstitial > MAX_RETRY_COUNT - 1) return;
    ++_currentRetryInterstitial;
    API::Log(TAG, "Admob RETRY " + std::to_string(_currentRetryInterstitial));
    // Only a flag is set; the next check in Update starts the wait.
    _interstitialFailedToLoad = true;
}

bool AdmobManager::IsInterstitialAvailable() const { return _interstitialAd && _interstitialAd->Ready(); }

void AdmobManager::ShowInterstitial() {
    // With no ad ready the call does nothing, and no load is started.
    if (IsInterstitialAvailable()) _interstitialAd->Show();
}

// ---------------------------------------------------------------- rewarded video

void AdmobManager::LoadRewardedVideo() {
    if (_rewardedVideoId.empty() || !network_) return;
    API::Log(TAG, "Admob Start Loading Rewarded Video " + _rewardedVideoId);
    if (_rewardedVideo) {
        // Released before it is dropped, as with the interstitial; late events of the old slot
        // then fail the comparison in mine.
        _rewardedVideo->Release();
        _rewardedVideo.reset();
    }
    _rewardedVideo = network_->NewSlot(admob::AdFormat::Rewarded, _rewardedVideoId);
    if (!_rewardedVideo) return;
    const void* ad = _rewardedVideo.get();
    auto mine = [ad](AdmobManager& m) { return m._rewardedVideo.get() == ad; };
    admob::SlotEvents& on = _rewardedVideo->events;
    on.loaded = [this, mine] {
        Post([mine](AdmobManager& m) {
            if (!mine(m)) return;
            API::Log(TAG, "Admob Rewarded Video Loaded");
            m._currentRetryRewardedVideo = 0;
        });
    };
    on.rewardEarned = [this, mine] {
        Post([mine](AdmobManager& m) {
            if (!mine(m)) return;
            API::Log(TAG, "Admob Rewarded Video Watched");
            // False means that the reward was earned. ShowRewardVideo sets it to true, and
            // OnApplicationFocus passes on its opposite.
            m._triggerCompleteMethod = false;
        });
    };
    on.loadFailed = [this, mine](const std::string&) {
        Post([mine](AdmobManager& m) {
            if (mine(m)) m.OnRewardedFailedToLoad();
        });
    };
    on.opened = [this, mine] {
        Post([mine](AdmobManager& m) {
            if (mine(m)) API::Log(TAG, "Admob OnAdOpening");
        });
    };
    on.showFailed = [this, mine](const std::string& reason) {
        Post([mine, reason](AdmobManager& m) {
            if (!mine(m)) return;
            API::Log(TAG, "Admob OnAdFailedToShow " + reason);
            // Nothing will come back on screen: the caller hears false now, and only now.
            if (m._triggerRewardedVideoCallback) {
                m._triggerRewardedVideoCallback = false;
                m.AnswerRewarded(false);
            }
            // Gets a fresh slot after the caller's answer, so a callback that asks for another
            // show at once still meets the failed one.
            m.LoadRewardedVideo();
        });
    };
    // The caller is not answered here. Its pending flag stays set until OnApplicationFocus sees
    // the game come back.
    on.closed = [this, mine] {
        Post([mine](AdmobManager& m) {
            if (!mine(m)) return;
            API::Log(TAG, "Admob OnAdClosed");
            m.LoadRewardedVideo();
        });
    };
    on.paid = [this](const admob::Earning& v) {
        Post([v](AdmobManager& m) { m.SendAdPaidEvent("RewardedAd", v, m._rewardedVideoId); });
    };
    _rewardedVideo->Load(NewRequest());
}

// Same limit as for the interstitial, counted separately, so failures of one format do not use up
// the other's retries.
void AdmobManager::OnRewardedFailedToLoad() {
    if (_currentRetryRewardedVideo > MAX_RETRY_COUNT - 1) return;
    ++_currentRetryRewardedVideo;
    API::Log(TAG, "Admob RETRY " + std::to_string(_currentRetryRewardedVideo));
    _rewardedVideoFailedToLoad = true;
}

bool AdmobManager::IsRewardVideoAvailable() const { return _rewardedVideo && _rewardedVideo->Ready(); }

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
    _onCompleteMethod = std::move(completeMethod);
    // Both flags are set before Show, so events that follow it find them ready: the first means no
    // reward yet, the second that a caller is waiting.
    _triggerCompleteMethod = true;
    _triggerRewardedVideoCallback = true;
    _rewardedVideo->Show();
}

void AdmobManager::AnswerRewarded(bool val) {
    // Moved out and cleared before the call, because the callback may start another show. Clearing
    // afterwards would wipe out the callback that show has just stored.
    auto cb = std::move(_onCompleteMethod);
    _onCompleteMethod = nullptr;
    if (cb) cb(val);
}

// Answers one frame after focus returns instead of inside the focus handler. The value is fixed
// when the routine is created, so later flag changes do not alter it.
engine::Routine AdmobManager::CallRewardedLater(bool val) {
    co_await engine::NextFrame{};
    AnswerRewarded(val);
}

// ---------------------------------------------------------------- focus

void AdmobManager::OnApplicationFocus(bool focus) {
    if (!focus) return;
    // Whatever the network said while the game was away counts before the flags are read.
    executor_->Drain();
    // A count at the maximum means that the timed retries are used up; below it, a load or a retry
    // may still be on its way. The count is not reset here, so another failure brings no new
    // series, just one more try at a later return of focus.
    if (!IsInterstitialAvailable() && _currentRetryInterstitial == MAX_RETRY_COUNT) LoadInterstitial();
    if (!IsRewardVideoAvailable() && _currentRetryRewardedVideo == MAX_RETRY_COUNT) LoadRewardedVideo();
    // Covers the ordinary end of a video. If the reward was earned, _triggerCompleteMethod is
    // false and the caller hears true; if the ad was closed early, it is still true and the caller
    // hears false. Clearing the pending flag first prevents a second answer.
    if (_triggerRewardedVideoCallback) {
        _triggerRewardedVideoCallback = false;
        StartRoutine(CallRewardedLater(!_triggerCompleteMethod));
    }
}

// ---------------------------------------------------------------- app-open ad

void AdmobManager::LoadAppOpenAds() {
    if (_appOpenId.empty() || !network_) return;
    // A load asked while one is under way starts again: the earlier one is never heard of.
    if (_appOpenLoading) _appOpenLoading->Release();
    // Loads into a slot of its own, so an ad that is already loaded stays available until the new
    // one has arrived.
    _appOpenLoading = network_->NewSlot(admob::AdFormat::AppOpen, _appOpenId);
    if (!_appOpenLoading) return;
    const admob::AdSlot* slot = _appOpenLoading.get();
    _appOpenLoading->events.loaded = [this, slot] {
        Post([slot](AdmobManager& m) { m.OnAppOpenAdLoadCallback(slot, nullptr); });
    };
    _appOpenLoading->events.loadFailed = [this, slot](const std::string& reason) {
        // The pointer refers to the copy held by this handler and is valid only during the call.
        Post([slot, reason](AdmobManager& m) { m.OnAppOpenAdLoadCallback(slot, &reason); });
    };
    _appOpenLoading->Load(NewRequest());
}

// A null error means success. A failure here starts no timed retry; the next ShowAppOpenAds
// without an available ad asks again.
void AdmobManager::OnAppOpenAdLoadCallback(const admob::AdSlot* slot, const std::string* error) {
    if (_appOpenLoading.get() != slot) return;  // a load given up for a newer one
    // Taken out of the loading place at once, so both the success and the failure path leave it
    // empty for another load.
    std::shared_ptr<admob::AdSlot> ad = std::move(_appOpenLoading);
    if (error) {
        API::Log(TAG, "App Open ad failed to load with error: " + *error);
        ad->Release();
        return;
    }
    API::Log(TAG, "App Open ad loaded. Please background the app and return.");
    if (_appOpenAd) _appOpenAd->Release();
    _appOpenAd = std::move(ad);
    // The lifetime counts from the end of the load, not from the request.
    _appOpenExpireTime = ads_clock::NowLocal() + APP_OPEN_TIMEOUT_SECONDS * ads_clock::kSecond;
}

// Needs no Ready check, because a slot reaches _appOpenAd only after its loaded event.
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
    admob::AdSlot* raw = _appOpenAd.get();
    auto mine = [raw](AdmobManager& m) { return m._appOpenAd.get() == raw; };
    // The showing flag is cleared in any case, but the slot is dropped only if it is still the one
    // that was shown: a load that finished meanwhile may have put a newer ad in its place, and
    // that one must stay.
    auto forget = [raw](AdmobManager& m) {
        m._isShowingAppOpenAd = false;
        if (m._appOpenAd.get() == raw) {
            m._appOpenAd->Release();
            m._appOpenAd.reset();
        }
    };
    // These events are attached at show time, because they matter only from here on; loading used
    // just the two load events.
    admob::SlotEvents& on = raw->events;
    on.closed = [this, forget] {
        Post([forget](AdmobManager& m) {
            API::Log(TAG, "AppOpenAd EventArgs App Open ad dismissed.");
            forget(m);
        });
    };
    on.showFailed = [this, forget](const std::string& reason) {
        Post([forget, reason](AdmobManager& m) {
            API::Log(TAG, "App Open ad failed to present with error: " + reason + " AppOpenAd");
            forget(m);
        });
    };
    on.opened = [this, mine] {
        Post([mine](AdmobManager& m) {
            if (mine(m)) API::Log(TAG, "AppOpenAd EventArgs App Open ad opened.");
        });
    };
    on.paid = [this](const admob::Earning& v) {
        Post([v](AdmobManager& m) { m.SendAdPaidEvent("AppOpenAd", v, m._appOpenId); });
    };
    // While this is set, IsAppOpenAdAvailable answers false, so the same ad cannot be shown a
    // second time before it closes or fails.
    _isShowingAppOpenAd = true;
    raw->Show();
}

// ---------------------------------------------------------------- revenue

void AdmobManager::SendAdPaidEvent(const std::string& sender, const admob::Earning& args, const std::string& adunitid) {
    API::Log(TAG, fmt::format("HandleAdPaidEvent received with ad value (in micros): {0}, precision: {1}, "
                              "currency:{2} from ad network adapter {3} - sender {4}",
                              args.micros, admob::CertaintyName(args.certainty), args.currency, args.source, sender));
    // Turns micros into whole currency units: 12500 gives 0.0125. The division is done in double
    // and only its result is narrowed to float.
    const float value = float(double(args.micros) / 1000000.0);
    // The count of micros is sent beside the converted value, so the exact integer survives the
    // rounding to float.
    API::LogEvent("Ad_Impression_Revenue", {{"valuemicros", std::to_string(args.micros)},
                                            {"value", fmt::format("{}", value)},
                                            {"currency", args.currency},
                                            {"precision", std::to_string(int(args.certainty))},
                                            {"adunitid", adunitid},
                                            {"network", args.source}});
}

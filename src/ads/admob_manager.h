#pragma once
// AdmobManager: the primary ad network's wrapper, on the child "Admob" of the API object. It
// keeps one banner, one interstitial, one rewarded video and one app-open ad loaded, reloads
// after every show, retries failed interstitial and rewarded loads 30 s apart (one load and up
// to ten retries), turns the rewarded video's events into one success flag for its caller and
// reports every paid impression as an "Ad_Impression_Revenue" event. It logs under "Admob".
//
// The network may raise its events on a thread of its own. The handlers on that side only
// queue the event; the queue is worked off on the main thread at the next frame (and on a
// focus regain, before anything reads the flags), so game code is only ever called there.
//
// A rewarded caller is answered exactly once: with the reward when the game regains the focus
// after the video (one frame later), and with false at once when nothing is loaded, the video
// fails to show, or a new show replaces a caller still waiting.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ads/admob_network.h"
#include "ads/main_loop_executor.h"
#include "engine/node.h"
#include "engine/routine.h"

class AdmobManager : public engine::Component {
public:
    static constexpr const char* TAG = "Admob";
    static constexpr int MAX_RETRY_COUNT = 10;
    static constexpr float RELOAD_TIME = 30.0f;
    static constexpr int64_t APP_OPEN_TIMEOUT_SECONDS = 4 * 3600;

    AdmobManager();
    ~AdmobManager() override;
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<AdmobManager>(); }

    /// Stores the ids and starts the network.
    void Init(std::unique_ptr<admob::AdNetwork> network, const std::string& bId, const std::string& iId,
              const std::string& rId, const std::string& oId, bool directedForChildren);

    bool IsInterstitialAvailable() const;
    void ShowInterstitial();
    bool IsRewardVideoAvailable() const;
    /// Shows the loaded rewarded video; completeMethod gets true when the reward was earned.
    void ShowRewardVideo(std::function<void(bool)> completeMethod);
    void ShowBanner();
    void HideBanner();
    /// The banner's height in screen pixels, 0 without a banner.
    float BannerHeight() const;
    void ShowAppOpenAds();
    bool IsAppOpenAdAvailable() const;

    void LoadBanner();
    void LoadInterstitial();
    void LoadRewardedVideo();
    void LoadAppOpenAds();
    void SendAdPaidEvent(const std::string& sender, const admob::Earning& args, const std::string& adunitid);

    /// The game's focus changed (true: regained).
    void OnApplicationFocus(bool focus);
    /// Works off the network's queued events and schedules the delayed reloads.
    void Update(float dt) override;

    /// The main-loop executor: actions queued from any thread run at the next frame.
    MainLoopExecutor& Executor() { return *executor_; }
    admob::AdNetwork* Network() const { return network_.get(); }

    // ---- state, for the automation state and tests --------------------------------------
    int CurrentRetryInterstitial() const { return _currentRetryInterstitial; }
    int CurrentRetryRewardedVideo() const { return _currentRetryRewardedVideo; }
    bool HasPendingRewardCallback() const { return _triggerRewardedVideoCallback; }
    bool IsShowingAppOpenAd() const { return _isShowingAppOpenAd; }
    bool HasAppOpenAd() const { return _appOpenAd != nullptr; }
    bool HasBanner() const { return _bannerView != nullptr; }
    bool IsShowingBannerAd() const { return _isShowingBannerAd; }
    int64_t AppOpenExpireTime() const { return _appOpenExpireTime; }

private:
    void HandleInitCompleteAction();
    void OnInterstitialFailedToLoad();
    void OnRewardedFailedToLoad();
    void OnAppOpenAdLoadCallback(const admob::AdSlot* slot, const std::string* error);
    void AnswerRewarded(bool val);
    engine::Routine ReloadLater(int which);
    engine::Routine CallRewardedLater(bool val);
    // Queues an SDK event for the main thread; dropped when this wrapper is gone.
    void Post(std::function<void(AdmobManager&)> handler);
    admob::LoadRequest NewRequest() const;

    std::unique_ptr<admob::AdNetwork> network_;
    std::shared_ptr<MainLoopExecutor> executor_;
    std::shared_ptr<AdmobManager*> self_;  // the queued events' way back; cleared on destruction

    std::function<void(bool)> _onCompleteMethod;
    std::shared_ptr<admob::AdSlot> _interstitialAd;
    std::shared_ptr<admob::AdSlot> _bannerView;
    std::shared_ptr<admob::AdSlot> _rewardedVideo;
    std::shared_ptr<admob::AdSlot> _appOpenAd;
    std::shared_ptr<admob::AdSlot> _appOpenLoading;  // the app-open ad being loaded
    std::string _bannerId, _interstitialId, _rewardedVideoId, _appOpenId;
    int _currentRetryRewardedVideo = 0;
    int _currentRetryInterstitial = 0;
    bool _triggerCompleteMethod = false;
    bool _isShowingBannerAd = false;
    bool _triggerRewardedVideoCallback = false;
    bool _interstitialFailedToLoad = false;
    bool _rewardedVideoFailedToLoad = false;
    bool _isShowingAppOpenAd = false;
    int64_t _appOpenExpireTime;
};

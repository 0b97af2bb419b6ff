/*
 * Starts both ad networks, sends interstitial and rewarded requests to the first network with an
 * ad ready, and spaces full-screen ads apart by clock stamps. Awake claims the single instance and
 * reads the configuration, Start builds the two managers from it, and Update runs work queued by
 * the primary network's notices. The static operations look up the instance and hand over to its
 * members. Stamps and kept events are static, so they outlive the instance until ResetForTests
 * clears them.
 */
#include "ads/api.h"

#include <string>

#include "ads/admob_manager.h"
#include "ads/ads_clock.h"
#include "ads/ads_platform.h"
#include "ads/orbit_ads_manager.h"
#include "data/config.h"
#include "engine/app.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace {
std::vector<API::LoggedEvent> loggedEvents;
bool testMode = false;
// Read once, in Awake: setting it later leaves a running API object on the configuration it
// already has.
std::optional<AdsConfig> configForTests;
constexpr size_t kMaxKeptEvents = 4096;  // a script that never reads the state keeps the newest

int64_t Now() { return ads_clock::NowLocal(); }
}  // namespace

// ---------------------------------------------------------------- the object

API::API() = default;
API::~API() {
    // Network callbacks and queued actions hold weak references to this cell. Nulling it makes
    // even a holder that has already locked it find no object instead of a destroyed one.
    if (self_) *self_ = nullptr;
}

API* API::CreatePersistent() {
    if (API* existing = _instance.Get()) return existing;
    auto& scenes = engine::App::Get().Scenes();
    engine::Node* node = scenes.Persistent().CreateRoot("API");
    return node->AddComponent<API>();
}

void API::Awake() {
    if (_instance.Get() && _instance.Get() != this) {
        // One API per process: a second object removes itself.
        GetNode()->Destroy();
        // Leaves before Install, which would reset the simulated networks the first object is
        // using.
        return;
    }
    _instance = this;
    config_ = configForTests ? *configForTests : AdsConfig::Load();
    ads_platform::Install(engine::App::Get().Scenes().Persistent(), config_);
}

void API::OnDestroy() {
    // The comparison keeps a duplicate's removal from clearing the first object's reference.
    if (_instance.Get() == this) _instance.Reset();
}

void API::Start() {
    _isTestMode = config_.testMode;
    if (_isTestMode) testMode = true;
    // Must be set before the loaders run: AdmobLoader passes the ids on, and the secondary's
    // rewarded loads ask UsingRewarded, which reads them.
    ids_ = config_.AdmobIdsFor(_isTestMode);
    engine::App::Get().SetPackageId(config_.packageId);
    Log("AdsConfig", "Ads Config : Orbit Ads : " + config_.OrbitGameIdFor(_isTestMode) + " | Admob Banner : " +
                         ids_.bannerId + " | Admob Inter :  " + ids_.interstitialId + " | Admob Video : " +
                         ids_.rewardedId + " | Admob AppOpen : " + ids_.appOpenId);
    AdmobLoader();
    OrbitAdsLoader();
    AdmobManager* admob = _admobManager.Get();
    // Needs AdmobLoader to have run. With an empty app-open id or no primary manager no handler is
    // set, so returning to the foreground shows no app-open ad.
    if (!ids_.appOpenId.empty() && admob && admob->Network()) {
        std::weak_ptr<API*> self = self_;
        admob->Network()->foregroundChanged = [self](bool foreground) {
            if (auto p = self.lock(); p && *p) (*p)->OnAppStateChanged(foreground);
        };
    }
}

void API::Update(float) { executor_->Drain(); }

// Before the start date _admobManager stays empty: banner and app-open calls then do nothing, and
// other requests can go only to the secondary.
void API::AdmobLoader() {
    Log("AdsConfig", "API : Admob Loader");
    if (!IsActiveAdmob()) return;  // for the whole run
    engine::Node* child = GetNode()->AddChild("Admob");
    auto* admob = child->AddComponent<AdmobManager>();
    _admobManager = admob;
    Log("AdsConfig", "API : Admob Init");
    admob->Init(ads_platform::CreateAdmobNetwork(), ids_.bannerId, ids_.interstitialId, ids_.rewardedId, ids_.appOpenId,
                DIRECTED_FOR_CHILDREN);
}

void API::OrbitAdsLoader() {
    if (_orbitAdsManager.Get()) return;
    Log("AdsConfig", "API : Orbit Ads Init");
    engine::Node* child = GetNode()->AddChild("OrbitAds");
    auto* orbit = child->AddComponent<OrbitAdsManager>();
    _orbitAdsManager = orbit;
    orbit->Init(ads_platform::CreateOrbitAdsNetwork(), config_.OrbitGameIdFor(_isTestMode), _isTestMode,
                DIRECTED_FOR_CHILDREN);
}

// ---------------------------------------------------------------- network choice

bool API::PrimaryHas(bool rewarded) const {
    AdmobManager* a = _admobManager.Get();
    // The date is asked again on each request, so a clock moved back before it turns these formats
    // off even though the manager exists.
    if (!a || !IsActiveAdmob()) return false;
    return rewarded ? a->IsRewardVideoAvailable() : a->IsInterstitialAvailable();
}

bool API::SecondaryHas(bool rewarded) const {
    OrbitAdsManager* o = _orbitAdsManager.Get();
    if (!o) return false;
    return rewarded ? o->IsRewardVideoAvailable() : o->IsInterstitialAvailable();
}

bool API::IsInterstitialAdsAvailable() const { return PrimaryHas(false) || SecondaryHas(false); }
bool API::IsRewardVideoAdsAvailable() const { return PrimaryHas(true) || SecondaryHas(true); }

void API::ShowInterstitialAds() {
    if (PrimaryHas(false)) _admobManager.Get()->ShowInterstitial();
    else if (SecondaryHas(false)) _orbitAdsManager.Get()->ShowInterstitial();
}

// The callback moves into one manager, which then owes the answer. The last branch answers callers
// that come here without the availability check of the static ShowRewardVideo.
void API::ShowRewardVideoAds(std::function<void(bool)> callback) {
    if (PrimaryHas(true)) _admobManager.Get()->ShowRewardVideo(std::move(callback));
    else if (SecondaryHas(true)) _orbitAdsManager.Get()->ShowRewardVideo(std::move(callback));
    else if (callback) callback(false);
}

void API::ShowBannerAds() {
    // Banners have no fallback to the secondary.
    if (AdmobManager* a = _admobManager.Get()) a->ShowBanner();
}
void API::HideBannerAds() {
    if (AdmobManager* a = _admobManager.Get()) a->HideBanner();
}
float API::BannerHeightAds() const {
    AdmobManager* a = _admobManager.Get();
    return a ? a->BannerHeight() : 0.0f;
}

// ---------------------------------------------------------------- static operations

bool API::IsInterstitialAvailable() {
    API* api = _instance.Get();
    return api && api->IsInterstitialAdsAvailable();
}

bool API::IsRewardVideoAvailable() {
    API* api = _instance.Get();
    return api && api->IsRewardVideoAdsAvailable();
}

void API::ShowInterstitial() {
    API* api = _instance.Get();
    if (!api || ::Config::currLevel < INTERSTITIAL_MIN_LEVEL) return;
    const int64_t now = Now();
    // Settling comes first, or a stamp left far ahead by a clock set back would block
    // interstitials for as long as the clock was moved.
    SettleStamps(now);
    // A stamp holds the end of its pause, and that moment is allowed: an ad shown at 100 s sets
    // 140 s, so a call at 139 s returns and one at 140 s goes on.
    if (now < _lastTimeShowInterstitial) return;
    if (!IsInterstitialAvailable()) return;  // no stamp moves
    const int64_t pause = INTERSTITIAL_PAUSE_SECONDS * ads_clock::kSecond;
    SetStamp(_lastTimeShowInterstitial, _interstitialPause, now, pause);
    SetStamp(_lastTimeShowAdsDelay, _adsDelayPause, now, pause);
    api->ShowInterstitialAds();
}

void API::ShowRewardVideo(std::function<void(bool)> callback) {
    API* api = _instance.Get();
    if (!api || !IsRewardVideoAvailable()) {
        // The caller waits behind its blocker for an answer: nothing can be served, so false now.
        Log("Ads", "ShowRewardVideo: no rewarded video available");
        if (callback) callback(false);
        return;
    }
    const int64_t now = Now(), pause = REWARDED_PAUSE_SECONDS * ads_clock::kSecond;
    // The old stamps are neither compared nor settled, because both are overwritten. A video
    // requested at 100 s moves them to 160 s.
    SetStamp(_lastTimeShowInterstitial, _interstitialPause, now, pause);
    SetStamp(_lastTimeShowAdsDelay, _adsDelayPause, now, pause);
    api->ShowRewardVideoAds(std::move(callback));
}

void API::ShowBanner() {
    if (API* api = _instance.Get()) api->ShowBannerAds();
}
void API::HideBanner() {
    if (API* api = _instance.Get()) api->HideBannerAds();
}
float API::BannerHeight() {
    API* api = _instance.Get();
    return api ? api->BannerHeightAds() : 0.0f;
}

void API::SetStamp(int64_t& stamp, int64_t& pauseOfStamp, int64_t now, int64_t pause) {
    stamp = now + pause;
    // Kept because SettleStamps subtracts it from the stamp to find when the stamp was set.
    pauseOfStamp = pause;
}

void API::SettleStamps(int64_t now) {
    auto settle = [now](int64_t& stamp, int64_t pause) {
        // A stamp set in the future means the clock went back. With a stamp of 1040 s and a pause
        // of 40 s, the setting time is 1000 s; if now is 500 s, the stamp becomes 540 s.
        if (stamp - pause > now) stamp = now + pause;
    };
    settle(_lastTimeShowInterstitial, _interstitialPause);
    settle(_lastTimeShowAdsDelay, _adsDelayPause);
}

int64_t API::LastTimeShowInterstitial() {
    // Reading may rewrite the stored stamps, so the caller sees the value the next request is
    // checked against.
    SettleStamps(Now());
    return _lastTimeShowInterstitial;
}

int64_t API::LastTimeShowAdsDelay() {
    SettleStamps(Now());
    return _lastTimeShowAdsDelay;
}

bool API::IsActiveAdmob() { return Now() > ads_clock::LocalDate(2022, 10, 5); }

// The primary's rewarded id decides for both networks: when it is empty, the secondary does not
// load or show rewarded videos either.
bool API::UsingRewarded() {
    API* api = _instance.Get();
    return api && !api->ids_.rewardedId.empty();
}

std::string API::RateGameUrl() {
    API* api = _instance.Get();
    if (!api) return {};
    return api->config_.storePagePrefix + api->config_.packageId;
}

void API::OpenRateGame() {
    const std::string url = RateGameUrl();
    if (url.empty()) return;
    engine::App::Get().OpenUrl(url);
}

// ---------------------------------------------------------------- app-open ad and focus

void API::OnAppStateChanged(bool foreground) {
    // May come off the main thread: the log line and the work go to the main loop.
    executor_->ExecuteInUpdate([self = std::weak_ptr<API*>(self_), foreground] {
        // The object may be gone by the time the queue runs.
        auto p = self.lock();
        if (!p || !*p) return;
        Log("Ads", std::string("App State is ") + (foreground ? "Foreground" : "Background"));
        if (!foreground) return;
        const int64_t now = Now();
        SettleStamps(now);
        // Only interstitials and rewarded videos move this stamp, so one app-open attempt does not
        // delay the next. Equality does not pass here, unlike in ShowInterstitial.
        if (now > _lastTimeShowAdsDelay) (*p)->ShowAppOpenAds();
    });
}

void API::ShowAppOpenAds() {
    AdmobManager* a = _admobManager.Get();
    if (!a) return;
    // Set before the attempt, whether or not an ad appears. Coming from OnAppStateChanged it
    // cannot cut a longer pause short, since such a pause moved both stamps and is over by then.
    SetStamp(_lastTimeShowInterstitial, _interstitialPause, Now(), APP_OPEN_PAUSE_SECONDS * ads_clock::kSecond);
    a->ShowAppOpenAds();
}

void API::OnWindowFocus(bool gained) { ads_platform::OnWindowFocus(gained); }

void API::OnApplicationFocus(bool focus) {
    API* api = _instance.Get();
    if (!api) return;
    if (AdmobManager* a = api->_admobManager.Get()) a->OnApplicationFocus(focus);
    // The secondary uses regained focus to restart placements that ran out of retries.
    if (OrbitAdsManager* o = api->_orbitAdsManager.Get()) o->OnApplicationFocus(focus);
}

// ---------------------------------------------------------------- log and analytics

void API::Log(std::string_view tag, std::string_view data) { engine::log::Write(tag, data); }

void API::LogEvent(std::string_view eventName, const EventTable& data) {
    // Only the text depends on the log being enabled; the event is kept either way. A table of
    // level 6 and result win reads "level = 6, result = win".
    if (engine::log::IsEnabled()) {
        std::string message;
        for (const auto& [key, value] : data) {
            if (!message.empty()) message += ", ";
            message += key;
            message += " = ";
            message += value;
        }
        engine::log::Write(eventName, message);
    }
    // Drops the oldest event once 4096 are kept, so the list never grows past that.
    if (loggedEvents.size() >= kMaxKeptEvents) loggedEvents.erase(loggedEvents.begin());
    loggedEvents.push_back(LoggedEvent{std::string(eventName), data});
}

// Refers to the live list, which the next LogEvent or TakeLoggedEvents changes.
const std::vector<API::LoggedEvent>& API::LoggedEvents() { return loggedEvents; }

std::vector<API::LoggedEvent> API::TakeLoggedEvents() {
    std::vector<LoggedEvent> out;
    out.swap(loggedEvents);
    return out;
}

bool API::IsTestMode() { return testMode; }
void API::SetTestMode(bool on) { testMode = on; }

void API::SetSimulatedFill(bool fill) { ads_platform::SetFill(fill); }
bool API::SimulatedFill() { return ads_platform::Fill(); }
void API::SetSimulatedRewardComplete(bool complete) { ads_platform::SetRewardComplete(complete); }
bool API::SimulatedRewardComplete() { return ads_platform::RewardComplete(); }

void API::UseConfigForTests(std::optional<AdsConfig> config) { configForTests = std::move(config); }

void API::ResetForTests() {
    // Drops the test configuration too, so UseConfigForTests has to be called after this.
    configForTests.reset();
    loggedEvents.clear();
    testMode = false;
    _lastTimeShowInterstitial = ads_clock::kMinDate;
    _lastTimeShowAdsDelay = ads_clock::kMinDate;
    _interstitialPause = _adsDelayPause = 0;
    if (API* api = _instance.Get()) {
        if (engine::Node* n = api->GetNode()) n->Destroy();
        // Lets the next CreatePersistent build a new object instead of returning this one.
        _instance.Reset();
    }
    ads_platform::Reset();
}

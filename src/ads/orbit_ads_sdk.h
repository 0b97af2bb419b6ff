#pragma once
// The secondary ad network as the game sees it: a small interface shaped like that network's
// SDK, with placement-based interstitials and rewarded videos, metadata for privacy settings,
// and listeners for initialisation, loads and shows. A phone build implements it with the SDK;
// the desktop and the tests use the simulated network (simulated_orbit_ads_sdk.h).
// The listeners are called on the main thread.
#include <string>
#include <utility>
#include <vector>

namespace orbit_ads {

enum class InitializationError { INTERNAL_ERROR, INVALID_ARGUMENT, AD_BLOCKER_DETECTED };
enum class LoadError { INITIALIZE_FAILED, INTERNAL_ERROR, INVALID_ARGUMENT, NO_FILL, TIMEOUT };
enum class ShowError { NOT_INITIALIZED, NOT_READY, VIDEO_PLAYER_ERROR, INVALID_ARGUMENT, NO_CONNECTION,
                       ALREADY_SHOWING, INTERNAL_ERROR };
/// How a show ended: COMPLETED means watched to the end; every other state means not.
enum class ShowCompletionState { SKIPPED, COMPLETED, UNKNOWN };

const char* Name(InitializationError e);
const char* Name(LoadError e);
const char* Name(ShowError e);
const char* Name(ShowCompletionState s);

class InitializationListener {
public:
    virtual ~InitializationListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(InitializationError error, const std::string& message) = 0;
};

class LoadListener {
public:
    virtual ~LoadListener() = default;
    virtual void OnAdLoaded(const std::string& placementId) = 0;
    virtual void OnAdFailedToLoad(const std::string& placementId, LoadError error, const std::string& message) = 0;
};

class ShowListener {
public:
    virtual ~ShowListener() = default;
    virtual void OnShowFailure(const std::string& placementId, ShowError error, const std::string& message) = 0;
    virtual void OnShowStart(const std::string& placementId) = 0;
    virtual void OnShowClick(const std::string& placementId) = 0;
    virtual void OnShowComplete(const std::string& placementId, ShowCompletionState state) = 0;
};

/// One category of metadata: key-value pairs applied before initialisation.
struct MetaData {
    std::string category;
    std::vector<std::pair<std::string, std::string>> values;
};

/// The SDK's entry points. A listener must outlive the calls it was handed to.
class Advertisement {
public:
    virtual ~Advertisement() = default;
    virtual void SetMetaData(const MetaData& metaData) = 0;
    virtual void Initialize(const std::string& gameId, bool testMode, InitializationListener* listener) = 0;
    virtual void Load(const std::string& placementId, LoadListener* listener) = 0;
    virtual void Show(const std::string& placementId, ShowListener* listener) = 0;
    /// Whether the placement holds an ad that can be shown now (an ad may expire or be
    /// withdrawn after its load was reported).
    virtual bool IsReady(const std::string& placementId) const = 0;
};

}  // namespace orbit_ads

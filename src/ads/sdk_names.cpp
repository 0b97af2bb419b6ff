// The names the two networks give their enumerations, for log lines.
#include "ads/admob_sdk.h"
#include "ads/orbit_ads_sdk.h"

namespace admob {

// UNKNOWN breaks out to the final return, so it shares that text with a value that matches no
// enumerator.
const char* PrecisionName(AdPrecision p) {
    switch (p) {
        case AdPrecision::ESTIMATED: return "ESTIMATED";
        case AdPrecision::PUBLISHER_PROVIDED: return "PUBLISHER_PROVIDED";
        case AdPrecision::PRECISE: return "PRECISE";
        case AdPrecision::UNKNOWN: break;
    }
    return "UNKNOWN";
}

// Whatever is not Foreground reads as Background, so a further state added to AppState would be
// logged as Background until this test is changed.
const char* AppStateName(AppState s) { return s == AppState::Foreground ? "Foreground" : "Background"; }

}  // namespace admob

namespace orbit_ads {

const char* Name(InitializationError e) {
    switch (e) {
        case InitializationError::INTERNAL_ERROR: return "INTERNAL_ERROR";
        case InitializationError::INVALID_ARGUMENT: return "INVALID_ARGUMENT";
        case InitializationError::AD_BLOCKER_DETECTED: return "AD_BLOCKER_DETECTED";
    }
    // Reached when the value matches none of the cases, such as one cast from an integer. Without
    // it, control would run off the end of a non-void function, which is undefined behaviour.
    return "UNKNOWN";
}

const char* Name(LoadError e) {
    switch (e) {
        case LoadError::INITIALIZE_FAILED: return "INITIALIZE_FAILED";
        case LoadError::INTERNAL_ERROR: return "INTERNAL_ERROR";
        case LoadError::INVALID_ARGUMENT: return "INVALID_ARGUMENT";
        case LoadError::NO_FILL: return "NO_FILL";
        case LoadError::TIMEOUT: return "TIMEOUT";
    }
    return "UNKNOWN";
}

// The overload is picked by the argument's enum type, so INTERNAL_ERROR here and in LoadError stay
// distinct values with the same text. The results are string literals: callers may keep the
// pointer and must not free it.
const char* Name(ShowError e) {
    switch (e) {
        case ShowError::NOT_INITIALIZED: return "NOT_INITIALIZED";
        case ShowError::NOT_READY: return "NOT_READY";
        case ShowError::VIDEO_PLAYER_ERROR: return "VIDEO_PLAYER_ERROR";
        case ShowError::INVALID_ARGUMENT: return "INVALID_ARGUMENT";
        case ShowError::NO_CONNECTION: return "NO_CONNECTION";
        case ShowError::ALREADY_SHOWING: return "ALREADY_SHOWING";
        case ShowError::INTERNAL_ERROR: return "INTERNAL_ERROR";
    }
    return "UNKNOWN";
}

const char* Name(ShowCompletionState s) {
    switch (s) {
        case ShowCompletionState::SKIPPED: return "SKIPPED";
        case ShowCompletionState::COMPLETED: return "COMPLETED";
        case ShowCompletionState::UNKNOWN: break;
    }
    return "UNKNOWN";
}

}  // namespace orbit_ads

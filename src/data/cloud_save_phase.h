#pragma once
// The cloud save's course as a machine: where it stands (a phase), what can happen to it (an
// answer of the service, a save on the device, the end of a wait, the player's choice), and for
// each pair the phase that follows and the one thing to do. Nothing here touches the network or
// the store; CloudSave runs the actions.
//
// The rules it keeps: at most one request is out; a refusal is never taken for a success (the
// refused save stays refused until the device saves something else); a save made while an upload
// is out goes up after the answer; without an answer, or with "try later" (429, 5xx), the same
// request goes again after a growing wait.
#include <string_view>

namespace cloud_phase {

enum class PHASE {
    NO_ACCOUNT,          ///< switched on without an account: one is made when the wait allows
    MAKING_ACCOUNT,      ///< POST /v1/players is out
    ACCOUNT_REFUSED,     ///< the service made none: asked again when the device saves
    FETCH_DUE,           ///< the cloud's save is to be read (at start, when switched on)
    FETCHING,            ///< GET /v1/save is out
    COMPARING,           ///< the cloud's save has come and is set against this device's
    SYNCED,              ///< the cloud holds what this device holds
    UPLOAD_DUE,          ///< this device holds progress the cloud has not got: up at the pace
    UPLOADING,           ///< PUT /v1/save is out with this device's save
    UPLOADING_OUTDATED,  ///< PUT is out and the device saved again since: that goes up after
    CHOOSING,            ///< another device saved in between: the player chooses
    REFUSED,             ///< the service refused this save: nothing goes up until it changes
};

enum class EVENT {
    // The service's answer to the request that is out (see AnswerEvent).
    OK,              ///< 200
    CREATED,         ///< 201
    NOT_FOUND,       ///< 404
    CONFLICT,        ///< 409
    UNAUTHORIZED,    ///< 401: the token is not (any more) the service's
    REFUSED,         ///< any other 4xx: the request as it stands will never be taken
    TRY_LATER,       ///< no answer, 429 or 5xx
    NOT_UNDERSTOOD,  ///< an answer without what it must hold, or of another kind
    // The device.
    SAVED,  ///< the store saved progress other than what the cloud holds or is being sent
    GO,     ///< the wait is over (the upload pace, the wait offline): what is due goes out
    // A fetched save set against this device's (see Compare).
    SAME,          ///< both hold the same
    DEVICE_AHEAD,  ///< only this device moved on since the last sync
    CLOUD_AHEAD,   ///< only another device moved on: nothing here to lose
    BOTH_MOVED,    ///< both moved on: the player chooses
    // The player's answer.
    KEEP_DEVICE,  ///< this device's progress goes over the cloud's
    TAKE_CLOUD,   ///< the cloud's progress replaces this device's
};

enum class ACTION {
    NONE,
    MAKE_ACCOUNT,          ///< POST /v1/players
    KEEP_ACCOUNT,          ///< store the new account's player and token
    FETCH,                 ///< GET /v1/save
    COMPARE,               ///< set the fetched save against this device's: raises SAME…BOTH_MOVED
    UPLOAD,                ///< PUT this device's save on the version last synced
    UPLOAD_FIRST,          ///< PUT this device's save as the first one (If-Match 0)
    UPLOAD_OVER,           ///< PUT this device's save on the version the player was shown
    MARK_SYNCED,           ///< store the version and what it holds as the last sync
    TAKE_CLOUD,            ///< the cloud's save replaces this device's
    ASK,                   ///< ask the player which progress to keep
    BACK_OFF,              ///< offline: wait longer than last time, then the same request again
    SHOW_REFUSED,          ///< the service's reason on show, one log line
    SHOW_UNKNOWN_DEVICE,   ///< "The cloud does not know this device any more", one log line
    SHOW_NOT_UNDERSTOOD,   ///< "The cloud's answer was not understood", one log line
    SHOW_ACCOUNT_REFUSED,  ///< "The cloud could not make an account", one log line
};

struct Step {
    PHASE next;
    ACTION action;
    bool operator==(const Step&) const = default;
};

/// What follows event in phase. An event that means nothing in a phase (an answer when none is
/// awaited, a wait's end with nothing due) leaves the phase as it is and does nothing.
Step Next(PHASE phase, EVENT event);

/// The event of an HTTP status (0: no answer). Whether the body holds what it must is the
/// caller's to check: an answer that does not is NOT_UNDERSTOOD.
EVENT AnswerEvent(int status);

/// A fetched save against this device's, by their hashes and versions: same contents; the cloud
/// still at the version last synced; this device still holding what was last synced; or both
/// moved on.
EVENT Compare(std::string_view deviceHash, std::string_view cloudHash, std::string_view syncedHash,
              long long syncedVersion, long long cloudVersion);

/// True while a request of the machine is out.
bool Awaiting(PHASE phase);

std::string_view Name(PHASE phase);
std::string_view Name(EVENT event);
std::string_view Name(ACTION action);

}  // namespace cloud_phase

/*
 * Works out the steps of the cloud save from the arguments alone. No state is kept here, so the
 * caller has to hold the returned phase and pass it back with the next event. Next settles the
 * phases that react to a single event itself and hands the others to a While function. AnswerEvent
 * and Compare turn a status, or hashes and versions, into events for those functions. An event
 * that a phase has no use for gives the same phase back with NONE.
 */
#include "data/cloud_save_phase.h"

#include <array>

namespace cloud_phase {
namespace {

using A = ACTION;
using E = EVENT;
using P = PHASE;

// An answer to a request that was refused for good: the phase that waits for the next save.
Step Refusal(E event, P refusedPhase) {
    // The event picks only the message; the phase is the caller's, because a refused upload that
    // is already outdated must not wait for another save. The default takes answers that do not
    // fit the request, such as a 201 to a fetch.
    switch (event) {
        case E::UNAUTHORIZED: return {refusedPhase, A::SHOW_UNKNOWN_DEVICE};
        case E::NOT_FOUND:
        case E::REFUSED: return {refusedPhase, A::SHOW_REFUSED};
        default: return {refusedPhase, A::SHOW_NOT_UNDERSTOOD};
    }
}

// Only CREATED counts as success here, so even a 200 ends in ACCOUNT_REFUSED. TRY_LATER returns to
// NO_ACCOUNT, where the next GO asks again.
Step WhileMakingAccount(E event) {
    switch (event) {
        case E::CREATED: return {P::FETCH_DUE, A::KEEP_ACCOUNT};
        case E::TRY_LATER: return {P::NO_ACCOUNT, A::BACK_OFF};
        case E::OK:
        case E::NOT_FOUND:
        case E::CONFLICT:
        case E::UNAUTHORIZED:
        case E::REFUSED:
        case E::NOT_UNDERSTOOD: return {P::ACCOUNT_REFUSED, A::SHOW_ACCOUNT_REFUSED};
        default: return {P::MAKING_ACCOUNT, A::NONE};
    }
}

Step WhileFetching(E event) {
    switch (event) {
        case E::OK: return {P::COMPARING, A::COMPARE};
        case E::NOT_FOUND: return {P::UPLOADING, A::UPLOAD_FIRST};  // nothing saved there yet
        // Back to FETCH_DUE, not FETCHING: only the due phase reacts to the GO that ends the wait.
        case E::TRY_LATER: return {P::FETCH_DUE, A::BACK_OFF};
        case E::CREATED:
        case E::CONFLICT:
        case E::UNAUTHORIZED:
        case E::REFUSED:
        case E::NOT_UNDERSTOOD: return Refusal(event, P::REFUSED);
        default: return {P::FETCHING, A::NONE};
    }
}

// An upload's answer; outdated: the device saved again while it was out, so whatever the
// answer, that newer save is due next.
Step WhileUploading(E event, bool outdated) {
    // self keeps the outdated mark through events that change nothing. after makes an OK to an
    // outdated upload give UPLOAD_DUE with MARK_SYNCED: what was sent is recorded, and the newer
    // save still goes up.
    const P self = outdated ? P::UPLOADING_OUTDATED : P::UPLOADING;
    const P after = outdated ? P::UPLOAD_DUE : P::SYNCED;
    switch (event) {
        case E::OK: return {after, A::MARK_SYNCED};
        case E::CONFLICT: return {P::CHOOSING, A::ASK};
        case E::TRY_LATER: return {P::UPLOAD_DUE, A::BACK_OFF};
        // Further saves stay in this phase, so three saves during one upload lead to one more
        // upload, not three.
        case E::SAVED: return {P::UPLOADING_OUTDATED, A::NONE};
        case E::CREATED:
        case E::NOT_FOUND:
        case E::UNAUTHORIZED:
        case E::REFUSED:
        // An outdated save that is refused has already been replaced, so its successor may go up;
        // otherwise REFUSED holds until SAVED.
        case E::NOT_UNDERSTOOD: return Refusal(event, outdated ? P::UPLOAD_DUE : P::REFUSED);
        default: return {self, A::NONE};
    }
}

Step WhileComparing(E event) {
    switch (event) {
        case E::SAME: return {P::SYNCED, A::MARK_SYNCED};
        case E::DEVICE_AHEAD: return {P::UPLOADING, A::UPLOAD};
        case E::CLOUD_AHEAD: return {P::SYNCED, A::TAKE_CLOUD};
        case E::BOTH_MOVED: return {P::CHOOSING, A::ASK};
        default: return {P::COMPARING, A::NONE};
    }
}

Step WhileChoosing(E event) {
    switch (event) {
        // If the cloud moves again before this upload lands, its CONFLICT leads back here and the
        // player is asked once more.
        case E::KEEP_DEVICE: return {P::UPLOADING, A::UPLOAD_OVER};
        case E::TAKE_CLOUD: return {P::SYNCED, A::TAKE_CLOUD};
        default: return {P::CHOOSING, A::NONE};
    }
}

// The three tables are indexed by the enumerator's value, so their order must follow the enums in
// the header. A new enumerator needs its name at the same position and a larger size.
constexpr std::array<std::string_view, 12> kPhases = {
    "NO_ACCOUNT", "MAKING_ACCOUNT", "ACCOUNT_REFUSED", "FETCH_DUE", "FETCHING", "COMPARING",
    "SYNCED", "UPLOAD_DUE", "UPLOADING", "UPLOADING_OUTDATED", "CHOOSING", "REFUSED"};
constexpr std::array<std::string_view, 16> kEvents = {
    "OK", "CREATED", "NOT_FOUND", "CONFLICT", "UNAUTHORIZED", "REFUSED", "TRY_LATER", "NOT_UNDERSTOOD",
    "SAVED", "GO", "SAME", "DEVICE_AHEAD", "CLOUD_AHEAD", "BOTH_MOVED", "KEEP_DEVICE", "TAKE_CLOUD"};
constexpr std::array<std::string_view, 16> kActions = {
    "NONE", "MAKE_ACCOUNT", "KEEP_ACCOUNT", "FETCH", "COMPARE", "UPLOAD", "UPLOAD_FIRST", "UPLOAD_OVER",
    "MARK_SYNCED", "TAKE_CLOUD", "ASK", "BACK_OFF", "SHOW_REFUSED", "SHOW_UNKNOWN_DEVICE",
    "SHOW_NOT_UNDERSTOOD", "SHOW_ACCOUNT_REFUSED"};

template <std::size_t N>
std::string_view NameAt(const std::array<std::string_view, N>& names, int i) {
    // A value outside the enum, such as 12 for kPhases, gives "?" instead of a read past the
    // table.
    return i >= 0 && std::size_t(i) < N ? names[std::size_t(i)] : "?";
}

}  // namespace

Step Next(PHASE phase, EVENT event) {
    switch (phase) {
        case P::NO_ACCOUNT: return event == E::GO ? Step{P::MAKING_ACCOUNT, A::MAKE_ACCOUNT} : Step{phase, A::NONE};
        case P::MAKING_ACCOUNT: return WhileMakingAccount(event);
        case P::ACCOUNT_REFUSED: return event == E::SAVED ? Step{P::NO_ACCOUNT, A::NONE} : Step{phase, A::NONE};
        case P::FETCH_DUE: return event == E::GO ? Step{P::FETCHING, A::FETCH} : Step{phase, A::NONE};
        case P::FETCHING: return WhileFetching(event);
        case P::COMPARING: return WhileComparing(event);
        // A save only marks the upload as due; it leaves with the next GO, so saves made in
        // between share one upload.
        case P::SYNCED: return event == E::SAVED ? Step{P::UPLOAD_DUE, A::NONE} : Step{phase, A::NONE};
        case P::UPLOAD_DUE: return event == E::GO ? Step{P::UPLOADING, A::UPLOAD} : Step{phase, A::NONE};
        case P::UPLOADING: return WhileUploading(event, false);
        case P::UPLOADING_OUTDATED: return WhileUploading(event, true);
        case P::CHOOSING: return WhileChoosing(event);
        case P::REFUSED: return event == E::SAVED ? Step{P::UPLOAD_DUE, A::NONE} : Step{phase, A::NONE};
    }
    return {phase, A::NONE};
}

EVENT AnswerEvent(int status) {
    switch (status) {
        case 200: return E::OK;
        case 201: return E::CREATED;
        case 401: return E::UNAUTHORIZED;
        case 404: return E::NOT_FOUND;
        case 409: return E::CONFLICT;
        // Both need their own case: the range tests below would make 0 NOT_UNDERSTOOD and 429
        // REFUSED.
        case 0:
        case 429: return E::TRY_LATER;
        default: break;
    }
    // The higher range is tested first, since 503 would also pass the test for 400. So 503 is
    // TRY_LATER, 403 REFUSED and 302 NOT_UNDERSTOOD.
    if (status >= 500) return E::TRY_LATER;
    if (status >= 400) return E::REFUSED;
    return E::NOT_UNDERSTOOD;
}

// The order of the tests matters: equal contents are SAME whatever the versions say. Say version 4
// with hash a was synced last. Cloud still at 4 and device at b is DEVICE_AHEAD; cloud at 5 with c
// and device at a is CLOUD_AHEAD; cloud at 5 with c and device at b is BOTH_MOVED.
EVENT Compare(std::string_view deviceHash, std::string_view cloudHash, std::string_view syncedHash,
              long long syncedVersion, long long cloudVersion) {
    if (deviceHash == cloudHash) return E::SAME;
    if (cloudVersion == syncedVersion) return E::DEVICE_AHEAD;
    if (deviceHash == syncedHash) return E::CLOUD_AHEAD;
    return E::BOTH_MOVED;
}

// A new phase that has a request out must be added here as well as in Next.
bool Awaiting(PHASE phase) {
    return phase == P::MAKING_ACCOUNT || phase == P::FETCHING || phase == P::UPLOADING ||
           phase == P::UPLOADING_OUTDATED;
}

std::string_view Name(PHASE phase) { return NameAt(kPhases, int(phase)); }
std::string_view Name(EVENT event) { return NameAt(kEvents, int(event)); }
std::string_view Name(ACTION action) { return NameAt(kActions, int(action)); }

}  // namespace cloud_phase

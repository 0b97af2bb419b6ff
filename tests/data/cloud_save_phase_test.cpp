// The cloud save's machine as a table: every phase against every answer of the service and a
// save on the device, then the events that come from the device and the player.
#include <optional>

#include <gtest/gtest.h>

#include "data/cloud_save_phase.h"

namespace {

using namespace cloud_phase;
using A = ACTION;
using P = PHASE;
using Cell = std::optional<Step>;  // nullopt: the phase stays and nothing is done

// Must stand in the same order as the rows of kTable, which the first test checks pair by pair.
// The other tests loop over this list as well, so a phase added to PHASE is covered only once it
// is added here and given a row.
constexpr P kPhases[] = {P::NO_ACCOUNT, P::MAKING_ACCOUNT, P::ACCOUNT_REFUSED, P::FETCH_DUE, P::FETCHING,
                         P::COMPARING, P::SYNCED, P::UPLOAD_DUE, P::UPLOADING, P::UPLOADING_OUTDATED,
                         P::CHOOSING, P::REFUSED};

// The columns: the service's answers (0: none came) and, last, a save made on the device.
constexpr int kAnswers[] = {200, 201, 400, 401, 404, 409, 413, 429, 503, 0};
// Ten answers and the save make eleven columns, with index 10 for the save.
constexpr std::size_t kColumns = std::size(kAnswers) + 1;

struct Row {
    P phase;
    // Filled by position, so the order of kAnswers decides what a cell means. A row written too
    // short still compiles, and its missing cells become nullopt, which reads as "nothing
    // happens".
    Cell cells[kColumns];
};

constexpr Cell _ = std::nullopt;
constexpr Step S(P next, A action) { return {next, action}; }

// Shorthands for the steps that fill the table.
constexpr Step kAccountRefused = S(P::ACCOUNT_REFUSED, A::SHOW_ACCOUNT_REFUSED);
// This step and the next two go back to the phase from which GO sends the same request again, and
// they back off first. They fill the columns 429, 503 and none, where the service may still say
// yes later.
constexpr Step kNoAccountLater = S(P::NO_ACCOUNT, A::BACK_OFF);
constexpr Step kFetchLater = S(P::FETCH_DUE, A::BACK_OFF);
constexpr Step kUploadLater = S(P::UPLOAD_DUE, A::BACK_OFF);

// Read across, a row is what one phase does with each answer. FETCHING takes a 404 as an empty
// cloud and goes straight to the first upload, while UPLOADING takes the same 404 as a refusal.
// Rows with no answer cells are phases without a request out. REFUSED and ACCOUNT_REFUSED leave
// only through the last column, so nothing is tried again until the device saves.
const Row kTable[] = {
    //                    200                            201                               400                              401                                     404                               409                              413                              429              503              none             a save
    {P::NO_ACCOUNT,         {_, _, _, _, _, _, _, _, _, _, _}},
    {P::MAKING_ACCOUNT,     {kAccountRefused, S(P::FETCH_DUE, A::KEEP_ACCOUNT), kAccountRefused, kAccountRefused, kAccountRefused, kAccountRefused, kAccountRefused, kNoAccountLater, kNoAccountLater, kNoAccountLater, _}},
    {P::ACCOUNT_REFUSED,    {_, _, _, _, _, _, _, _, _, _, S(P::NO_ACCOUNT, A::NONE)}},
    {P::FETCH_DUE,          {_, _, _, _, _, _, _, _, _, _, _}},
    {P::FETCHING,           {S(P::COMPARING, A::COMPARE), S(P::REFUSED, A::SHOW_NOT_UNDERSTOOD), S(P::REFUSED, A::SHOW_REFUSED), S(P::REFUSED, A::SHOW_UNKNOWN_DEVICE), S(P::UPLOADING, A::UPLOAD_FIRST), S(P::REFUSED, A::SHOW_NOT_UNDERSTOOD), S(P::REFUSED, A::SHOW_REFUSED), kFetchLater, kFetchLater, kFetchLater, _}},
    {P::COMPARING,          {_, _, _, _, _, _, _, _, _, _, _}},
    {P::SYNCED,             {_, _, _, _, _, _, _, _, _, _, S(P::UPLOAD_DUE, A::NONE)}},
    {P::UPLOAD_DUE,         {_, _, _, _, _, _, _, _, _, _, _}},
    {P::UPLOADING,          {S(P::SYNCED, A::MARK_SYNCED), S(P::REFUSED, A::SHOW_NOT_UNDERSTOOD), S(P::REFUSED, A::SHOW_REFUSED), S(P::REFUSED, A::SHOW_UNKNOWN_DEVICE), S(P::REFUSED, A::SHOW_REFUSED), S(P::CHOOSING, A::ASK), S(P::REFUSED, A::SHOW_REFUSED), kUploadLater, kUploadLater, kUploadLater, S(P::UPLOADING_OUTDATED, A::NONE)}},
    // The device saved again while the upload was out: whatever the answer, the newer save is due.
    {P::UPLOADING_OUTDATED, {S(P::UPLOAD_DUE, A::MARK_SYNCED), S(P::UPLOAD_DUE, A::SHOW_NOT_UNDERSTOOD), S(P::UPLOAD_DUE, A::SHOW_REFUSED), S(P::UPLOAD_DUE, A::SHOW_UNKNOWN_DEVICE), S(P::UPLOAD_DUE, A::SHOW_REFUSED), S(P::CHOOSING, A::ASK), S(P::UPLOAD_DUE, A::SHOW_REFUSED), kUploadLater, kUploadLater, kUploadLater, _}},
    {P::CHOOSING,           {_, _, _, _, _, _, _, _, _, _, _}},
    {P::REFUSED,            {_, _, _, _, _, _, _, _, _, _, S(P::UPLOAD_DUE, A::NONE)}},
};

// Steps are compared as text so that a failure prints the names of the phase and the action, and
// one comparison covers both.
std::string Shown(const Step& s) { return std::string(Name(s.next)) + " / " + std::string(Name(s.action)); }

TEST(CloudSavePhaseTest, EveryPhaseMeetsEveryAnswerAndASave) {
    // Asserted before the loop, which uses the row number of kTable as an index into kPhases.
    ASSERT_EQ(std::size(kTable), std::size(kPhases)) << "a row for every phase";
    for (std::size_t r = 0; r < std::size(kTable); ++r) {
        const Row& row = kTable[r];
        ASSERT_EQ(row.phase, kPhases[r]);
        for (std::size_t c = 0; c < kColumns; ++c) {
            // The last column has no entry in kAnswers, so this test has to come before each use
            // of kAnswers[c], here and in the trace below.
            const bool save = c == std::size(kAnswers);
            const EVENT event = save ? EVENT::SAVED : AnswerEvent(kAnswers[c]);
            SCOPED_TRACE(std::string(Name(row.phase)) + " meets " +
                         (save ? std::string("a save") : std::to_string(kAnswers[c])));
            // An empty cell becomes an explicit step that stays in the row's phase with action
            // NONE, so "nothing happens" is checked as strictly as a move.
            const Step want = row.cells[c].value_or(Step{row.phase, A::NONE});
            EXPECT_EQ(Shown(Next(row.phase, event)), Shown(want));
        }
    }
}

TEST(CloudSavePhaseTest, NoAnswerIsTakenForASyncButAnUploadsOrAFetchsOwn) {
    // Whatever arrives, only a 200 to an upload, or a fetch found the same, says the cloud holds
    // this device's save.
    for (P phase : kPhases)
        for (int answer : kAnswers) {
            const Step step = Next(phase, AnswerEvent(answer));
            // UPLOADING_OUTDATED counts too: its 200 confirms the save that was sent, even though
            // a newer one is due right after. A fetch's 200 does not, since the two saves must
            // first be compared.
            const bool own = answer == 200 && (phase == P::UPLOADING || phase == P::UPLOADING_OUTDATED);
            EXPECT_EQ(step.action == A::MARK_SYNCED, own) << Name(phase) << " " << answer;
            // An answer that arrives when no request is out must change nothing. The phases with
            // filled answer cells in kTable therefore all have to count as awaiting, or this check
            // would fail for them.
            if (!Awaiting(phase)) {
                EXPECT_EQ(Shown(step), Shown({phase, A::NONE})) << "nothing out: " << answer;
            }
        }
}

TEST(CloudSavePhaseTest, TheDeviceAndThePlayerMoveTheMachineWhereTheyMayOnly) {
    struct Case {
        EVENT event;
        P phase;
        Step step;
    };
    // The complete list of allowed moves: any pair of event and phase that is not here must leave
    // the machine as it is.
    const Case moves[] = {
        {EVENT::GO, P::NO_ACCOUNT, S(P::MAKING_ACCOUNT, A::MAKE_ACCOUNT)},
        {EVENT::GO, P::FETCH_DUE, S(P::FETCHING, A::FETCH)},
        {EVENT::GO, P::UPLOAD_DUE, S(P::UPLOADING, A::UPLOAD)},
        {EVENT::SAME, P::COMPARING, S(P::SYNCED, A::MARK_SYNCED)},
        {EVENT::DEVICE_AHEAD, P::COMPARING, S(P::UPLOADING, A::UPLOAD)},
        {EVENT::CLOUD_AHEAD, P::COMPARING, S(P::SYNCED, A::TAKE_CLOUD)},
        {EVENT::BOTH_MOVED, P::COMPARING, S(P::CHOOSING, A::ASK)},
        {EVENT::KEEP_DEVICE, P::CHOOSING, S(P::UPLOADING, A::UPLOAD_OVER)},
        {EVENT::TAKE_CLOUD, P::CHOOSING, S(P::SYNCED, A::TAKE_CLOUD)},
    };
    // Seven events against twelve phases give 84 pairs, of which 9 move and 75 must stay. SAVED is
    // left out because the last column of kTable covers it.
    for (EVENT event : {EVENT::GO, EVENT::SAME, EVENT::DEVICE_AHEAD, EVENT::CLOUD_AHEAD, EVENT::BOTH_MOVED,
                        EVENT::KEEP_DEVICE, EVENT::TAKE_CLOUD})
        for (P phase : kPhases) {
            // Starts as "stay" and is replaced only when a listed move matches both the event and
            // the phase.
            Step want{phase, A::NONE};
            for (const Case& m : moves)
                if (m.event == event && m.phase == phase) want = m.step;
            EXPECT_EQ(Shown(Next(phase, event)), Shown(want)) << Name(event) << " in " << Name(phase);
        }
}

TEST(CloudSavePhaseTest, AnswersAreReadByTheirKind) {
    // Statuses without a column of their own show that the kind decides: other 5xx are worth
    // another try, other 4xx are refusals, and the remaining ones make no sense here. The -1 is
    // not the 0 of "no answer came", so it is not retried.
    const std::pair<int, EVENT> cases[] = {
        {500, EVENT::TRY_LATER}, {502, EVENT::TRY_LATER}, {403, EVENT::REFUSED},  {405, EVENT::REFUSED},
        {422, EVENT::REFUSED},   {431, EVENT::REFUSED},   {204, EVENT::NOT_UNDERSTOOD}, {302, EVENT::NOT_UNDERSTOOD},
        {-1, EVENT::NOT_UNDERSTOOD},
    };
    for (const auto& [status, event] : cases) EXPECT_EQ(Name(AnswerEvent(status)), Name(event)) << status;
}

}  // namespace

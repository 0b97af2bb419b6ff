#pragma once
// What stands between a guesser and a transfer code: every failed claim counts against the
// client, which after a few is locked out for a time that doubles with each further failure,
// and all failed claims of the whole service share one budget (a token bucket), so that no
// number of addresses guesses faster than that budget. docs/cloud.md works out its size.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace cloud {

struct GuessLimits {
    int freeFailures = 10;                 ///< failures of one client before the first lockout
    std::int64_t firstLockoutMs = 1000;    ///< doubled with each failure beyond those
    std::int64_t maxLockoutMs = 24 * 3600 * 1000LL;
    /// A client without failures for so long starts afresh: longer than the longest lockout, so
    /// that waiting one out does not wipe the slate.
    std::int64_t forgetMs = 48 * 3600 * 1000LL;
    double failuresPerHour = 600;          ///< the whole service's budget of failed claims
    double burst = 60;                     ///< failures the budget holds at most
};

class GuessLimiter {
public:
    explicit GuessLimiter(GuessLimits limits);

    /// Milliseconds client stays locked out at nowMs; 0 when it may guess.
    std::int64_t LockedFor(const std::string& client, std::int64_t nowMs);
    /// Takes one guess from the service's budget before a code is looked up; false when it is
    /// spent. A guess that hits is given back with Refund.
    bool TakeFromBudget(std::int64_t nowMs);
    void Refund(std::int64_t nowMs);
    /// Records a failed claim of client; true when it locked the client out (again).
    bool Fail(const std::string& client, std::int64_t nowMs);

private:
    struct Record {
        int failures = 0;
        std::int64_t lastFailureMs = 0;
        std::int64_t lockedUntilMs = 0;
    };
    void RefillLocked(std::int64_t nowMs);

    GuessLimits limits_;
    std::mutex mutex_;
    std::unordered_map<std::string, Record> clients_;
    double budget_;
    std::int64_t budgetMs_ = 0;
    bool budgetStarted_ = false;
};

}  // namespace cloud

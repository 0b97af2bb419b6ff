/*
 * Decides who may try a code now: a record per client holds its failures and the end of its
 * lockout, and one token bucket, refilled from elapsed time, serves all clients together. Both sit
 * behind one mutex and take the time from the caller. Neither check looks at the other, so the
 * caller has to ask both.
 */
#include "guess_limiter.h"

#include <algorithm>
#include <iterator>

namespace cloud {

GuessLimiter::GuessLimiter(GuessLimits limits) : limits_(limits), budget_(limits.burst) {}

std::int64_t GuessLimiter::LockedFor(const std::string& client, std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    auto it = clients_.find(client);
    if (it == clients_.end()) return 0;
    return std::max<std::int64_t>(0, it->second.lockedUntilMs - nowMs);
}

void GuessLimiter::RefillLocked(std::int64_t nowMs) {
    if (!budgetStarted_) {
        budgetStarted_ = true;
        budgetMs_ = nowMs;
    }
    // A clock that stands still or steps back adds nothing, so no span is credited twice. At 600
    // failures per hour, 6000 ms bring back one token.
    if (nowMs > budgetMs_) {
        budget_ = std::min(limits_.burst,
                           budget_ + static_cast<double>(nowMs - budgetMs_) * limits_.failuresPerHour / 3.6e6);
        budgetMs_ = nowMs;
    }
}

bool GuessLimiter::TakeFromBudget(std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    RefillLocked(nowMs);
    if (budget_ < 1) return false;
    budget_ -= 1;
    return true;
}

void GuessLimiter::Refund(std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    RefillLocked(nowMs);
    budget_ = std::min(limits_.burst, budget_ + 1);
}

bool GuessLimiter::Fail(const std::string& client, std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    // Clients long quiet are worth nothing: drop them before the table grows without bound.
    if (clients_.size() > 100'000) {
        for (auto it = clients_.begin(); it != clients_.end();)
            it = nowMs - it->second.lastFailureMs > limits_.forgetMs && it->second.lockedUntilMs <= nowMs
                     ? clients_.erase(it)
                     : std::next(it);
    }
    Record& r = clients_[client];
    if (r.failures > 0 && nowMs - r.lastFailureMs > limits_.forgetMs) r = {};
    ++r.failures;
    r.lastFailureMs = nowMs;
    const int beyond = r.failures - limits_.freeFailures;
    if (beyond <= 0) return false;
    std::int64_t lockout = limits_.firstLockoutMs;
    // With the defaults the 11th failure locks for 1000 ms and the 13th for 4000 ms. Stopping at
    // the maximum keeps the doubling from overflowing.
    for (int i = 1; i < beyond && lockout < limits_.maxLockoutMs; ++i) lockout *= 2;
    r.lockedUntilMs = nowMs + std::min(lockout, limits_.maxLockoutMs);
    return true;
}

}  // namespace cloud

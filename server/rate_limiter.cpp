#include "rate_limiter.h"

#include <iterator>

namespace cloud {

int RateLimiter::Admit(const std::string& key, std::int64_t nowMs) {
    const std::int64_t second = nowMs / 1000;
    std::lock_guard lock(mutex_);
    // Keys of past seconds are worth nothing: drop them before the table grows without bound
    // under many addresses.
    if (windows_.size() > 50000) {
        for (auto it = windows_.begin(); it != windows_.end();)
            it = it->second.second < second ? windows_.erase(it) : std::next(it);
    }
    Window& w = windows_[key];
    if (w.second != second) w = {second, 0};
    if (w.count >= perSecond_) return 1;
    ++w.count;
    return 0;
}

void RateLimiter::Refund(const std::string& key, std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(key);
    if (it != windows_.end() && it->second.second == nowMs / 1000 && it->second.count > 0) --it->second.count;
}

}  // namespace cloud

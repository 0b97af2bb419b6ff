#pragma once
// At most N requests a second from one token or one address: counters in memory, one per key,
// over whole seconds. This is the only state an instance of the service keeps.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace cloud {

class RateLimiter {
public:
    explicit RateLimiter(int perSecond) : perSecond_(perSecond) {}

    /// Counts one request of key at nowMs (milliseconds of any steady clock). Returns 0 when it
    /// may go on, else the whole seconds to wait (for Retry-After).
    int Admit(const std::string& key, std::int64_t nowMs);
    /// Gives back a request admitted in the same second (one that turned out to count elsewhere).
    void Refund(const std::string& key, std::int64_t nowMs);

private:
    struct Window {
        std::int64_t second = 0;
        int count = 0;
    };
    int perSecond_;
    std::mutex mutex_;
    std::unordered_map<std::string, Window> windows_;
};

}  // namespace cloud

#pragma once
// The figures an operator reads at GET /metrics, in Prometheus' text format: requests by route,
// method and status, their latency, the database pool's use and waits, rate limits and
// lockouts, connections. Counted from any thread.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace cloud {

/// Counts of seconds in fixed buckets, as Prometheus' histograms are.
class Histogram {
public:
    static constexpr std::array<double, 14> kBounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                       0.1,    0.25,  0.5,    1,     2.5,  5,     10};
    void Observe(double seconds);
    /// The histogram's lines under name, with labels ("" or `route="/v1/save"`) on each.
    std::string Render(const std::string& name, const std::string& labels) const;

private:
    std::array<std::uint64_t, kBounds.size() + 1> counts_{};
    double sum_ = 0;
    std::uint64_t count_ = 0;
};

class Metrics {
public:
    /// One answered request; route is a known address or "other".
    void CountRequest(const std::string& route, const std::string& method, int status, double seconds);
    /// A request that waited for a database worker so long before it started.
    void CountPoolWait(double seconds);

    std::atomic<int> poolThreads{0};
    std::atomic<int> poolBusy{0};
    std::atomic<int> poolQueued{0};
    std::atomic<std::uint64_t> poolRefused{0};  ///< the queue was full: 503 at once
    std::atomic<std::uint64_t> connectionWaitsTimedOut{0};  ///< no database connection came free in time: 503
    std::atomic<int> openConnections{0};
    std::atomic<std::uint64_t> connectionsRefusedPerAddress{0};
    std::atomic<std::uint64_t> connectionsRefusedTotal{0};
    std::atomic<std::uint64_t> rateLimitedAddress{0};
    std::atomic<std::uint64_t> rateLimitedToken{0};
    std::atomic<std::uint64_t> rateLimitedClaimBudget{0};
    std::atomic<std::uint64_t> lockedOutRefused{0};  ///< claims refused while the client was locked out
    std::atomic<std::uint64_t> lockouts{0};          ///< times a client was locked out
    std::atomic<std::uint64_t> failedClaims{0};
    std::atomic<std::uint64_t> timedOut{0};  ///< connections closed for a request not whole by its deadline

    /// Everything, in the text format (version 0.0.4).
    std::string Render() const;

private:
    mutable std::mutex mutex_;
    std::map<std::tuple<std::string, std::string, int>, std::uint64_t> requests_;
    std::map<std::string, Histogram> latency_;
    Histogram poolWait_;
    std::uint64_t poolWaits_ = 0;
};

}  // namespace cloud

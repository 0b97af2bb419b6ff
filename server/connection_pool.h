#pragma once
// The idle connections of a back end, lent out one request at a time. A request waits for one
// only so long: a database that holds every connection (a long lock, a slow disk) makes the
// requests beyond answer 503 with Retry-After within the wait, instead of piling up on the
// service's threads until the balancer gives up on them.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "cloud_store.h"

namespace cloud {

template <typename Connection>
class ConnectionPool {
public:
    /// name: the back end's, for the error ("postgresql"); wait: the longest a Take waits.
    ConnectionPool(std::string name, std::chrono::milliseconds wait) : name_(std::move(name)), wait_(wait) {}
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    /// An idle connection, waiting up to the pool's wait for one; throws StoreBusy when none
    /// came free in time.
    Connection Take() {
        std::unique_lock lock(mutex_);
        if (!ready_.wait_for(lock, wait_, [&] { return !idle_.empty(); }))
            throw StoreBusy(fmt::format("{}: no connection came free within {} ms", name_, wait_.count()));
        Connection c = std::move(idle_.back());
        idle_.pop_back();
        return c;
    }
    /// Hands a connection (back) to the pool.
    void Give(Connection c) {
        {
            std::lock_guard lock(mutex_);
            idle_.push_back(std::move(c));
        }
        ready_.notify_one();
    }

private:
    const std::string name_;
    const std::chrono::milliseconds wait_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Connection> idle_;
};

}  // namespace cloud

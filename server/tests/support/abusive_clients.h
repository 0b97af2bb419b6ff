#pragma once
// Clients that take a service's connections and give it nothing worth serving, from many
// loopback addresses at once (127.77.x.y and up, all of which are this machine): slow ones
// that send a header byte every 2 s, chunked bodies that never end, and header floods that
// send header lines as fast as the service reads them. Each connects again when the service
// closes it, as an attacker would. They run on a thread of their own until destroyed.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace cloud_test {

struct Abuse {
    int slow = 1000;
    int chunked = 50;
    int floods = 8;
    int addresses = 100;  ///< loopback addresses the slow clients come from, 10 each by default
};

class AbusiveClients {
public:
    AbusiveClients(int port, Abuse abuse);
    ~AbusiveClients();
    AbusiveClients(const AbusiveClients&) = delete;
    AbusiveClients& operator=(const AbusiveClients&) = delete;

    /// Connections open now, and connections made since the start (counting every reconnect).
    int Open() const { return open_; }
    long Connects() const { return connects_; }
    /// Bytes of header lines the floods got in.
    long FloodBytes() const { return floodBytes_; }

private:
    void Run(int port, Abuse abuse);

    std::atomic<bool> stop_{false};
    std::atomic<int> open_{0};
    std::atomic<long> connects_{0};
    std::atomic<long> floodBytes_{0};
    std::thread thread_;
};

/// What a player's device saw while the service was under attack.
struct NormalPlay {
    int requests = 0;
    int answered = 0;  ///< with the status expected
    std::vector<double> seconds;  ///< each request's wait
};

/// A device that makes an account, then saves and reads in turn: requests in all, one every
/// spacing, each given up after 5 s.
NormalPlay PlayNormally(int port, int requests, std::chrono::milliseconds spacing);

/// Raises this process's limit of open files to its ceiling; the ceiling.
long RaiseFileLimit();

/// The most memory the process ever held, in KiB (VmHWM of /proc/PID/status); -1 when unknown.
long PeakMemoryKiB(int pid);

}  // namespace cloud_test

#pragma once
// The players of the load benchmark: each a device of its own on its own connection, making an
// account and then saving one version after another as fast as the service answers, the way
// the game's CloudSave does (If-Match the version last answered). Each keeps what it was
// answered, so a run can check afterwards that the service lost nothing it answered.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cloud_load {

struct Target {
    std::string host = "127.0.0.1";
    int port = 0;
};

struct LoadPlan {
    int players = 200;
    int saves = 50;            ///< at most this many saves a player
    double seconds = 600;      ///< and for at most this long
    /// Send again after no answer, 429 or 5xx (as the game does, after a pause), until the
    /// deadline; without it such an answer is a failure and the player stops.
    bool retry = false;
    /// Bind each player's connection to its own loopback address (127.0.X.Y), so that limits
    /// per address see many devices, as they would on the internet.
    bool spreadAddresses = true;
};

/// What one player was answered.
struct PlayerRecord {
    std::string token;
    std::int64_t answered = 0;  ///< the last version answered 200
    int answeredCoin = -1;      ///< what that version holds
    int pendingCoin = -1;       ///< sent for version answered + 1 and not (yet) answered
};

struct Figures {
    std::size_t requests = 0, saves = 0, failures = 0, retries = 0;
    double seconds = 0, p50 = 0, p99 = 0, max = 0;
    double SavesPerSecond() const { return seconds > 0 ? static_cast<double>(saves) / seconds : 0; }
};

/// Runs the players against target until each has made plan.saves saves, the deadline passes or
/// stop is set; fills records (one per player) and gives the figures. onSave runs after every
/// save answered 200.
Figures RunPlayers(const Target& target, const LoadPlan& plan, std::vector<PlayerRecord>& records,
                   const std::atomic<bool>& stop, const std::function<void()>& onSave = {});

/// Fetches every player's save and counts those not at the version last answered (or at the one
/// sent after it, whole): the saves the service lost. Prints the first few.
int CountLost(const Target& target, const std::vector<PlayerRecord>& records);

/// The kernel's count of connections refused because a listening queue was full (all of this
/// machine's sockets: read it before and after a run).
long ListenOverflows();

}  // namespace cloud_load

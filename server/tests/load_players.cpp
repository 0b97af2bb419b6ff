/*
 * Drives a cloud save service with many simulated players at once, then checks that the saves it
 * answered are still there. RunPlayers gives each player a thread, which registers and then sends
 * its saves one after another, each based on the version last answered. Every thread writes to its
 * own slots of records and counters, which are merged after the join. CountLost reads the saves
 * back and compares them with those records, so it belongs after a finished run. ListenOverflows
 * stands apart and reads a kernel counter.
 */
#include "load_players.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <fmt/format.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace cloud_load {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

std::string SourceAddress(int player) {
    return fmt::format("127.0.{}.{}", 1 + player / 250, 1 + player % 250);
}

// Looks at the text only, so "localhost" does not count and its clients keep the default source
// address.
bool Loopback(const std::string& host) { return host.rfind("127.", 0) == 0; }

std::unique_ptr<httplib::Client> Connect(const Target& target, const LoadPlan& plan, int player) {
    auto c = std::make_unique<httplib::Client>(target.host, target.port);
    c->set_keep_alive(true);
    c->set_tcp_nodelay(true);
    c->set_connection_timeout(5, 0);
    c->set_read_timeout(10, 0);
    c->set_write_timeout(10, 0);
    if (plan.spreadAddresses && Loopback(target.host)) c->set_interface(SourceAddress(player));
    return c;
}

// A 409 is left out because sending the same If-Match again would only conflict again; Play
// settles that case itself.
bool Retryable(const httplib::Result& res) { return !res || res->status == 429 || res->status >= 500; }

// One player's loop; latencies in milliseconds go to mine.
void Play(const Target& target, const LoadPlan& plan, int index, PlayerRecord& me, std::vector<double>& mine,
          std::size_t& saves, std::size_t& failures, std::size_t& retries, Clock::time_point deadline,
          const std::atomic<bool>& stop, const std::function<void()>& onSave) {
    auto client = Connect(target, plan, index);
    // Each attempt adds one latency, failed ones included, while the pauses between attempts stay
    // out of the figures.
    auto timed = [&](auto&& call) {
        auto t0 = Clock::now();
        httplib::Result res = call();
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        return res;
    };
    // A pause before sending again, longer each time, as the game's client waits (shorter: the
    // point here is to see the retries succeed, not to spare a real service).
    auto pause = [&](int attempt) {
        ++retries;
        // Waits 50, 100, 200, 400 and then 800 ms for each later attempt; bounding the shift keeps
        // it from overflowing during a long outage.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(50 << std::min(attempt, 4), 1000)));
    };
    for (int attempt = 0;; ++attempt) {
        if (stop || Clock::now() > deadline) return void(++failures);
        auto made = timed([&] { return client->Post("/v1/players", "", "application/json"); });
        if (made && made->status == 201) {
            me.token = json::parse(made->body)["token"];
            break;
        }
        if (!plan.retry || !Retryable(made)) return void(++failures);
        pause(attempt);
    }
    const httplib::Headers auth = {{"Authorization", "Bearer " + me.token}};
    for (int n = 1; n <= plan.saves && !stop && Clock::now() < deadline; ++n) {
        // The coin identifies the save: player 3's seventh carries 300007, and no two players
        // share a value while a plan has fewer than 100000 saves.
        const int coin = index * 100000 + n;
        // Noted before sending, so that CountLost can still recognise this save if it was written
        // but its answer never came.
        me.pendingCoin = coin;
        const std::string body = json{{"save", {{"coin", coin}, {"CURR_LEVEL", n}, {"levelStar", "[3,3,2]"}}}}.dump();
        for (int attempt = 0;; ++attempt) {
            httplib::Headers h = auth;
            // Retries repeat the last answered version, so an attempt that was in fact written
            // makes the next one conflict rather than be stored twice.
            h.emplace("If-Match", std::to_string(me.answered));
            auto res = timed([&] { return client->Put("/v1/save", h, body, "application/json"); });
            if (res && res->status == 200) {
                me.answered = json::parse(res->body)["version"];
                me.answeredCoin = coin;
                me.pendingCoin = -1;
                ++saves;
                if (onSave) onSave();
                break;
            }
            // An attempt whose answer was lost may have been written: the conflict then holds
            // this very save, one version on.
            if (res && res->status == 409 && attempt > 0) {
                json got = json::parse(res->body);
                // With version 4 answered, a lost answer leaves version 5 holding this coin, and
                // that counts as saved. Any other conflict ends below as a failure.
                if (got["version"] == me.answered + 1 && got["save"].value("coin", -1) == coin) {
                    me.answered += 1;
                    me.answeredCoin = coin;
                    me.pendingCoin = -1;
                    ++saves;
                    break;
                }
            }
            if (!plan.retry || !Retryable(res) || stop || Clock::now() > deadline) {
                ++failures;
                if (!res) return;  // the service is gone: this device stops
                break;
            }
            pause(attempt);
            // A connection that failed is not used again.
            if (!res) client = Connect(target, plan, index);
        }
    }
}

}  // namespace

Figures RunPlayers(const Target& target, const LoadPlan& plan, std::vector<PlayerRecord>& records,
                   const std::atomic<bool>& stop, const std::function<void()>& onSave) {
    const auto n = static_cast<std::size_t>(plan.players);
    // Sized before the threads start, because each keeps references to its own elements and a
    // later resize would leave them dangling.
    records.assign(n, PlayerRecord{});
    std::vector<std::vector<double>> latencies(n);
    std::vector<std::size_t> saves(n), failures(n), retries(n);
    const auto start = Clock::now();
    // One deadline for all players, checked between requests, so a request already under way can
    // run past it.
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(plan.seconds));
    std::vector<std::thread> devices;
    devices.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        latencies[i].reserve(static_cast<std::size_t>(std::min(plan.saves, 5000)) + 1);
        devices.emplace_back([&, i] {
            Play(target, plan, static_cast<int>(i), records[i], latencies[i], saves[i], failures[i], retries[i],
                 deadline, stop, onSave);
        });
    }
    for (auto& t : devices) t.join();
    Figures f;
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (std::size_t i = 0; i < n; ++i) {
        all.insert(all.end(), latencies[i].begin(), latencies[i].end());
        f.saves += saves[i];
        f.failures += failures[i];
        f.retries += retries[i];
    }
    std::sort(all.begin(), all.end());
    f.requests = all.size();
    if (!all.empty()) {
        f.p50 = all[all.size() / 2];
        // Of 200 sorted latencies this takes index 198, the second largest; of a single one, index
        // 0.
        f.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
        f.max = all.back();
    }
    return f;
}

int CountLost(const Target& target, const std::vector<PlayerRecord>& records) {
    httplib::Client c(target.host, target.port);
    c.set_keep_alive(true);
    c.set_read_timeout(10, 0);
    int lost = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const PlayerRecord& p = records[i];
        // Without a token the player never registered, so there is nothing to look up.
        if (p.token.empty()) continue;
        // The service may just be coming back, and a balancer's limit may ask for a pause.
        httplib::Result res = c.Get("/v1/save", {{"Authorization", "Bearer " + p.token}});
        for (int attempt = 0; attempt < 50 && Retryable(res); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            res = c.Get("/v1/save", {{"Authorization", "Bearer " + p.token}});
        }
        bool kept = false;
        // Finding nothing stored is right only for a player who never had a save answered.
        if (res && res->status == 404) kept = p.answered == 0;
        else if (res && res->status == 200) {
            json got = json::parse(res->body);
            const std::int64_t version = got["version"];
            const int coin = got["save"].value("coin", -1);
            // After version 4 was answered, either version 4 with its coin or version 5 with the
            // pending coin is accepted, since the last save may have been written unanswered.
            kept = (version == p.answered && coin == p.answeredCoin) ||
                   (version == p.answered + 1 && coin == p.pendingCoin);
        }
        if (!kept && ++lost <= 5)
            fmt::print(stderr, "player {}: answered version {}, the service has: {}\n", i, p.answered,
                       res ? fmt::format("{} {}", res->status, res->body) : std::string("no answer"));
    }
    return lost;
}

// The kernel's count is cumulative, so one reading means something only against an earlier one.
// Gives -1 when the file or the counter is absent.
long ListenOverflows() {
    // Two lines per group: the names, then the values.
    std::ifstream in("/proc/net/netstat");
    std::string names, values;
    while (std::getline(in, names) && std::getline(in, values)) {
        if (names.rfind("TcpExt:", 0) != 0) continue;
        std::istringstream n(names), v(values);
        std::string name, value;
        // Both lines begin with the same label, so reading them word by word keeps each name
        // beside its value.
        while (n >> name && v >> value)
            if (name == "ListenOverflows") return std::stol(value);
    }
    return -1;
}

}  // namespace cloud_load

// Load on loopback: N players at once, each creating an account and then saving M times, against
// the real service on SQLite and on PostgreSQL. Prints requests a second and the latency
// quantiles per back end (docs/cloud.md holds the figures).
//   cloud_load [--players 200] [--saves 50] [--backend sqlite|postgresql|both]
//              [--binary PATH]   (another build of the service, to compare; given --threads only)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "support/postgres_cluster.h"
#include "support/service_process.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

struct Figures {
    std::size_t requests = 0, failures = 0;
    double seconds = 0, p50 = 0, p99 = 0, max = 0;
};

Figures Load(int port, int players, int saves) {
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(players));
    std::atomic<std::size_t> failures{0};
    std::vector<std::thread> devices;
    const auto start = Clock::now();
    for (int i = 0; i < players; ++i)
        devices.emplace_back([&, i] {
            auto& mine = latencies[static_cast<std::size_t>(i)];
            httplib::Client c("127.0.0.1", port);
            c.set_read_timeout(30, 0);
            c.set_keep_alive(true);
            // Each request is a small write and a small answer: without this the kernel holds
            // the write back for the answer's delayed acknowledgement (tens of milliseconds).
            c.set_tcp_nodelay(true);
            auto timed = [&](auto&& call) {
                auto t0 = Clock::now();
                auto res = call();
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                return res;
            };
            auto made = timed([&] { return c.Post("/v1/players", "", "application/json"); });
            if (!made || made->status != 201) {
                ++failures;
                return;
            }
            const std::string token = json::parse(made->body)["token"];
            std::int64_t version = 0;
            for (int n = 0; n < saves; ++n) {
                json body = {{"save", {{"coin", 100 + n}, {"CURR_LEVEL", n + 1}, {"levelStar", "[3,3,2]"}}}};
                httplib::Headers h = {{"Authorization", "Bearer " + token}, {"If-Match", std::to_string(version)}};
                auto res = timed([&] { return c.Put("/v1/save", h, body.dump(), "application/json"); });
                if (!res || res->status != 200) {
                    ++failures;
                    continue;
                }
                version = json::parse(res->body)["version"];
            }
        });
    for (auto& t : devices) t.join();
    Figures f;
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    f.requests = all.size();
    f.failures = failures;
    if (!all.empty()) {
        f.p50 = all[all.size() / 2];
        f.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
        f.max = all.back();
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    int players = 200, saves = 50;
    std::string backend = "both", binary = CLOUD_BINARY;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string arg = argv[i];
        if (arg == "--players") players = std::clamp(std::atoi(argv[i + 1]), 1, 2000);
        else if (arg == "--saves") saves = std::clamp(std::atoi(argv[i + 1]), 1, 10000);
        else if (arg == "--backend") backend = argv[i + 1];
        else if (arg == "--binary") binary = argv[i + 1];
    }
    cloud_test::PostgresCluster cluster;
    fmt::print("{} players at once, each 1 account + {} saves; service with 64 database threads, rate limit off\n", players,
               saves);
    fmt::print("| back end | requests | failures | seconds | requests/s | p50 ms | p99 ms | max ms |\n");
    fmt::print("|---|---|---|---|---|---|---|---|\n");
    for (std::string name : {"sqlite", "postgresql"}) {
        if (backend != "both" && backend != name) continue;
        std::string url;
        if (name == "sqlite") {
            auto dir = std::filesystem::temp_directory_path() / fmt::format("tiletrio-load-{}", ::getpid());
            std::filesystem::remove_all(dir);
            url = "sqlite:" + (dir / "cloud.db").string();
        } else {
            std::string error;
            if (!cluster.Start(error)) {
                fmt::print(stderr, "cloud_load: {}\n", error);
                return 1;
            }
            url = cluster.NewDatabase("load");
        }
        cloud_test::ServiceProcess service;
        std::string error;
        // All the players come from this one address.
        std::vector<std::string> args = {"--db", url, "--rate", "1000000", "--threads", "64"};
        if (binary == CLOUD_BINARY) args.insert(args.end(), {"--connections-per-address", "1000000"});
        if (!service.Start(binary, args, error)) {
            fmt::print(stderr, "cloud_load: {}\n", error);
            return 1;
        }
        Figures f = Load(service.Port(), players, saves);
        fmt::print("| {} | {} | {} | {:.2f} | {:.0f} | {:.2f} | {:.2f} | {:.2f} |\n", name, f.requests, f.failures,
                   f.seconds, static_cast<double>(f.requests) / f.seconds, f.p50, f.p99, f.max);
        std::fflush(stdout);
    }
    return 0;
}

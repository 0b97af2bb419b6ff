// The service under attack on loopback, measured: slow clients, never-ending chunked bodies and
// header floods at once while one device makes its requests; prints how many were answered,
// the waits and the service's peak memory (docs/cloud.md holds the figures).
//   cloud_abuse [--slow 1000] [--chunked 50] [--floods 8] [--requests 100] [--backend sqlite|postgresql]
//               [--binary PATH]   (another build of the service, to compare)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "support/abusive_clients.h"
#include "support/postgres_cluster.h"
#include "support/service_process.h"

int main(int argc, char** argv) {
    cloud_test::Abuse abuse;
    int requests = 100;
    std::string backend = "sqlite", binary = CLOUD_BINARY;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string arg = argv[i], value = argv[i + 1];
        if (arg == "--slow") abuse.slow = std::clamp(std::atoi(value.c_str()), 0, 20000);
        else if (arg == "--chunked") abuse.chunked = std::clamp(std::atoi(value.c_str()), 0, 2000);
        else if (arg == "--floods") abuse.floods = std::clamp(std::atoi(value.c_str()), 0, 2000);
        else if (arg == "--requests") requests = std::clamp(std::atoi(value.c_str()), 1, 10000);
        else if (arg == "--backend") backend = value;
        else if (arg == "--binary") binary = value;
    }
    cloud_test::RaiseFileLimit();
    cloud_test::PostgresCluster cluster;
    std::string url, error;
    if (backend == "postgresql") {
        if (!cluster.Start(error)) {
            fmt::print(stderr, "cloud_abuse: {}\n", error);
            return 1;
        }
        url = cluster.NewDatabase("abuse");
    } else {
        auto dir = std::filesystem::temp_directory_path() / fmt::format("tiletrio-abuse-{}", ::getpid());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        url = "sqlite:" + (dir / "cloud.db").string();
    }
    cloud_test::ServiceProcess service;
    if (!service.Start(binary, {"--db", url, "--rate", "1000000"}, error)) {
        fmt::print(stderr, "cloud_abuse: {}\n", error);
        return 1;
    }
    cloud_test::AbusiveClients attack(service.Port(), abuse);
    const int everyone = abuse.slow + abuse.chunked + abuse.floods;
    for (int i = 0; i < 1000 && attack.Open() < everyone; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int held = attack.Open();
    cloud_test::NormalPlay play = cloud_test::PlayNormally(service.Port(), requests, std::chrono::milliseconds(120));
    std::sort(play.seconds.begin(), play.seconds.end());
    fmt::print("| {} | {} slow, {} chunked, {} floods ({} held) | {} of {} | {:.1f} | {:.1f} | {:.1f} |\n", backend,
               abuse.slow, abuse.chunked, abuse.floods, held, play.answered, play.requests,
               play.seconds[play.seconds.size() / 2] * 1000, play.seconds.back() * 1000,
               static_cast<double>(cloud_test::PeakMemoryKiB(service.Pid())) / 1024);
    return 0;
}

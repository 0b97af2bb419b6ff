// The cloud service's load benchmark (not a test: its figures go in docs/cloud.md). Every run
// measures its own anchors first, on the same machine at the same moment: the disk's rate of
// write+fsync, and a trivial server on the service's HTTP library answering the same requests
// without a database. The service's figures are then given beside them as ratios, which hold
// still on a shared machine better than bare figures do.
//   cloud_load [--players 200,1000] [--saves 50] [--backend sqlite|postgresql|both]
//              [--workers 64]        the service's database workers (its --threads)
//              [--binary PATH]       another build of the service, to compare
//              [--accounts N,M]      the database holds N (then M) other accounts first
//                                    (made by scripts/cloud_fill.sh)
//              [--kill-after N]      SIGKILL the service once N saves were answered, start it again
//                                    on the same database and count the answered saves it lost
//   cloud_load --target HOST:PORT [--players 200] [--seconds 90] [--saves N]
//                                    a running service (the cluster): players retry after no
//                                    answer, 429 or 5xx; then every answered save is checked
//   cloud_load --target HOST:PORT --burst N [--from 127.0.99.1]
//                                    N accounts asked for at once from one (loopback) address:
//                                    how many the rate limit lets through
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "load_players.h"
#include "server/cloud_store.h"
#include "server/http_server.h"
#include "server/metrics.h"
#include "support/postgres_cluster.h"
#include "support/service_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using cloud_load::Figures;
using cloud_load::LoadPlan;
using cloud_load::PlayerRecord;
using cloud_load::Target;

int gWorkers = 64;  // the service's database workers (--threads), --workers here
std::string gBinary = CLOUD_BINARY;
constexpr int kIoThreads = 4;        // event loops

// Durable writes of one block a second in dir: the most commits a second this disk can make.
double FsyncRate(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const auto file = dir / "fsync-probe";
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return 0;
    char block[4096] = {};
    const auto start = Clock::now();
    int done = 0;
    for (; done < 5000 && Clock::now() - start < std::chrono::seconds(2); ++done) {
        block[0] = static_cast<char>(done);
        if (::pwrite(fd, block, sizeof block, 0) != static_cast<ssize_t>(sizeof block) || ::fdatasync(fd) != 0) break;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(fd);
    std::filesystem::remove(file);
    return done / seconds;
}

// The same requests answered by the service's own HTTP transport with no database behind (on
// its IO threads, as it answers what needs no database): the transport's ceiling here.
class TrivialServer {
public:
    explicit TrivialServer(int ioThreads) {
        cloud::HttpServerOptions options;
        options.ioThreads = ioThreads;
        options.connectionsPerAddress = 1000000;
        cloud::HttpHandlers handlers;
        handlers.quick = [](const cloud::HttpRequest& req) -> std::optional<cloud::HttpResponse> {
            cloud::HttpResponse res;
            res.headers.emplace_back("Content-Type", "application/json");
            if (req.method == "POST") {
                res.status = 201;
                res.body = R"({"player":"0","token":")" + std::string(64, '0') + "\"}";
            } else {
                res.body = fmt::format(R"({{"version":{}}})", std::atoll(req.Header("If-Match").c_str()) + 1);
            }
            return res;
        };
        handlers.handle = [](const cloud::HttpRequest&) { return cloud::HttpResponse{500, {}, "{}", {}}; };
        handlers.refuse = [](int status, std::string_view) { return cloud::HttpResponse{status, {}, "{}", {}}; };
        handlers.done = [](const cloud::HttpRequest&, const cloud::HttpResponse&, double) {};
        server_ = std::make_unique<cloud::HttpServer>(options, handlers, metrics_);
        server_->Start();
    }
    int Port() const { return server_->Port(); }

private:
    cloud::Metrics metrics_;
    std::unique_ptr<cloud::HttpServer> server_;
};

struct Options {
    std::vector<int> players = {200, 1000};
    int saves = 50;
    std::string backend = "both";
    std::vector<long> accounts = {0};
    int killAfter = 0;
    std::string target;
    double seconds = 0;
    int burst = 0;
    std::string from = "127.0.99.1";
};

std::vector<int> ParseList(const std::string& text, int most) {
    std::vector<int> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) out.push_back(std::clamp(std::atoi(item.c_str()), 0, most));
    return out;
}

Target ParseTarget(const std::string& text) {
    Target t;
    auto colon = text.rfind(':');
    t.host = text.substr(0, colon);
    t.port = std::atoi(text.c_str() + colon + 1);
    return t;
}

// A fresh database of the back end and its address for --db.
std::string NewDatabase(const std::string& backend, cloud_test::PostgresCluster& cluster, bool& clusterUp,
                        const std::string& name) {
    if (backend == "sqlite") {
        auto dir = std::filesystem::temp_directory_path() / fmt::format("tiletrio-load-{}", ::getpid()) / name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        return "sqlite:" + (dir / "cloud.db").string();
    }
    if (!clusterUp) {
        std::string error;
        if (!cluster.Start(error)) throw std::runtime_error(error);
        clusterUp = true;
    }
    return cluster.NewDatabase(name);
}

void Fill(const std::string& url, long accounts) {
    if (accounts <= 0) return;
    const auto start = Clock::now();
    cloud::OpenStore(url);  // the schema, as the service makes it
    if (cloud_test::RunProgram({CLOUD_FILL_SCRIPT, url, std::to_string(accounts)}) != 0)
        throw std::runtime_error("the fill script failed");
    // The fill's pages go to the disk now, not under the measurement's own syncs.
    ::sync();
    fmt::print(stderr, "filled {} accounts in {:.0f} s\n", accounts,
               std::chrono::duration<double>(Clock::now() - start).count());
}

// Another build (--binary) is given only what every build takes.
std::vector<std::string> ServiceArgs(const std::string& url) {
    std::vector<std::string> args = {"--db", url, "--rate", "1000000", "--threads", std::to_string(gWorkers)};
    // All the players come from loopback addresses of one machine.
    if (gBinary == CLOUD_BINARY)
        args.insert(args.end(), {"--io-threads", std::to_string(kIoThreads), "--connections-per-address", "1000000"});
    return args;
}

void PrintHeader() {
    fmt::print("| run | players | saves | failures | listen overflows | seconds | saves/s | p50 ms | p99 ms | max ms "
               "| ÷ trivial server | ÷ disk syncs |\n");
    fmt::print("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
}

void PrintRow(const std::string& run, int players, const Figures& f, long overflows, double trivial, double syncs) {
    fmt::print("| {} | {} | {} | {} | {} | {:.2f} | {:.0f} | {:.2f} | {:.2f} | {:.2f} | {:.2f} | {:.2f} |\n", run, players,
               f.saves, f.failures, overflows, f.seconds, f.SavesPerSecond(), f.p50, f.p99, f.max,
               trivial > 0 ? f.SavesPerSecond() / trivial : 0, syncs > 0 ? f.SavesPerSecond() / syncs : 0);
    std::fflush(stdout);
}

Figures Measure(const Target& target, int players, int saves, long& overflows) {
    LoadPlan plan;
    plan.players = players;
    plan.saves = saves;
    std::vector<PlayerRecord> records;
    std::atomic<bool> stop{false};
    const long before = cloud_load::ListenOverflows();
    Figures f = cloud_load::RunPlayers(target, plan, records, stop);
    overflows = cloud_load::ListenOverflows() - before;
    return f;
}

// The anchors, then each back end at each number of players.
int Benchmark(const Options& o) {
    const auto scratch = std::filesystem::temp_directory_path() / fmt::format("tiletrio-load-{}", ::getpid());
    const double syncs = FsyncRate(scratch);
    fmt::print("disk: {:.0f} write+fdatasync a second (in {})\n", syncs, scratch.string());
    fmt::print("each player: 1 account + {} saves, one request after another on one keep-alive connection; "
               "service with {} IO threads and {} database workers, rate limit off\n\n",
               o.saves, kIoThreads, gWorkers);
    PrintHeader();
    std::vector<double> trivial;
    {
        TrivialServer server(kIoThreads);
        for (int players : o.players) {
            long overflows = 0;
            Figures f = Measure({"127.0.0.1", server.Port()}, players, o.saves, overflows);
            trivial.push_back(f.SavesPerSecond());
            PrintRow("trivial server", players, f, overflows, f.SavesPerSecond(), syncs);
        }
    }
    cloud_test::PostgresCluster cluster;
    bool clusterUp = false;
    for (std::string backend : {"sqlite", "postgresql"}) {
        if (o.backend != "both" && o.backend != backend) continue;
        for (long accounts : o.accounts)
            for (std::size_t i = 0; i < o.players.size(); ++i) {
                const std::string url =
                    NewDatabase(backend, cluster, clusterUp, fmt::format("load{}_{}", o.players[i], accounts));
                Fill(url, accounts);
                cloud_test::ServiceProcess service;
                std::string error;
                if (!service.Start(gBinary, ServiceArgs(url), error)) {
                    fmt::print(stderr, "cloud_load: {}\n", error);
                    return 1;
                }
                long overflows = 0;
                Figures f = Measure({"127.0.0.1", service.Port()}, o.players[i], o.saves, overflows);
                const std::string run = accounts ? fmt::format("{}, {} accounts before", backend, accounts) : backend;
                PrintRow(run, o.players[i], f, overflows, trivial[i], syncs);
            }
    }
    std::filesystem::remove_all(scratch);
    return 0;
}

// SIGKILL under load, a restart on the same database, and every answered save looked for.
int KillRun(const Options& o) {
    cloud_test::PostgresCluster cluster;
    bool clusterUp = false;
    fmt::print("| back end | players | saves answered before the kill | lost after the restart |\n|---|---|---|---|\n");
    int lostAll = 0;
    for (std::string backend : {"sqlite", "postgresql"}) {
        if (o.backend != "both" && o.backend != backend) continue;
        const std::string url = NewDatabase(backend, cluster, clusterUp, "kill");
        cloud_test::ServiceProcess service;
        std::string error;
        if (!service.Start(gBinary, ServiceArgs(url), error)) {
            fmt::print(stderr, "cloud_load: {}\n", error);
            return 1;
        }
        LoadPlan plan;
        plan.players = o.players.front();
        plan.saves = 1000000;
        plan.seconds = 120;
        std::vector<PlayerRecord> records;
        std::atomic<bool> stop{false};
        std::atomic<int> answered{0};
        std::thread load([&] { cloud_load::RunPlayers({"127.0.0.1", service.Port()}, plan, records, stop, [&] { ++answered; }); });
        const auto deadline = Clock::now() + std::chrono::seconds(100);
        while (answered < o.killAfter && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        service.Kill();
        const int before = answered;
        stop = true;
        load.join();
        cloud_test::ServiceProcess again;
        if (!again.Start(gBinary, ServiceArgs(url), error)) {
            fmt::print(stderr, "cloud_load: {}\n", error);
            return 1;
        }
        const int lost = cloud_load::CountLost({"127.0.0.1", again.Port()}, records);
        lostAll += lost;
        fmt::print("| {} | {} | {} | {} |\n", backend, plan.players, before, lost);
        std::fflush(stdout);
    }
    return lostAll == 0 ? 0 : 1;
}

// Players against a running service, retrying as the game does; then every answered save.
int TargetRun(const Options& o) {
    const Target target = ParseTarget(o.target);
    LoadPlan plan;
    plan.players = o.players.front();
    plan.saves = o.saves;
    plan.seconds = o.seconds > 0 ? o.seconds : 600;
    plan.retry = true;
    std::vector<PlayerRecord> records;
    std::atomic<bool> stop{false};
    Figures f = cloud_load::RunPlayers(target, plan, records, stop);
    const int lost = cloud_load::CountLost(target, records);
    fmt::print("| players | saves | retries | failures | lost | seconds | saves/s | p50 ms | p99 ms | max ms |\n"
               "|---|---|---|---|---|---|---|---|---|---|\n");
    fmt::print("| {} | {} | {} | {} | {} | {:.1f} | {:.0f} | {:.2f} | {:.2f} | {:.2f} |\n", plan.players, f.saves,
               f.retries, f.failures, lost, f.seconds, f.SavesPerSecond(), f.p50, f.p99, f.max);
    return lost == 0 && f.failures == 0 ? 0 : 1;
}

// N requests for an account at once from one address, each on a connection of its own.
int BurstRun(const Options& o) {
    const Target target = ParseTarget(o.target);
    std::atomic<int> made{0}, refused{0}, other{0};
    std::vector<std::thread> devices;
    for (int i = 0; i < o.burst; ++i)
        devices.emplace_back([&] {
            httplib::Client c(target.host, target.port);
            c.set_interface(o.from);
            auto res = c.Post("/v1/players", "", "application/json");
            if (res && res->status == 201) ++made;
            else if (res && res->status == 429) ++refused;
            else ++other;
        });
    for (auto& t : devices) t.join();
    fmt::print("burst of {} from one address: {} accounts made, {} refused with 429, {} other\n", o.burst, made.load(),
               refused.load(), other.load());
    return other == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i], value = argv[i + 1];
        if (arg == "--players") o.players = ParseList(value, 5000);
        else if (arg == "--saves") o.saves = std::clamp(std::atoi(value.c_str()), 1, 1000000);
        else if (arg == "--backend") o.backend = value;
        else if (arg == "--accounts") {
            o.accounts.clear();
            for (int n : ParseList(value, 100000000)) o.accounts.push_back(n);
        }
        else if (arg == "--kill-after") o.killAfter = std::max(1, std::atoi(value.c_str()));
        else if (arg == "--target") o.target = value;
        else if (arg == "--seconds") o.seconds = std::clamp(std::atof(value.c_str()), 1.0, 3600.0);
        else if (arg == "--burst") o.burst = std::clamp(std::atoi(value.c_str()), 1, 1000);
        else if (arg == "--from") o.from = value;
        else if (arg == "--workers") gWorkers = std::clamp(std::atoi(value.c_str()), 1, 1024);
        else if (arg == "--binary") gBinary = value;
        else {
            fmt::print(stderr, "cloud_load: unknown option {}\n", arg);
            return 2;
        }
    }
    if (o.players.empty()) o.players = {200};
    try {
        if (!o.target.empty()) return o.burst ? BurstRun(o) : TargetRun(o);
        if (o.killAfter) return KillRun(o);
        return Benchmark(o);
    } catch (const std::exception& e) {
        fmt::print(stderr, "cloud_load: {}\n", e.what());
        return 1;
    }
}

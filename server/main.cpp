// tiletrio-cloud: keeps players' saves so that progress survives a lost phone.
//   tiletrio-cloud --listen 127.0.0.1:8787 --db sqlite:PATH | --db postgresql://…
//                  [--rate N] [--trusted-proxy ADDR]... [--threads N] [--io-threads N]
//                  [--connections-per-address N] [--claim-failures-per-hour N] [--pool-wait-ms N]
// Plain HTTP: put TLS in front of it with a reverse proxy (docs/cloud.md).
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "client_address.h"
#include "cloud_service.h"
#include "cloud_store.h"
#include "http_server.h"
#include "metrics.h"

namespace {

// Returns the exit status for a wrong command line, 2, so that main can return the call itself;
// failures to open the store or to listen give 1.
int Usage(std::string_view problem) {
    fmt::print(stderr,
               "tiletrio-cloud: {}\nusage: tiletrio-cloud --listen HOST:PORT --db sqlite:PATH|postgresql://... "
               "[--rate N] [--trusted-proxy ADDR]... [--threads N] [--io-threads N] [--connections-per-address N] "
               "[--claim-failures-per-hour N] [--pool-wait-ms N]\n",
               problem);
    return 2;
}

// Takes decimal digits only, with no sign or space, and leaves out untouched on failure. At most
// nine digits means at most 999999999, which fits a 32-bit int, so the sum cannot overflow before
// the range check.
bool ParseCount(std::string_view text, int low, int high, int& out) {
    if (text.empty() || text.size() > 9) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) return false;
    out = value;
    return true;
}

// Every connection is a file: take all the files the system lets this process have.
void RaiseFileLimit() {
    // Raises the soft limit to the hard one, which needs no privilege; if that fails the old limit
    // stays and the service runs with fewer connections. It has to run before the server is built,
    // which sizes its connection ceiling from this limit: raised from 1024 to 4096, that ceiling
    // goes from 896 to 3968.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string listen = "127.0.0.1:8787", db;
    cloud::ServiceOptions options;
    cloud::HttpServerOptions http;
    cloud::StoreOptions storeOptions;
    // ParseCount writes an int, while these two settings are a double and a duration. They start
    // from the defaults and are written back after the loop.
    int claimsPerHour = static_cast<int>(options.guesses.failuresPerHour);
    int poolWaitMs = static_cast<int>(storeOptions.poolWait.count());
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Every option takes a value, so this is checked before the name; an unknown option in
        // last place is reported as lacking one.
        if (i + 1 >= argc) return Usage(fmt::format("{} needs a value", arg));
        std::string_view value = argv[++i];
        // A repeated option replaces the earlier value, except --trusted-proxy, which adds to its
        // list.
        if (arg == "--listen") listen = value;
        else if (arg == "--db") db = value;
        else if (arg == "--rate") {
            if (!ParseCount(value, 1, 1000000, options.requestsPerSecond)) return Usage("--rate takes 1 to 1000000");
        } else if (arg == "--threads") {
            if (!ParseCount(value, 1, 1024, http.workerThreads)) return Usage("--threads takes 1 to 1024");
        } else if (arg == "--io-threads") {
            if (!ParseCount(value, 1, 256, http.ioThreads)) return Usage("--io-threads takes 1 to 256");
        } else if (arg == "--connections-per-address") {
            if (!ParseCount(value, 1, 1000000, http.connectionsPerAddress))
                return Usage("--connections-per-address takes 1 to 1000000");
        } else if (arg == "--claim-failures-per-hour") {
            if (!ParseCount(value, 1, 100000000, claimsPerHour)) return Usage("--claim-failures-per-hour takes 1 to 100000000");
        } else if (arg == "--pool-wait-ms") {
            if (!ParseCount(value, 1, 600000, poolWaitMs)) return Usage("--pool-wait-ms takes 1 to 600000");
        } else if (arg == "--trusted-proxy") {
            // Kept in canonical form, the form in which the server compares a connection's address
            // with the list.
            auto address = cloud::CanonicalAddress(value);
            if (!address) return Usage("--trusted-proxy takes an IPv4 or IPv6 address");
            options.trustedProxies.push_back(*address);
        } else return Usage(fmt::format("unknown option {}", arg));
    }
    if (db.empty()) return Usage("--db is required");
    // The last colon, since an IPv6 host has colons of its own: "[::1]:8787" splits into "[::1]"
    // and 8787, and the brackets come off below, as the resolver wants the bare address.
    auto colon = listen.rfind(':');
    if (colon == std::string::npos || !ParseCount(std::string_view(listen).substr(colon + 1), 0, 65535, http.port))
        return Usage("--listen takes HOST:PORT");
    http.host = listen.substr(0, colon);
    if (http.host.size() > 2 && http.host.front() == '[' && http.host.back() == ']')
        http.host = http.host.substr(1, http.host.size() - 2);
    options.guesses.failuresPerHour = claimsPerHour;
    storeOptions.poolWait = std::chrono::milliseconds(poolWaitMs);
    http.maxBodyBytes = cloud::kMaxBodyBytes;
    // A proxy brings many clients over one address, so the cap per address must not apply to it.
    http.uncappedPeers = options.trustedProxies;

    // SIGINT and SIGTERM are taken by this thread alone, below; the server's threads inherit
    // the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before the store and the server are created, as a thread inherits the mask in
    // force when it starts.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed would otherwise end the process; now the write
    // returns an error.
    std::signal(SIGPIPE, SIG_IGN);
    RaiseFileLimit();

    // Declared before the service and the server that depend on it, so it is destroyed after them.
    std::unique_ptr<cloud::CloudStore> store;
    try {
        store = cloud::OpenStore(db, storeOptions);
    } catch (const std::exception& e) {
        fmt::print(stderr, "tiletrio-cloud: {}\n", e.what());
        return 1;
    }
    std::mutex logMutex;
    // May be called from several threads at once; the mutex keeps a line and its newline together,
    // and the flush puts each line out without waiting for a full buffer.
    options.accessLog = [&logMutex](const std::string& line) {
        std::lock_guard lock(logMutex);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    cloud::Metrics metrics;
    cloud::CloudService service(*store, options, metrics);
    std::unique_ptr<cloud::HttpServer> server;
    try {
        // The constructor already binds, so an address in use ends the program here, before
        // anything is served.
        server = std::make_unique<cloud::HttpServer>(http, service.Handlers(), metrics);
    } catch (const std::exception& e) {
        fmt::print(stderr, "tiletrio-cloud: {}\n", e.what());
        return 1;
    }
    server->Start();
    // Port() rather than http.port, which is 0 when the system was asked to choose.
    fmt::print(stderr, "tiletrio-cloud: listening on {}:{} (schema {})\n", http.host, server->Port(),
               store->SchemaVersion());
    std::fflush(stderr);
    int signal = 0;
    // Sleeps until one of the blocked signals arrives; this is an ordinary return, not a signal
    // handler, so the shutdown below may lock and join.
    sigwait(&stopSignals, &signal);
    server->Stop();
    // Joins the server's threads while the service, the metrics and the store they use still
    // exist.
    server.reset();
    return 0;
}

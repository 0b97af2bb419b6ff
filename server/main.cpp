// tiletrio-cloud: keeps players' saves so that progress survives a lost phone.
//   tiletrio-cloud --listen 127.0.0.1:8787 --db sqlite:PATH | --db postgresql://…
//                  [--rate N] [--trusted-proxy ADDR] [--threads N]
// Plain HTTP: put TLS in front of it with a reverse proxy (docs/cloud.md).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <httplib.h>

#include "cloud_service.h"
#include "cloud_store.h"

namespace {

// The signal handler takes no context of its own, so the running server is reached through this
// pointer; it stays null until the port is bound.
httplib::Server* gServer = nullptr;

// Stopping the server makes listen_after_bind return, so main ends normally with 0 and its locals
// are destroyed.
void Stop(int) {
    if (gServer) gServer->stop();
}

// Returns the exit status for a bad command line, 2, which sets it apart from the 1 given when the
// database or the port cannot be opened.
int Usage(std::string_view problem) {
    fmt::print(stderr,
               "tiletrio-cloud: {}\nusage: tiletrio-cloud --listen HOST:PORT --db sqlite:PATH|postgresql://... "
               "[--rate N] [--trusted-proxy ADDR] [--threads N]\n",
               problem);
    return 2;
}

bool ParseCount(std::string_view text, int low, int high, int& out) {
    // Nine digits at most keep value within an int (999999999 is below 2147483647), so the loop
    // needs no overflow check. Signs and spaces are refused, and out stays untouched on failure.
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

}  // namespace

int main(int argc, char** argv) {
    std::string listen = "127.0.0.1:8787", db;
    cloud::ServiceOptions options;
    int threads = 16;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Options come in pairs, so the value is looked for before the name is checked: a last
        // argument standing alone is answered with "needs a value" whatever it is.
        if (i + 1 >= argc) return Usage(fmt::format("{} needs a value", arg));
        std::string_view value = argv[++i];
        if (arg == "--listen") listen = value;
        else if (arg == "--db") db = value;
        else if (arg == "--rate") {
            if (!ParseCount(value, 1, 1000000, options.requestsPerSecond)) return Usage("--rate takes 1 to 1000000");
        } else if (arg == "--threads") {
            if (!ParseCount(value, 1, 1024, threads)) return Usage("--threads takes 1 to 1024");
        } else if (arg == "--trusted-proxy") options.trustedProxy = value;
        else return Usage(fmt::format("unknown option {}", arg));
    }
    if (db.empty()) return Usage("--db is required");
    // The last colon splits host from port, so an IPv6 host keeps its own: "[::1]:8787" gives
    // "[::1]" and 8787, and the brackets come off below.
    auto colon = listen.rfind(':');
    int port = 0;
    if (colon == std::string::npos || !ParseCount(std::string_view(listen).substr(colon + 1), 0, 65535, port))
        return Usage("--listen takes HOST:PORT");
    std::string host = listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);

    std::unique_ptr<cloud::CloudStore> store;
    try {
        store = cloud::OpenStore(db);
    } catch (const std::exception& e) {
        fmt::print(stderr, "tiletrio-cloud: {}\n", e.what());
        return 1;
    }
    std::mutex logMutex;
    options.accessLog = [&logMutex](const std::string& line) {
        // Lines may come from several worker threads; the lock keeps text, newline and flush
        // together so that they cannot mix.
        std::lock_guard lock(logMutex);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    cloud::CloudService service(*store, options);
    httplib::Server server;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    service.Mount(server);
    // Port 0 lets the system choose, and port then holds the real number for the message below.
    // Either way of binding leaves -1 on failure.
    if (port == 0) port = server.bind_to_any_port(host);
    else if (!server.bind_to_port(host, port)) port = -1;
    if (port < 0) {
        fmt::print(stderr, "tiletrio-cloud: cannot listen on {}\n", listen);
        return 1;
    }
    gServer = &server;
    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);
    fmt::print(stderr, "tiletrio-cloud: listening on {}:{} (schema {})\n", host, port, store->SchemaVersion());
    std::fflush(stderr);
    server.listen_after_bind();
    return 0;
}

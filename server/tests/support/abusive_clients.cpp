#include "support/abusive_clients.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace cloud_test {
namespace {

using Clock = std::chrono::steady_clock;

enum class Kind { kSlow, kChunked, kFlood };

struct Conn {
    Kind kind;
    in_addr_t source;
    int fd = -1;
    bool connected = false;
    std::string pending;  // bytes to send as soon as the socket takes them
    Clock::time_point nextByte{};
};

const std::string kSlowRequest =
    "GET /v1/save HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer 0000000000000000000000000000000000000000"
    "000000000000000000000000\r\nX-Slow: ";
const std::string kChunkedHead =
    "PUT /v1/save HTTP/1.1\r\nHost: 127.0.0.1\r\nIf-Match: 0\r\nContent-Type: application/json\r\n"
    "Transfer-Encoding: chunked\r\n\r\n";
const std::string kFloodLine = "X-Flood: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n";

void Disconnect(Conn& c, std::atomic<int>& open) {
    if (c.fd < 0) return;
    close(c.fd);
    c.fd = -1;
    if (c.connected) --open;
    c.connected = false;
    c.pending.clear();
}

void Connect(Conn& c, int port, std::atomic<long>& connects) {
    c.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (c.fd < 0) return;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = c.source;
    bind(c.fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(c.fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ++connects;
    switch (c.kind) {
    case Kind::kSlow: c.pending = kSlowRequest.substr(0, 1); break;
    case Kind::kChunked: c.pending = kChunkedHead + "1\r\n{\r\n"; break;
    case Kind::kFlood: c.pending = "GET /v1/save HTTP/1.1\r\nHost: 127.0.0.1\r\n"; break;
    }
    c.nextByte = Clock::now() + (c.kind == Kind::kFlood ? std::chrono::milliseconds(0) : std::chrono::seconds(2));
}

}  // namespace

AbusiveClients::AbusiveClients(int port, Abuse abuse) {
    thread_ = std::thread([this, port, abuse] { Run(port, abuse); });
}

AbusiveClients::~AbusiveClients() {
    stop_ = true;
    thread_.join();
}

void AbusiveClients::Run(int port, Abuse abuse) {
    std::vector<Conn> conns;
    auto source = [](int net, int i) { return htonl((127u << 24) | (static_cast<unsigned>(net) << 16) | (static_cast<unsigned>(i / 250) << 8) | static_cast<unsigned>(i % 250 + 1)); };
    for (int i = 0; i < abuse.slow; ++i) conns.push_back({Kind::kSlow, source(77, i % abuse.addresses)});
    for (int i = 0; i < abuse.chunked; ++i) conns.push_back({Kind::kChunked, source(78, i)});
    for (int i = 0; i < abuse.floods; ++i) conns.push_back({Kind::kFlood, source(79, i)});
    std::vector<std::size_t> sent(conns.size(), 0);  // bytes of the slow request sent so far
    for (Conn& c : conns) Connect(c, port, connects_);

    std::vector<pollfd> fds;
    char scratch[4096];
    while (!stop_) {
        const auto now = Clock::now();
        fds.clear();
        for (std::size_t i = 0; i < conns.size(); ++i) {
            Conn& c = conns[i];
            if (c.fd < 0) {
                Connect(c, port, connects_);
                sent[i] = 0;
                if (c.fd < 0) continue;
            }
            if (c.kind != Kind::kFlood && c.connected && c.pending.empty() && now >= c.nextByte) {
                c.nextByte = now + std::chrono::seconds(2);
                if (c.kind == Kind::kSlow) c.pending = kSlowRequest.substr(++sent[i] % kSlowRequest.size(), 1);
                if (c.kind == Kind::kChunked) c.pending = "1\r\nx\r\n";
            }
            // A flood sends 8 KiB of header lines every 20 ms: its headers pass the service's
            // limit within a few ticks, without this thread spinning on always-writable sockets.
            if (c.kind == Kind::kFlood && c.connected && c.pending.empty() && now >= c.nextByte) {
                c.nextByte = now + std::chrono::milliseconds(20);
                while (c.pending.size() < 8192) c.pending += kFloodLine;
            }
            short events = POLLIN;
            if (!c.connected || !c.pending.empty()) events |= POLLOUT;
            fds.push_back({c.fd, events, 0});
        }
        if (poll(fds.data(), fds.size(), 20) < 0) continue;
        std::size_t f = 0;
        for (Conn& c : conns) {
            if (c.fd < 0 || f >= fds.size() || fds[f].fd != c.fd) continue;
            const short got = fds[f++].revents;
            if (got & (POLLERR | POLLHUP)) {
                Disconnect(c, open_);
                continue;
            }
            if (got & POLLIN) {
                // The service answered (a refusal) or closed: either way this one starts over.
                ssize_t n = recv(c.fd, scratch, sizeof scratch, 0);
                if (n <= 0 || c.kind != Kind::kFlood) {
                    Disconnect(c, open_);
                    continue;
                }
            }
            if (got & POLLOUT) {
                if (!c.connected) {
                    c.connected = true;
                    ++open_;
                }
                ssize_t n = send(c.fd, c.pending.data(), c.pending.size(), MSG_NOSIGNAL);
                if (n < 0) {
                    if (errno != EAGAIN) Disconnect(c, open_);
                    continue;
                }
                if (c.kind == Kind::kFlood) floodBytes_ += n;
                c.pending.erase(0, static_cast<std::size_t>(n));
            }
        }
    }
    for (Conn& c : conns) Disconnect(c, open_);
}

NormalPlay PlayNormally(int port, int requests, std::chrono::milliseconds spacing) {
    NormalPlay play;
    httplib::Client c("127.0.0.1", port);
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    c.set_connection_timeout(5, 0);
    c.set_read_timeout(5, 0);
    c.set_write_timeout(5, 0);
    std::string token;
    std::int64_t version = 0;
    auto next = Clock::now();
    for (int i = 0; i < requests; ++i) {
        std::this_thread::sleep_until(next);
        next += spacing;
        const auto start = Clock::now();
        bool ok = false;
        if (token.empty()) {
            auto res = c.Post("/v1/players", "", "application/json");
            if (res && res->status == 201) {
                token = nlohmann::json::parse(res->body)["token"];
                ok = true;
            }
        } else if (i % 2 == 1) {
            httplib::Headers h = {{"Authorization", "Bearer " + token}, {"If-Match", std::to_string(version)}};
            auto res = c.Put("/v1/save", h, nlohmann::json{{"save", {{"coin", i}}}}.dump(), "application/json");
            if (res && res->status == 200) {
                version = nlohmann::json::parse(res->body)["version"];
                ok = true;
            }
        } else {
            auto res = c.Get("/v1/save", {{"Authorization", "Bearer " + token}});
            ok = res && res->status == 200;
        }
        ++play.requests;
        if (ok) ++play.answered;
        play.seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    return play;
}

long RaiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    return static_cast<long>(limit.rlim_cur);
}

long PeakMemoryKiB(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word)
        if (word == "VmHWM:") {
            long kib = -1;
            status >> kib;
            return kib;
        }
    return -1;
}

}  // namespace cloud_test

#pragma once
// The service's HTTP/1.1 transport, built for the open internet: one event loop (Boost.Beast on
// Asio) holds every connection, so a slow or idle client costs a little memory, never a thread.
// Each request must arrive whole within a deadline (headers, then body), its headers within
// 16 KiB, with at most a few connections per client address; an idle keep-alive connection is
// closed after a few seconds. Requests that need the database run on a pool of worker threads
// and their answers are posted back to the connection, so no connection's IO waits for a query.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cloud {

class Metrics;

inline constexpr std::size_t kMaxHeaderBytes = 16 * 1024;

/// One request as the service sees it.
struct HttpRequest {
    std::string method;  ///< as sent, e.g. "PUT"
    std::string path;    ///< the target without its query
    std::string body;
    std::string peer;    ///< the connection's address (IPv4 as a.b.c.d, IPv6 without brackets)
    std::vector<std::pair<std::string, std::string>> headers;

    /// Every field called name (any case), joined with ", "; empty when there is none.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

/// One answer. player is for the access log only and never sent.
struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string player;
};

/// What the transport asks of the service above it.
struct HttpHandlers {
    /// Answers on the connection's IO thread when it can do so without the database (unknown
    /// addresses, wrong methods, preflights, figures); nothing sends the request to the pool.
    std::function<std::optional<HttpResponse>(const HttpRequest&)> quick;
    /// Answers on a worker thread; may block on the database. Must not throw.
    std::function<HttpResponse(const HttpRequest&)> handle;
    /// The answer to a request refused by the transport itself (431, 413, 408, 400, 501, 503).
    std::function<HttpResponse(int status, std::string_view reason)> refuse;
    /// After an answer went out: request is what was read of it (method and path may be empty).
    std::function<void(const HttpRequest& request, const HttpResponse& response, double seconds)> done;
};

struct HttpServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;                  ///< 0: any free port (Port() tells which)
    int ioThreads = 2;             ///< threads running the event loop
    int workerThreads = 64;        ///< threads doing the database work (each waits for its save's group commit)
    int connectionsPerAddress = 64;  ///< per client address (IPv6: per /64); trusted peers are exempt
    std::vector<std::string> uncappedPeers;  ///< peers without a cap (reverse proxies)
    /// For a request's headers: from the connection's opening, or for a later request on it
    /// from its first byte.
    std::chrono::milliseconds headerDeadline{10'000};
    std::chrono::milliseconds bodyDeadline{30'000};    ///< for the whole body after the headers
    std::chrono::milliseconds idleTimeout{5'000};      ///< a keep-alive connection waiting
    std::size_t maxBodyBytes = 64 * 1024;
    std::size_t maxQueuedRequests = 10'000;  ///< waiting for a worker; beyond, 503 at once
};

class HttpServer {
public:
    /// Binds and listens at once (exclusively: a second server on the same address fails here),
    /// throwing std::runtime_error with a readable reason; serving starts with Start().
    HttpServer(HttpServerOptions options, HttpHandlers handlers, Metrics& metrics);
    /// Stops serving and joins every thread.
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    int Port() const;
    /// Starts the IO and worker threads; returns at once.
    void Start();
    /// Stops accepting and serving (from any thread); the destructor then joins.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cloud

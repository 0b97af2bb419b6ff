#pragma once
// The cloud save API over HTTP, JSON in and out, on top of a CloudStore:
//   POST /v1/players            -> 201 {"player", "token"}    an anonymous account
//   GET  /v1/save               -> 200 {"version", "save", "updated"} | 404
//   PUT  /v1/save  If-Match: N  -> 200 {"version"} | 409 {"version", "save"}
//   POST /v1/transfer           -> 201 {"code", "expires"}    a one-time code, 24 hours
//   POST /v1/transfer/claim     -> 200 {"player", "token"}    a token for the new device
//   GET  /healthz               -> 200 {"status": "ok"} | 503 {"status": "unavailable", "error"}
//   GET  /metrics               -> 200 the figures in Prometheus' text format
// Failures: 400 malformed or wrong shape, 401 token or code not accepted, 404 unknown route,
// 405 wrong method, 413 body over 64 KiB, 429 too many requests (Retry-After), 503 database
// unavailable (with Retry-After when its connections stayed busy for the pool's wait); each with {"error": "..."} and the stored data left as it was. One access-log
// line a request, without tokens or save contents.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cloud_store.h"
#include "data/cloud_save_limits.h"
#include "guess_limiter.h"
#include "http_server.h"

namespace cloud {

class Metrics;

inline constexpr std::size_t kMaxBodyBytes = cloud_save_limits::kMaxBodyBytes;
inline constexpr std::int64_t kTransferSeconds = 24 * 60 * 60;

struct ServiceOptions {
    int requestsPerSecond = 10;  ///< per token, or per address for calls without a valid token
    /// Peers whose X-Forwarded-For is believed (reverse proxies in front): their requests are
    /// counted by the right-most address of it that is not one of them. Nobody else's is read.
    std::vector<std::string> trustedProxies;
    GuessLimits guesses;  ///< failed transfer claims: per client with lockouts, and in total
    std::function<std::int64_t()> nowSeconds;  ///< unix seconds; the system clock when empty
    std::function<std::int64_t()> nowMillis;   ///< for rate counting; a steady clock when empty
    std::function<void(const std::string&)> accessLog;  ///< one JSON line a request
};

class CloudService {
public:
    /// metrics must outlive the service; the service counts into it and serves it.
    CloudService(CloudStore& store, ServiceOptions options, Metrics& metrics);
    ~CloudService();

    /// The routes, error answers and access log, for an HttpServer. The service must outlive it.
    HttpHandlers Handlers();
    /// The trusted proxies as HttpServerOptions::uncappedPeers wants them.
    const std::vector<std::string>& TrustedProxies() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Unix seconds as "2026-12-25T20:00:00Z".
std::string IsoTime(std::int64_t unixSeconds);
/// Unix seconds as an HTTP date, "Wed, 23 Dec 2026 04:26:40 GMT".
std::string HttpDate(std::int64_t unixSeconds);

}  // namespace cloud

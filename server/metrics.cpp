/*
 * Gathers counts of requests, latencies and pool waits and writes them out as Prometheus text. The
 * counting calls and Metrics::Render take the same mutex, which guards the request map, the
 * histograms and the pool wait count; Histogram has no lock of its own and relies on that one. The
 * remaining figures are atomics loaded one after another while rendering, so they need not belong
 * to the same instant. Rendering resets nothing: counts carry on from one call to the next.
 */
#include "metrics.h"

#include <fmt/format.h>

namespace cloud {

void Histogram::Observe(double seconds) {
    // Finds the first bound not below the value, so a value equal to a bound belongs to that
    // bound's bucket, as le (less or equal) demands: 0.005 stops at i = 3 (bound 0.005), 0.006
    // goes on to i = 4 (bound 0.01). Anything over 10 runs past the last bound to i = 14, the
    // extra slot of counts_.
    std::size_t i = 0;
    while (i < kBounds.size() && seconds > kBounds[i]) ++i;
    ++counts_[i];
    sum_ += seconds;
    ++count_;
}

// labels goes into the lines as it stands, so the caller must have escaped the values already.
std::string Histogram::Render(const std::string& name, const std::string& labels) const {
    std::string out;
    const std::string sep = labels.empty() ? "" : ",";
    // Slots hold separate counts, but the format wants running totals: slots 2, 0, 5 print as 2,
    // 2, 7. The loop goes one past the bounds for +Inf, whose total equals count_ because Observe
    // raises one slot and count_ together.
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i <= kBounds.size(); ++i) {
        cumulative += counts_[i];
        std::string le = i < kBounds.size() ? fmt::format("{}", kBounds[i]) : "+Inf";
        out += fmt::format("{}_bucket{{{}{}le=\"{}\"}} {}\n", name, labels, sep, le, cumulative);
    }
    // Bucket lines need braces in any case because of le; the sum and count lines drop them when
    // there are no labels.
    const std::string braces = labels.empty() ? "" : "{" + labels + "}";
    out += fmt::format("{}_sum{} {}\n{}_count{} {}\n", name, braces, sum_, name, braces, count_);
    return out;
}

void Metrics::CountRequest(const std::string& route, const std::string& method, int status, double seconds) {
    std::lock_guard lock(mutex_);
    // A key seen for the first time starts from zero in both maps. Latency is kept by route alone,
    // so the methods and statuses of a route share one histogram.
    ++requests_[{route, method, status}];
    latency_[route].Observe(seconds);
}

void Metrics::CountPoolWait(double seconds) {
    std::lock_guard lock(mutex_);
    poolWait_.Observe(seconds);
    // Strictly more than a millisecond: a wait of exactly 0.001 enters the histogram but not this
    // count.
    if (seconds > 0.001) ++poolWaits_;
}

namespace {

// Starts a metric family. The format allows one HELP and one TYPE line per name, so a family with
// several samples calls this once and adds its lines after it.
void Family(std::string& out, const char* name, const char* type, const char* help) {
    out += fmt::format("# HELP {} {}\n# TYPE {} {}\n", name, help, name, type);
}

template <typename T>
void One(std::string& out, const char* name, const char* type, const char* help, const T& value) {
    Family(out, name, type, help);
    out += fmt::format("{} {}\n", name, value);
}

// Label values are our own route and method names, but a method is what the client sent.
std::string Escape(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '\\' || c == '"') out += '\\';
        // A raw line break would end the sample in the middle of its label, so it becomes a
        // backslash and an n; continue keeps the break itself out.
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace

std::string Metrics::Render() const {
    std::string out;
    // Held until the text is complete, so the maps cannot change under the loops; CountRequest and
    // CountPoolWait wait meanwhile.
    std::lock_guard lock(mutex_);
    Family(out, "tiletrio_http_requests_total", "counter", "Requests answered, by route, method and status.");
    for (const auto& [key, count] : requests_) {
        const auto& [route, method, status] = key;
        out += fmt::format("tiletrio_http_requests_total{{route=\"{}\",method=\"{}\",status=\"{}\"}} {}\n",
                           Escape(route), Escape(method), status, count);
    }
    Family(out, "tiletrio_http_request_duration_seconds", "histogram",
           "Seconds from a request read whole to its answer written, by route.");
    for (const auto& [route, histogram] : latency_)
        out += histogram.Render("tiletrio_http_request_duration_seconds", fmt::format("route=\"{}\"", Escape(route)));
    One(out, "tiletrio_db_pool_threads", "gauge", "Threads doing the database work.", poolThreads.load());
    One(out, "tiletrio_db_pool_busy", "gauge", "Database threads at work now.", poolBusy.load());
    One(out, "tiletrio_db_pool_queued", "gauge", "Requests waiting for a database thread now.", poolQueued.load());
    One(out, "tiletrio_db_pool_waits_total", "counter",
        "Requests that waited more than a millisecond for a database thread.", poolWaits_);
    Family(out, "tiletrio_db_pool_wait_seconds", "histogram", "Seconds a request waited for a database thread.");
    out += poolWait_.Render("tiletrio_db_pool_wait_seconds", "");
    One(out, "tiletrio_db_pool_refused_total", "counter", "Requests answered 503 because the queue was full.",
        poolRefused.load());
    One(out, "tiletrio_db_connection_waits_timed_out_total", "counter",
        "Requests answered 503 because no database connection came free within the pool's wait.",
        connectionWaitsTimedOut.load());
    One(out, "tiletrio_open_connections", "gauge", "Client connections open now.", openConnections.load());
    // Two labelled samples share this name, so the header is written once by hand; One would
    // repeat it.
    Family(out, "tiletrio_connections_refused_total", "counter", "Connections closed at once, by reason.");
    out += fmt::format("tiletrio_connections_refused_total{{reason=\"per_address\"}} {}\n",
                       connectionsRefusedPerAddress.load());
    out += fmt::format("tiletrio_connections_refused_total{{reason=\"total\"}} {}\n", connectionsRefusedTotal.load());
    One(out, "tiletrio_requests_timed_out_total", "counter",
        "Connections closed because a request was not whole by its deadline.", timedOut.load());
    Family(out, "tiletrio_rate_limited_total", "counter", "Requests answered 429, by the limit they met.");
    out += fmt::format("tiletrio_rate_limited_total{{limit=\"address\"}} {}\n", rateLimitedAddress.load());
    out += fmt::format("tiletrio_rate_limited_total{{limit=\"token\"}} {}\n", rateLimitedToken.load());
    out += fmt::format("tiletrio_rate_limited_total{{limit=\"claim_budget\"}} {}\n", rateLimitedClaimBudget.load());
    out += fmt::format("tiletrio_rate_limited_total{{limit=\"locked_out\"}} {}\n", lockedOutRefused.load());
    One(out, "tiletrio_lockouts_total", "counter", "Times a client was locked out for failed claims.",
        lockouts.load());
    One(out, "tiletrio_failed_claims_total", "counter", "Transfer claims with a wrong, spent or expired code.",
        failedClaims.load());
    return out;
}

}  // namespace cloud

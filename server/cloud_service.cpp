#include "cloud_service.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "client_address.h"
#include "engine/civil_date.h"
#include "engine/json_limits.h"
#include "metrics.h"
#include "rate_limiter.h"
#include "save_shape.h"
#include "secrets.h"

namespace cloud {
namespace {

using nlohmann::json;

HttpResponse Reply(int status, const json& body) {
    HttpResponse res;
    res.status = status;
    res.headers = {{"Content-Type", "application/json"}};
    res.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    return res;
}

HttpResponse Fail(int status, std::string_view message) { return Reply(status, json{{"error", message}}); }

// Lower case only: an upper-case digit is refused, not folded. Tokens made by NewDeviceToken must
// have this form, or Authorize would turn them away.
bool IsHex64(std::string_view s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// "N" or "\"N\"" with N a whole number of at most 18 digits.
std::optional<std::int64_t> ParseIfMatch(std::string text) {
    // The size check keeps a lone quote from counting as both ends; it then fails the digit test
    // below.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    // Eighteen digits stay below the 64-bit maximum of about 9.2e18, so the sum below cannot
    // overflow. A missing header arrives as an empty text and is refused here too.
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// One request on its way through the service.
struct Call {
    const HttpRequest& req;
    std::string address;  // the client's, behind any trusted proxies
    std::string key;      // what its limits count: "addr:" and the address or its /64
    std::int64_t nowMs = 0;
    // Stays empty until a handler has tied the request to a player; the log line then leaves the
    // field out.
    std::string player;
};

// Addresses with a part of their own ("/v1/daily/2026-03-10") by the route that takes them.
constexpr std::string_view kDailyPrefix = "/v1/daily/";
constexpr const char* kDailyRoute = "/v1/daily/{day}";

std::string_view RouteOf(std::string_view path) {
    if (path.size() > kDailyPrefix.size() && path.size() <= kDailyPrefix.size() + 32 && path.rfind(kDailyPrefix, 0) == 0 &&
        path.find('/', kDailyPrefix.size()) == std::string_view::npos)
        return kDailyRoute;
    return path;
}

// A whole number of a body's key within [lo, hi], else nothing.
std::optional<std::int64_t> WholeIn(const json& body, const char* key, std::int64_t lo, std::int64_t hi) {
    auto it = body.find(key);
    if (it == body.end() || !it->is_number_integer()) return std::nullopt;
    const std::int64_t v = it->get<std::int64_t>();
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

}  // namespace

std::string IsoTime(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    // gmtime_r fills the caller's own tm, where gmtime would share one buffer between the server's
    // threads.
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// "Sun, 06 Nov 1994 08:49:37 GMT", the form of HTTP's Date header.
std::string HttpDate(std::int64_t unixSeconds) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return fmt::format("{}, {:02} {} {:04} {:02}:{:02}:{:02} GMT", kDays[tm.tm_wday], tm.tm_mday, kMonths[tm.tm_mon],
                       tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

struct CloudService::Impl {
    using Handler = HttpResponse (Impl::*)(Call&);
    struct Route {
        const char* path;
        const char* method;
        Handler handler;
    };
    static constexpr const char* kPaths[] = {"/v1/players", "/v1/save", "/v1/transfer", "/v1/transfer/claim",
                                             kDailyRoute, "/healthz", "/metrics"};
    // A daily result: at least this many seconds of play, at most a day of them.
    static constexpr std::int64_t kDailyMinSeconds = 5;
    static constexpr std::int64_t kDailyMaxSeconds = 24 * 60 * 60;
    // Codes drawn for one request before the service gives up on finding a free one.
    static constexpr int kTransferDraws = 3;

    CloudStore& store;
    ServiceOptions options;
    Metrics& metrics;
    RateLimiter limiter;
    GuessLimiter guesses;
    std::vector<Route> routes;

    Impl(CloudStore& s, ServiceOptions o, Metrics& m)
        : store(s), options(std::move(o)), metrics(m), limiter(options.requestsPerSecond), guesses(options.guesses) {
        if (!options.nowSeconds)
            options.nowSeconds = [] {
                return std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                    .count();
            };
        if (!options.nowMillis)
            options.nowMillis = [] {
                return std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                    .count();
            };
        for (std::string& proxy : options.trustedProxies) proxy = CanonicalAddress(proxy).value_or(proxy);
        routes = {
            {"/v1/players", "POST", &Impl::CreatePlayer},
            {"/v1/save", "GET", &Impl::GetSave},
            {"/v1/save", "PUT", &Impl::PutSave},
            {"/v1/transfer", "POST", &Impl::CreateTransfer},
            {"/v1/transfer/claim", "POST", &Impl::ClaimTransfer},
            {kDailyRoute, "POST", &Impl::PostDaily},
            {kDailyRoute, "GET", &Impl::GetDaily},
            {"/healthz", "GET", &Impl::Health},
            {"/metrics", "GET", nullptr},  // answered at once, without the pool
        };
    }

    std::string ClientAddress(const HttpRequest& req) const {
        return ClientBehindProxies(req.peer, req.Header("X-Forwarded-For"), options.trustedProxies);
    }

    Call NewCall(const HttpRequest& req) {
        Call call{req, ClientAddress(req), {}, options.nowMillis(), {}};
        call.key = "addr:" + ClientKey(call.address);
        return call;
    }

    // Counts the request against key; nothing when it may go on, else the 429 to answer.
    std::optional<HttpResponse> Admit(const std::string& key, std::int64_t nowMs, std::atomic<std::uint64_t>& counter) {
        int wait = limiter.Admit(key, nowMs);
        if (wait == 0) return std::nullopt;
        ++counter;
        return TooMany(wait, "too many requests: wait a second");
    }

    static HttpResponse TooMany(std::int64_t seconds, std::string_view message) {
        HttpResponse res = Fail(429, message);
        res.headers.emplace_back("Retry-After", std::to_string(std::max<std::int64_t>(1, seconds)));
        return res;
    }

    // The player the request's token belongs to, or the 401 (or 429) to answer. A wrong token
    // costs the address one of its requests before it is looked up: guessing tokens is as slow
    // as anything else and costs the database no more than that.
    std::optional<HttpResponse> Authorize(Call& call) {
        std::string header = call.req.Header("Authorization");
        constexpr std::string_view kBearer = "Bearer ";
        if (header.rfind(kBearer, 0) != 0 || !IsHex64(std::string_view(header).substr(kBearer.size()))) {
            if (auto refused = Admit(call.key, call.nowMs, metrics.rateLimitedAddress)) return refused;
            return Fail(401, "missing or malformed token");
        }
        const std::string hash = Sha256Hex(std::string_view(header).substr(kBearer.size()));
        if (auto refused = Admit(call.key, call.nowMs, metrics.rateLimitedAddress)) return refused;
        auto player = store.PlayerOfToken(hash);
        if (!player) return Fail(401, "token not accepted");
        // A known token counts against itself, not its address.
        limiter.Refund(call.key, call.nowMs);
        if (auto refused = Admit("token:" + hash, call.nowMs, metrics.rateLimitedToken)) return refused;
        call.player = *player;
        return std::nullopt;
    }

    // The request's body as a JSON object, or the 400 to answer.
    static std::optional<json> Body(const HttpRequest& req, HttpResponse& refusal) {
        json body;
        std::string error;
        if (!ParseBody(req.body, body, error)) {
            refusal = Fail(400, fmt::format("the body is {}", error));
            return std::nullopt;
        }
        if (!body.is_object()) {
            refusal = Fail(400, "the body must be a JSON object");
            return std::nullopt;
        }
        return body;
    }

    static json ParsedSave(const std::string& text) {
        json save;
        std::string error;
        if (!engine::ParseJsonLimited(text, save, error) || !save.is_object()) save = json::object();
        return save;
    }

    static json NewDeviceToken(std::string& hash) {
        std::string token = RandomHex(32);
        hash = Sha256Hex(token);
        return token;
    }

    HttpResponse CreatePlayer(Call& call) {
        if (auto refused = Admit(call.key, call.nowMs, metrics.rateLimitedAddress)) return *refused;
        std::string player = RandomHex(16);
        std::string hash;
        json token = NewDeviceToken(hash);
        store.CreatePlayer(player, hash, options.nowSeconds());
        call.player = player;
        return Reply(201, json{{"player", player}, {"token", token}});
    }

    HttpResponse GetSave(Call& call) {
        if (auto refused = Authorize(call)) return *refused;
        auto save = store.GetSave(call.player);
        if (!save) return Fail(404, "nothing is saved yet");
        return Reply(200, json{{"version", save->version}, {"save", ParsedSave(save->save)},
                               {"updated", IsoTime(save->updated)}});
    }

    HttpResponse PutSave(Call& call) {
        if (auto refused = Authorize(call)) return *refused;
        auto ifMatch = ParseIfMatch(call.req.Header("If-Match"));
        if (!ifMatch) return Fail(400, "If-Match must name the version saved on (0 for the first save)");
        HttpResponse refusal;
        auto body = Body(call.req, refusal);
        if (!body) return refusal;
        auto it = body->find("save");
        if (it == body->end()) return Fail(400, "the body must hold \"save\"");
        if (std::string problem = SaveShapeProblem(*it); !problem.empty()) return Fail(400, problem);
        PutResult put = store.PutSave(call.player, *ifMatch, it->dump(), options.nowSeconds());
        if (put.written) return Reply(200, json{{"version", put.version}});
        return Reply(409, json{{"version", put.version},
                               {"save", put.current ? ParsedSave(put.current->save) : json::object()}});
    }

    HttpResponse CreateTransfer(Call& call) {
        if (auto refused = Authorize(call)) return *refused;
        const std::int64_t now = options.nowSeconds();
        const std::int64_t expires = now + kTransferSeconds;
        // Two equal codes in a day are all but impossible; a clash is simply drawn again. Any
        // other failure of the store is the database's and goes up at once: drawing again
        // would only ask a failing database twice more.
        for (int attempt = 0; attempt < kTransferDraws; ++attempt) {
            std::string code = NewTransferCode();
            if (store.CreateTransfer(Sha256Hex(*NormalizeTransferCode(code)), call.player, expires, now))
                return Reply(201, json{{"code", code}, {"expires", IsoTime(expires)}});
        }
        throw StoreError(fmt::format("{} transfer codes in a row were taken", kTransferDraws));
    }

    HttpResponse FailedClaim(Call& call) {
        ++metrics.failedClaims;
        if (guesses.Fail(call.key, call.nowMs)) ++metrics.lockouts;
        return Fail(401, "the code is unknown, spent or expired");
    }

    // Every check of a code comes before it is looked up: the client's lockout, its rate, and
    // the whole service's budget of failed claims (a hit gives its share back).
    HttpResponse ClaimTransfer(Call& call) {
        if (std::int64_t locked = guesses.LockedFor(call.key, call.nowMs)) {
            ++metrics.lockedOutRefused;
            return TooMany((locked + 999) / 1000, "too many wrong codes from this address: wait");
        }
        if (auto refused = Admit(call.key, call.nowMs, metrics.rateLimitedAddress)) return *refused;
        HttpResponse refusal;
        auto body = Body(call.req, refusal);
        if (!body) return refusal;
        auto it = body->find("code");
        if (it == body->end() || !it->is_string()) return Fail(400, "the body must hold \"code\" as a text");
        // Text that cannot be a code has no chance of a hit and asks nothing of the store: it is
        // refused without being counted, which also keeps the table of failing clients to those
        // that spent the budget.
        auto code = NormalizeTransferCode(it->get_ref<const std::string&>());
        if (!code) return Fail(401, "the code is unknown, spent or expired");
        if (!guesses.TakeFromBudget(call.nowMs)) {
            ++metrics.rateLimitedClaimBudget;
            const double perHour = std::max(1.0, options.guesses.failuresPerHour);
            return TooMany(static_cast<std::int64_t>(std::ceil(3600 / perHour)), "too many wrong codes: try again later");
        }
        std::string hash;
        json token = NewDeviceToken(hash);
        auto player = store.ClaimTransfer(Sha256Hex(*code), hash, options.nowSeconds());
        if (!player) return FailedClaim(call);
        guesses.Refund(call.nowMs);
        call.player = *player;
        return Reply(200, json{{"player", *player}, {"token", token}});
    }

    // The day an address of the daily route names, or nothing.
    static std::optional<engine::CivilDate> DayOf(const HttpRequest& req) {
        return engine::ParseCivilDate(std::string_view(req.path).substr(kDailyPrefix.size()));
    }

    // A player's result of the day: the first stands, and only a day within a day of the
    // service's own date (UTC) is taken, so no result waits for a day to come.
    HttpResponse PostDaily(Call& call) {
        if (auto refused = Authorize(call)) return *refused;
        const std::optional<engine::CivilDate> day = DayOf(call.req);
        if (!day) return Fail(400, "the address must name a day as YYYY-MM-DD");
        const std::int64_t now = options.nowSeconds();
        const std::int64_t today = now >= 0 ? now / 86400 : (now - 86399) / 86400;
        if (std::llabs(engine::DaysFromCivil(*day) - today) > 1) return Fail(400, "the day is more than a day from the service's");
        HttpResponse refusal;
        auto body = Body(call.req, refusal);
        if (!body) return refusal;
        for (const auto& item : body->items())
            if (item.key() != "seconds" && item.key() != "boosters")
                return Fail(400, "the body holds \"seconds\" and \"boosters\" only");
        const auto seconds = WholeIn(*body, "seconds", kDailyMinSeconds, kDailyMaxSeconds);
        if (!seconds) return Fail(400, fmt::format("\"seconds\" must be a whole number from {} to {}", kDailyMinSeconds, kDailyMaxSeconds));
        const auto boosters = WholeIn(*body, "boosters", 0, 1000);
        if (!boosters) return Fail(400, "\"boosters\" must be a whole number from 0 to 1000");
        const std::string date = engine::FormatCivilDate(*day);
        if (!store.AddDailyResult(date, call.player, *seconds, *boosters, now))
            return Fail(409, "a result of this day is in already: the first stands");
        return Reply(201, json{{"day", date}, {"seconds", *seconds}, {"boosters", *boosters}});
    }

    // The day's figures as the asking player sees them: no name, no other player's result.
    HttpResponse GetDaily(Call& call) {
        if (auto refused = Authorize(call)) return *refused;
        const std::optional<engine::CivilDate> day = DayOf(call.req);
        if (!day) return Fail(400, "the address must name a day as YYYY-MM-DD");
        const DailyFigures f = store.GetDailyFigures(engine::FormatCivilDate(*day), call.player);
        json you = nullptr;
        if (f.yourSeconds) {
            const double others = static_cast<double>(f.players - 1);
            you = json{{"seconds", *f.yourSeconds},
                       {"fasterThan", others > 0 ? std::round(f.slowerThanYou / others * 1000) / 1000 : 1.0}};
        }
        return Reply(200, json{{"players", f.players}, {"medianSeconds", f.medianSeconds}, {"you", you}});
    }

    // For a balancer: does the database answer?
    HttpResponse Health(Call& call) {
        if (auto refused = Admit(call.key, call.nowMs, metrics.rateLimitedAddress)) return *refused;
        try {
            store.SchemaVersion();
            return Reply(200, json{{"status", "ok"}});
        } catch (const StoreError& e) {
            fmt::print(stderr, "tiletrio-cloud: health: {}\n", e.what());
            std::string reason = e.what();
            if (auto eol = reason.find('\n'); eol != std::string::npos) reason.resize(eol);
            if (reason.size() > 200) reason.resize(200);
            return Reply(503, json{{"status", "unavailable"}, {"error", "the save database does not answer: " + reason}});
        }
    }

    // What every answer carries: any page may read it, and it says the service's time. The game
    // counts its daily gifts in that time, which no player can set; a page of another origin may
    // read the Date only when it is named among the exposed headers.
    HttpResponse Outgoing(HttpResponse res) const {
        res.headers.emplace_back("Access-Control-Allow-Origin", "*");
        res.headers.emplace_back("Access-Control-Expose-Headers", "Date");
        res.headers.emplace_back("Date", HttpDate(options.nowSeconds()));
        return res;
    }

    // Unknown addresses, wrong methods, preflights and the figures need no database.
    std::optional<HttpResponse> Quick(const HttpRequest& req) {
        const std::string_view path = RouteOf(req.path);
        const char* const* known = std::find(std::begin(kPaths), std::end(kPaths), path);
        if (known == std::end(kPaths)) return Outgoing(Fail(404, "no such address"));
        std::string allow;
        const Route* route = nullptr;
        for (const Route& r : routes) {
            if (path != r.path) continue;
            allow += (allow.empty() ? "" : ", ") + std::string(r.method);
            if (req.method == r.method) route = &r;
        }
        if (req.method == "OPTIONS") {
            // A browser asks first whether a page of another origin may send these headers. The
            // service authenticates by bearer token, never by cookie, so any page may ask.
            HttpResponse res;
            res.status = 204;
            res.headers = {{"Access-Control-Allow-Methods", allow},
                           {"Access-Control-Allow-Headers", "Authorization, If-Match, Content-Type"},
                           {"Access-Control-Max-Age", "600"}};
            return Outgoing(std::move(res));
        }
        if (!route) {
            HttpResponse res = Fail(405, fmt::format("this address takes {}", allow));
            res.headers.emplace_back("Allow", allow);
            return Outgoing(std::move(res));
        }
        if (route->handler) return std::nullopt;
        Call call = NewCall(req);
        if (auto refused = Admit(call.key, call.nowMs, metrics.rateLimitedAddress)) return Outgoing(std::move(*refused));
        HttpResponse res;
        res.headers = {{"Content-Type", "text/plain; version=0.0.4; charset=utf-8"}};
        res.body = metrics.Render();
        return Outgoing(std::move(res));
    }

    HttpResponse Handle(const HttpRequest& req) {
        Call call = NewCall(req);
        HttpResponse res;
        try {
            const std::string_view path = RouteOf(req.path);
            auto route = std::find_if(routes.begin(), routes.end(), [&](const Route& r) {
                return path == r.path && req.method == r.method && r.handler;
            });
            res = route == routes.end() ? Fail(404, "no such address") : (this->*(route->handler))(call);
        } catch (const StoreBusy& e) {
            fmt::print(stderr, "tiletrio-cloud: {}\n", e.what());
            ++metrics.connectionWaitsTimedOut;
            res = Fail(503, "the save database is busy: try again later");
            res.headers.emplace_back("Retry-After", "1");
        } catch (const StoreError& e) {
            fmt::print(stderr, "tiletrio-cloud: {}\n", e.what());
            res = Fail(503, "the save database is unavailable: try again later");
        } catch (const std::exception& e) {
            fmt::print(stderr, "tiletrio-cloud: {}\n", e.what());
            res = Fail(500, "internal error");
        }
        res.player = call.player;
        return Outgoing(std::move(res));
    }

    void Done(const HttpRequest& req, const HttpResponse& res, double seconds) {
        const char* const* known = std::find(std::begin(kPaths), std::end(kPaths), RouteOf(req.path));
        static constexpr const char* kMethods[] = {"GET", "PUT", "POST", "DELETE", "PATCH", "OPTIONS", "HEAD"};
        const bool method = std::find(std::begin(kMethods), std::end(kMethods), req.method) != std::end(kMethods);
        metrics.CountRequest(known == std::end(kPaths) ? "other" : *known, method ? req.method : "other", res.status,
                             seconds);
        if (!options.accessLog) return;
        json line{{"time", IsoTime(options.nowSeconds())}, {"method", req.method}, {"path", req.path},
                  {"status", res.status}, {"ms", std::round(seconds * 1000 * 100) / 100},
                  {"addr", ClientAddress(req)}};
        if (!res.player.empty()) line["player"] = res.player;
        options.accessLog(line.dump(-1, ' ', false, json::error_handler_t::replace));
    }
};

CloudService::CloudService(CloudStore& store, ServiceOptions options, Metrics& metrics)
    : impl_(std::make_unique<Impl>(store, std::move(options), metrics)) {}
CloudService::~CloudService() = default;

HttpHandlers CloudService::Handlers() {
    Impl* impl = impl_.get();
    HttpHandlers h;
    h.quick = [impl](const HttpRequest& req) { return impl->Quick(req); };
    h.handle = [impl](const HttpRequest& req) { return impl->Handle(req); };
    h.refuse = [impl](int status, std::string_view reason) {
        HttpResponse res = Fail(status, reason);
        if (status == 429 || status == 503) res.headers.emplace_back("Retry-After", "1");
        return impl->Outgoing(std::move(res));
    };
    h.done = [impl](const HttpRequest& req, const HttpResponse& res, double seconds) { impl->Done(req, res, seconds); };
    return h;
}

const std::vector<std::string>& CloudService::TrustedProxies() const { return impl_->options.trustedProxies; }

}  // namespace cloud

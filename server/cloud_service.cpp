#include "cloud_service.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>

#include <fmt/format.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "engine/json_limits.h"
#include "save_shape.h"
#include "secrets.h"

namespace cloud {
namespace {

using nlohmann::json;

// What the access log tells of the request being served on this thread; filled as the request
// goes and emptied when its line is written.
struct RequestNote {
    std::chrono::steady_clock::time_point start{};
    std::string address;
    std::string player;
};
thread_local RequestNote tNote;

void Reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void Fail(httplib::Response& res, int status, std::string_view message) {
    Reply(res, status, json{{"error", message}});
}

bool IsHex64(std::string_view s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// "N" or "\"N\"" with N a whole number of at most 18 digits.
std::optional<std::int64_t> ParseIfMatch(std::string text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string IsoTime(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

struct CloudService::Impl {
    CloudStore& store;
    ServiceOptions options;
    RateLimiter limiter;

    Impl(CloudStore& s, ServiceOptions o)
        : store(s), options(std::move(o)), limiter(options.requestsPerSecond) {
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
    }

    std::string ClientAddress(const httplib::Request& req) const {
        if (!options.trustedProxy.empty() && req.remote_addr == options.trustedProxy &&
            req.has_header("X-Forwarded-For")) {
            std::string chain = req.get_header_value("X-Forwarded-For");
            auto comma = chain.rfind(',');
            std::string last = comma == std::string::npos ? chain : chain.substr(comma + 1);
            auto begin = last.find_first_not_of(' ');
            auto end = last.find_last_not_of(' ');
            if (begin != std::string::npos) return last.substr(begin, end - begin + 1);
        }
        return req.remote_addr;
    }

    // Counts the request against key; answers 429 and returns false past the limit.
    bool Admit(const std::string& key, httplib::Response& res) {
        int wait = limiter.Admit(key, options.nowMillis());
        if (wait == 0) return true;
        res.set_header("Retry-After", std::to_string(wait));
        Fail(res, 429, "too many requests: wait a second");
        return false;
    }

    // The player the request's token belongs to, or nothing with 401 (or 429) answered.
    std::optional<std::string> Authorize(const httplib::Request& req, httplib::Response& res) {
        const std::string address = "addr:" + tNote.address;
        std::string header = req.get_header_value("Authorization");
        constexpr std::string_view kBearer = "Bearer ";
        if (header.rfind(kBearer, 0) != 0 || !IsHex64(std::string_view(header).substr(kBearer.size()))) {
            if (Admit(address, res)) Fail(res, 401, "missing or malformed token");
            return std::nullopt;
        }
        const std::string hash = Sha256Hex(std::string_view(header).substr(kBearer.size()));
        auto player = store.PlayerOfToken(hash);
        if (!player) {
            if (Admit(address, res)) Fail(res, 401, "token not accepted");
            return std::nullopt;
        }
        if (!Admit("token:" + hash, res)) return std::nullopt;
        tNote.player = *player;
        return player;
    }

    // The request's body as a JSON object, or nothing with 400 answered.
    std::optional<json> Body(const httplib::Request& req, httplib::Response& res) {
        json body;
        std::string error;
        if (!ParseBody(req.body, body, error)) {
            Fail(res, 400, fmt::format("the body is {}", error));
            return std::nullopt;
        }
        if (!body.is_object()) {
            Fail(res, 400, "the body must be a JSON object");
            return std::nullopt;
        }
        return body;
    }

    json ParsedSave(const std::string& text) {
        json save;
        std::string error;
        if (!engine::ParseJsonLimited(text, save, error) || !save.is_object()) save = json::object();
        return save;
    }

    json NewDeviceToken(std::string& hash) {
        std::string token = RandomHex(32);
        hash = Sha256Hex(token);
        return token;
    }

    void CreatePlayer(const httplib::Request&, httplib::Response& res) {
        if (!Admit("addr:" + tNote.address, res)) return;
        std::string player = RandomHex(16);
        std::string hash;
        json token = NewDeviceToken(hash);
        store.CreatePlayer(player, hash, options.nowSeconds());
        tNote.player = player;
        Reply(res, 201, json{{"player", player}, {"token", token}});
    }

    void GetSave(const httplib::Request& req, httplib::Response& res) {
        auto player = Authorize(req, res);
        if (!player) return;
        auto save = store.GetSave(*player);
        if (!save) return Fail(res, 404, "nothing is saved yet");
        Reply(res, 200, json{{"version", save->version}, {"save", ParsedSave(save->save)},
                             {"updated", IsoTime(save->updated)}});
    }

    void PutSave(const httplib::Request& req, httplib::Response& res) {
        auto player = Authorize(req, res);
        if (!player) return;
        auto ifMatch = ParseIfMatch(req.get_header_value("If-Match"));
        if (!ifMatch) return Fail(res, 400, "If-Match must name the version saved on (0 for the first save)");
        auto body = Body(req, res);
        if (!body) return;
        auto it = body->find("save");
        if (it == body->end()) return Fail(res, 400, "the body must hold \"save\"");
        if (std::string problem = SaveShapeProblem(*it); !problem.empty()) return Fail(res, 400, problem);
        PutResult put = store.PutSave(*player, *ifMatch, it->dump(), options.nowSeconds());
        if (put.written) return Reply(res, 200, json{{"version", put.version}});
        Reply(res, 409, json{{"version", put.version},
                             {"save", put.current ? ParsedSave(put.current->save) : json::object()}});
    }

    void CreateTransfer(const httplib::Request& req, httplib::Response& res) {
        auto player = Authorize(req, res);
        if (!player) return;
        const std::int64_t expires = options.nowSeconds() + kTransferSeconds;
        // Two equal codes in a day are all but impossible; a clash is simply drawn again.
        for (int attempt = 0;; ++attempt) {
            std::string code = NewTransferCode();
            try {
                store.CreateTransfer(Sha256Hex(*NormalizeTransferCode(code)), *player, expires);
                return Reply(res, 201, json{{"code", code}, {"expires", IsoTime(expires)}});
            } catch (const StoreError&) {
                if (attempt >= 2) throw;
            }
        }
    }

    void ClaimTransfer(const httplib::Request& req, httplib::Response& res) {
        if (!Admit("addr:" + tNote.address, res)) return;
        auto body = Body(req, res);
        if (!body) return;
        auto it = body->find("code");
        if (it == body->end() || !it->is_string()) return Fail(res, 400, "the body must hold \"code\" as a text");
        auto code = NormalizeTransferCode(it->get_ref<const std::string&>());
        if (!code) return Fail(res, 401, "the code is unknown, spent or expired");
        std::string hash;
        json token = NewDeviceToken(hash);
        auto player = store.ClaimTransfer(Sha256Hex(*code), hash, options.nowSeconds());
        if (!player) return Fail(res, 401, "the code is unknown, spent or expired");
        tNote.player = *player;
        Reply(res, 200, json{{"player", *player}, {"token", token}});
    }

    using Handler = void (Impl::*)(const httplib::Request&, httplib::Response&);
    httplib::Server::Handler Wrap(Handler handler) {
        return [this, handler](const httplib::Request& req, httplib::Response& res) {
            try {
                (this->*handler)(req, res);
            } catch (const StoreError& e) {
                fmt::print(stderr, "tiletrio-cloud: {}\n", e.what());
                Fail(res, 503, "the save database is unavailable: try again later");
            } catch (const std::exception& e) {
                fmt::print(stderr, "tiletrio-cloud: {}\n", e.what());
                Fail(res, 500, "internal error");
            }
        };
    }

    void LogLine(const httplib::Request& req, const httplib::Response& res) {
        if (!options.accessLog) return;
        auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tNote.start);
        json line{{"time", IsoTime(options.nowSeconds())}, {"method", req.method}, {"path", req.path},
                  {"status", res.status}, {"ms", std::round(ms.count() * 100) / 100},
                  {"addr", tNote.address.empty() ? ClientAddress(req) : tNote.address}};
        if (!tNote.player.empty()) line["player"] = tNote.player;
        options.accessLog(line.dump(-1, ' ', false, json::error_handler_t::replace));
    }
};

CloudService::CloudService(CloudStore& store, ServiceOptions options)
    : impl_(std::make_unique<Impl>(store, std::move(options))) {}
CloudService::~CloudService() = default;

void CloudService::Mount(httplib::Server& server) {
    Impl& impl = *impl_;
    server.set_payload_max_length(kMaxBodyBytes);
    server.set_pre_routing_handler([&impl](const httplib::Request& req, httplib::Response&) {
        tNote = {std::chrono::steady_clock::now(), impl.ClientAddress(req), {}};
        return httplib::Server::HandlerResponse::Unhandled;
    });

    struct Route {
        const char* path;
        const char* method;
        Impl::Handler handler;
    };
    const Route routes[] = {
        {"/v1/players", "POST", &Impl::CreatePlayer},
        {"/v1/save", "GET", &Impl::GetSave},
        {"/v1/save", "PUT", &Impl::PutSave},
        {"/v1/transfer", "POST", &Impl::CreateTransfer},
        {"/v1/transfer/claim", "POST", &Impl::ClaimTransfer},
    };
    for (const Route& r : routes) {
        std::string m = r.method;
        auto h = impl.Wrap(r.handler);
        if (m == "GET") server.Get(r.path, h);
        if (m == "PUT") server.Put(r.path, h);
        if (m == "POST") server.Post(r.path, h);
    }
    // Every known path answers the methods it does not serve with 405 and what it does serve.
    for (const char* path : {"/v1/players", "/v1/save", "/v1/transfer", "/v1/transfer/claim"}) {
        std::string allow;
        for (const Route& r : routes)
            if (std::string_view(r.path) == path) allow += (allow.empty() ? "" : ", ") + std::string(r.method);
        auto refuse = [allow](const httplib::Request&, httplib::Response& res) {
            res.set_header("Allow", allow);
            Fail(res, 405, fmt::format("this address takes {}", allow));
        };
        if (allow.find("GET") == std::string::npos) server.Get(path, refuse);
        if (allow.find("PUT") == std::string::npos) server.Put(path, refuse);
        if (allow.find("POST") == std::string::npos) server.Post(path, refuse);
        server.Patch(path, refuse);
        server.Delete(path, refuse);
        // A browser asks first whether a page of another origin may send these headers. The
        // service authenticates by bearer token, never by cookie, so any page may ask.
        server.Options(path, [allow](const httplib::Request&, httplib::Response& res) {
            res.status = 204;
            res.set_header("Access-Control-Allow-Methods", allow);
            res.set_header("Access-Control-Allow-Headers", "Authorization, If-Match, Content-Type");
            res.set_header("Access-Control-Max-Age", "600");
        });
    }
    server.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_header("Access-Control-Allow-Origin", "*");
    });
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (res.status == 404) Fail(res, 404, "no such address");
        else if (res.status == 413) Fail(res, 413, "the body is larger than 64 KiB");
        else Fail(res, res.status, "bad request");
        return httplib::Server::HandlerResponse::Handled;
    }));
    server.set_logger([&impl](const httplib::Request& req, const httplib::Response& res) {
        impl.LogLine(req, res);
        tNote = {};
    });
}

}  // namespace cloud

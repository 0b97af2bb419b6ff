/*
 * Queues the results of solved days in the store and exchanges them with the service for figures
 * held in memory. Submit only writes to the queue; Update, called each frame, counts down the
 * retry wait and sends the earliest waiting day, one request at a time. The answer decides whether
 * that day leaves the queue, and an accepted one leads straight to AskFigures, whose answer fills
 * the map that FiguresOf, FiguresText and FiguresJson draw on. Flags, waits and figures share one
 * State without a lock, so calls and answers belong on one thread.
 */
#include "data/daily_cloud.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "data/cloud_save.h"
#include "data/config.h"
#include "data/config_store.h"
#include "engine/http_client.h"
#include "engine/json_limits.h"
#include "engine/log.h"
#include "engine/pref_store.h"

using engine::CivilDate;
using nlohmann::json;

namespace daily_cloud {
namespace {

constexpr std::string_view kTag = "DailyCloud";

struct State {
    bool sending = false;
    // Seconds until the next send may start; Update counts it down.
    float retryIn = 0;
    // The last wait used, doubled by the next failure; 0 makes that failure start at RETRY_FIRST.
    float retryStep = 0;
    std::map<CivilDate, Figures> figures;
    std::map<CivilDate, bool> asked;  // true while the question is out
};

State& S() {
    static State s;
    return s;
}

// The results waiting, by day: [seconds, boosters].
std::map<CivilDate, std::pair<int, int>> Pending() {
    // Read from the store on each call, so no copy in memory can fall behind it.
    std::map<CivilDate, std::pair<int, int>> out;
    const std::string text = engine::Prefs().GetString(PENDING_KEY, "");
    if (text.empty()) return out;
    json j;
    std::string error;
    if (!engine::ParseJsonLimited(text, j, error, 3) || !j.is_object()) {
        // An empty error here means the text parsed but its top value was no object.
        config_store::ReportTampered(PENDING_KEY, error.empty() ? "not an object" : error, "dropping the waiting results");
        return out;
    }
    for (const auto& [key, v] : j.items()) {
        const std::optional<CivilDate> day = engine::ParseCivilDate(key);
        // One bad entry is skipped and the others survive. The numbers are clamped while still 64
        // bits wide, so 5000000000 seconds becomes 1073741824 instead of wrapping in an int.
        if (day && v.is_array() && v.size() == 2 && v[0].is_number_integer() && v[1].is_number_integer())
            out[*day] = {std::clamp(v[0].get<int64_t>(), int64_t(0), int64_t(1) << 30),
                         std::clamp(v[1].get<int64_t>(), int64_t(0), int64_t(1000))};
    }
    return out;
}

void StorePending(const std::map<CivilDate, std::pair<int, int>>& pending) {
    // An empty queue removes the key, which Pending reads back as nothing waiting.
    if (pending.empty()) {
        config_store::Remove(PENDING_KEY);
        return;
    }
    json j = json::object();
    // Two plain numbers in braces become a JSON array, the form Pending checks for.
    for (const auto& [day, r] : pending) j[engine::FormatCivilDate(day)] = {r.first, r.second};
    config_store::WriteText(PENDING_KEY, j.dump());
}

std::string Token() { return engine::Prefs().GetString(CloudSave::TOKEN_KEY, ""); }

bool CanTalk() { return CloudSave::IsOn() && !CloudSave::ServiceAddress().empty() && !Token().empty(); }

engine::HttpRequest Request(std::string method, const CivilDate& day) {
    engine::HttpRequest req;
    req.method = std::move(method);
    req.url = CloudSave::ServiceAddress() + "/v1/daily/" + engine::FormatCivilDate(day);
    req.headers = {{"Authorization", "Bearer " + Token()}};
    return req;
}

// Sets the next wait after a failure that may pass: 2, 4, 8 and so on up to 256 s, then 300 s each
// time. Status 0 means no HTTP answer came, so the log shows the error text instead.
void Offline(const engine::HttpResponse& res) {
    State& s = S();
    s.retryStep = s.retryStep <= 0 ? RETRY_FIRST : std::min(RETRY_MAX, s.retryStep * 2);
    s.retryIn = s.retryStep;
    engine::log::Info(kTag, "the day's result waits ({}); next try in {} s",
                      res.status ? fmt::format("status {}", res.status) : res.error, s.retryStep);
}

std::optional<Figures> ParseFigures(const std::string& body) {
    json j;
    std::string error;
    if (!engine::ParseJsonLimited(body, j, error, 3) || !j.is_object()) return std::nullopt;
    const auto players = j.find("players");
    const auto median = j.find("medianSeconds");
    // Both totals are required; without them the whole answer is refused.
    if (players == j.end() || median == j.end() || !players->is_number_integer() || !median->is_number_integer())
        return std::nullopt;
    Figures f;
    f.players = int(std::clamp(players->get<int64_t>(), int64_t(0), int64_t(INT32_MAX)));
    f.medianSeconds = int(std::clamp(median->get<int64_t>(), int64_t(0), int64_t(INT32_MAX)));
    // A null or malformed "you" only leaves that part empty; the totals still count. The share may
    // be any JSON number, since 0 or 1 can arrive written as an integer.
    if (const auto you = j.find("you"); you != j.end() && you->is_object()) {
        const auto sec = you->find("seconds");
        const auto faster = you->find("fasterThan");
        if (sec != you->end() && faster != you->end() && sec->is_number_integer() && faster->is_number())
            f.you = You{int(std::clamp(sec->get<int64_t>(), int64_t(0), int64_t(INT32_MAX))),
                        std::clamp(faster->get<double>(), 0.0, 1.0)};
    }
    return f;
}

void SendFirstPending() {
    const auto pending = Pending();
    if (pending.empty()) return;
    // Named copies, not a structured binding: the browser build's compiler (clang 14) does not
    // let a lambda capture a binding.
    const auto day = pending.begin()->first;
    const auto result = pending.begin()->second;
    engine::HttpRequest req = Request("POST", day);
    req.body = json{{"seconds", result.first}, {"boosters", result.second}}.dump();
    // Raised before Send because the handler lowers it: set afterwards, it would stay up for good
    // if the answer came within the call.
    S().sending = true;
    engine::Http().Send(std::move(req), [day](const engine::HttpResponse& res) {
        State& s = S();
        s.sending = false;
        Config::TakeServiceTime(res.Header("Date"));
        // No answer, too many requests or a server error says nothing about the result itself, so
        // it stays queued and the wait grows.
        if (res.status == 0 || res.status == 429 || res.status >= 500) return Offline(res);
        s.retryStep = 0;
        // Read again because Submit may have queued another day while the request was out; writing
        // back the older copy would lose it.
        auto left = Pending();
        left.erase(day);
        // 409 is as final as 201: the service already holds a result for the day, so sending again
        // gains nothing.
        if (res.status == 201 || res.status == 409) {
            engine::log::Info(kTag, "the result of {} is in the cloud{}", engine::FormatCivilDate(day),
                              res.status == 409 ? " (an earlier one stands)" : "");
            StorePending(left);
            // Figures fetched before this could not count the result just sent; a readable answer
            // replaces them.
            AskFigures(day);
        } else if (res.status == 401) {
            // The cloud save sorts out a device the service no longer knows; the result waits.
            s.retryIn = RETRY_MAX;
        } else {
            // The queue is sent from its front, so a refused day that stayed would hold up the
            // days behind it.
            engine::log::Err(kTag, "the service refused the result of {} ({}); it is not sent again",
                             engine::FormatCivilDate(day), res.status);
            StorePending(left);
        }
    });
}

// Puts a comma wherever a multiple of three digits remains: 1234567 gets one with 6 left and one
// with 3 left, giving 1,234,567. A minus sign would count as a digit, so n must not be negative.
std::string Thousands(int n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Minutes are not split into hours: 3725 s gives 62:05.
std::string Minutes(int s) { return fmt::format("{}:{:02}", s / 60, s % 60); }

}  // namespace

void Submit(const CivilDate& day, int seconds, int boosters) {
    if (!CloudSave::IsOn()) return;
    auto pending = Pending();
    // The first result of a day stands, as it does at the service.
    if (pending.count(day)) return;
    pending[day] = {seconds, boosters};
    StorePending(pending);
}

void Update(float realDt) {
    State& s = S();
    // The wait runs down even while the service cannot be talked to, so it may be over by the time
    // it can.
    if (s.retryIn > 0) s.retryIn -= realDt;
    if (s.sending || s.retryIn > 0 || !CanTalk() || !CloudSave::IsSettled()) return;
    SendFirstPending();
}

void AskFigures(const CivilDate& day) {
    State& s = S();
    // Looking up a new day adds it as false, meaning no question is out.
    if (!CanTalk() || s.asked[day]) return;
    s.asked[day] = true;
    engine::Http().Send(Request("GET", day), [day](const engine::HttpResponse& res) {
        State& st = S();
        // Lowered before the status is checked, so a failed question can be asked again. Nothing
        // here repeats it; the caller has to.
        st.asked[day] = false;
        Config::TakeServiceTime(res.Header("Date"));
        // Figures from an earlier answer stay in place.
        if (res.status != 200) return;
        if (std::optional<Figures> f = ParseFigures(res.body)) st.figures[day] = *f;
        else engine::log::Err(kTag, "the figures of {} came in a shape the game does not read", engine::FormatCivilDate(day));
    });
}

std::optional<Figures> FiguresOf(const CivilDate& day) {
    const auto it = S().figures.find(day);
    if (it == S().figures.end()) return std::nullopt;
    return it->second;
}

int PendingCount() { return int(Pending().size()); }

std::string FiguresText(const Figures& f) {
    if (f.players <= 0) return "";
    if (f.you && f.players == 1) return "You are the first to solve it";
    const std::string players = f.players == 1 ? "1 player solved it" : fmt::format("{} players solved it", Thousands(f.players));
    // Rounded, not cut: 0.29 * 100 is slightly under 29 in a double and would show as 28. A share
    // below half a percent rounds to 0 and gets the median text instead.
    const int faster = f.you ? int(std::lround(f.you->fasterThan * 100)) : 0;
    if (f.you && faster > 0) return fmt::format("{} \u00b7 you were faster than {} %", players, faster);
    return fmt::format("{} \u00b7 half of them within {}", players, Minutes(f.medianSeconds));
}

json FiguresJson(const CivilDate& day) {
    const std::optional<Figures> f = FiguresOf(day);
    if (!f) return nullptr;
    // "you" starts as null so that the key is present even without a result of this player.
    json j = {{"players", f->players}, {"medianSeconds", f->medianSeconds}, {"you", nullptr}};
    if (f->you) j["you"] = {{"seconds", f->you->seconds}, {"fasterThan", f->you->fasterThan}};
    return j;
}

// The queue in the store is untouched, so waiting results are still sent afterwards.
void ResetMemory() { S() = State{}; }

}  // namespace daily_cloud

#include "data/cloud_save.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <optional>
#include <variant>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "data/cloud_save_limits.h"
#include "data/cloud_save_phase.h"
#include "data/config.h"
#include "data/level_stars.h"
#include "engine/http_client.h"
#include "engine/json_limits.h"
#include "engine/log.h"
#include "engine/pref_store.h"
#include "engine/resources.h"

namespace {

using cloud_phase::ACTION;
using cloud_phase::EVENT;
using cloud_phase::PHASE;
using nlohmann::json;
using Values = std::map<std::string, std::variant<int, std::string>, std::less<>>;

// Every "levelStar" the game can write fits the cloud's text limit, even with a ten-digit star
// count on every level.
static_assert(LevelStarsTextBytes(Config::MAX_LEVEL, INT32_MAX) <= cloud_save_limits::kMaxTextBytes);

constexpr std::string_view kTag = "CloudSave";
constexpr std::string_view kConfigPath = "Config/cloud";
// What the cloud knows of this device, in the store; never uploaded, never replaced.
constexpr std::string_view kOn = "cloudOn";
constexpr std::string_view kPlayer = "cloudPlayer";
constexpr std::string_view kToken = CloudSave::TOKEN_KEY;
constexpr std::string_view kVersion = "cloudVersion";
constexpr std::string_view kSynced = "cloudSynced";

// A prefix test, so a progress key must not begin with "cloud": it would be neither uploaded nor
// wiped by Replace.
bool IsCloudKey(std::string_view key) { return key.rfind("cloud", 0) == 0; }

struct State {
    bool initialised = false;
    std::string address;  // empty: the cloud is not available
    bool busy = false;    // a request is out (the machine's, or a transfer code's)
    PHASE phase = PHASE::NO_ACCOUNT;
    // What the cloud holds, is being sent, or refused: a save counts as a change against it.
    std::string upHash;
    bool uploadNow = false;  // focus lost: no waiting for the interval
    float sinceUpload = CloudSave::UPLOAD_INTERVAL;
    float retryIn = 0;       // seconds to wait before trying again offline
    float retryStep = 0;
    bool offline = false;
    int seenSaves = 0;
    std::string message;
    std::string reason;  // the service's reason for the last refusal
    CloudSave::CHOICE choice = CloudSave::CHOICE::NONE;
    Values cloudValues;              // the cloud's save last answered (a fetch, a 409)
    std::int64_t cloudVersion = 0;   // the version of the last answer that named one
    std::string linkPlayer, linkToken;  // a claimed account waiting for the player's yes
    std::string madePlayer, madeToken;  // a new account, kept when its answer is taken
    std::string code, codeExpires;
    std::uint64_t replaced = 0;
};

State& S() {
    static State s;
    return s;
}

engine::PrefStore& Store() { return engine::Prefs(); }

// Mixes in one byte at a time, wrapping at 64 bits, and gives 16 hex digits. The result is kept
// under cloudSynced between runs, so a change to this function makes an unchanged save look
// changed until the next sync.
std::string Fnv(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return fmt::format("{:016x}", h);
}

// The device's save as it goes up: every value of the store but the cloud's own.
json LocalSave() {
    json save = json::object();
    for (const auto& [key, value] : Store().Values()) {
        if (IsCloudKey(key)) continue;
        if (const int* i = std::get_if<int>(&value)) save[key] = *i;
        else save[key] = std::get<std::string>(value);
    }
    return save;
}

// json objects keep their keys sorted, so equal contents give equal text and equal hashes,
// whatever order the values came in.
std::string HashOf(const json& save) { return Fnv(save.dump()); }

// Reads local and cloud saves by the same rules. A missing or wrongly typed value falls back to
// 100 coins, level 1 or no stars; coins and level are also forced into range, so -5 coins count as
// 0 and level 0 as 1.
CloudSave::Summary SummaryOf(const json& save) {
    CloudSave::Summary s;
    auto intOf = [&](std::string_view key, int fallback) {
        auto it = save.find(std::string(key));
        return it != save.end() && it->is_number_integer() ? it->get<int>() : fallback;
    };
    s.coins = std::max(0, intOf(Config::COIN, 100));
    s.level = std::clamp(intOf(Config::CURR_LEVEL, 1), 1, Config::MAX_LEVEL);
    auto stars = save.find(std::string(Config::LEVEL_STAR));
    if (stars != save.end() && stars->is_string()) {
        LevelStarMap map;
        DecodeLevelStars(stars->get<std::string>(), Config::MAX_LEVEL, map);
        s.stars = map.Sum();
    }
    return s;
}

// A save from the cloud as store values, keeping only what a save may hold.
std::optional<Values> ValuesOf(const json& save) {
    // All or nothing: a float, bool, null or nested value, or an integer such as 3000000000 that
    // does not fit 32 bits, refuses the whole save, so half of one is not applied.
    if (!save.is_object()) return std::nullopt;
    Values v;
    for (const auto& [key, value] : save.items()) {
        // Dropped rather than refused, so a save from the cloud cannot change this device's
        // account, version or switch.
        if (IsCloudKey(key)) continue;
        if (value.is_number_integer()) {
            const auto n = value.get<std::int64_t>();
            if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
            v[key] = static_cast<int>(n);
        } else if (value.is_string()) {
            v[key] = value.get<std::string>();
        } else {
            return std::nullopt;
        }
    }
    return v;
}

json JsonOf(const Values& values) {
    json j = json::object();
    for (const auto& [k, v] : values) {
        if (const int* i = std::get_if<int>(&v)) j[k] = *i;
        else j[k] = std::get<std::string>(v);
    }
    return j;
}

// Anything but an object is refused, because the callers look up fields with operator[], which
// throws on an array or a number. They keep the result non-const: a missing field then reads as
// null and fails its type check.
std::optional<json> Parse(const std::string& body) {
    json j;
    std::string error;
    if (!engine::ParseJsonLimited(body, j, error) || !j.is_object()) return std::nullopt;
    return j;
}

std::string Url(std::string_view path) { return S().address + std::string(path); }

std::vector<std::pair<std::string, std::string>> Auth(const std::string& token) {
    return {{"Authorization", "Bearer " + token}};
}

void Send(std::string method, std::string_view path, std::string token, std::string body,
          std::vector<std::pair<std::string, std::string>> extra, engine::HttpClient::Done done) {
    engine::HttpRequest req;
    req.method = std::move(method);
    req.url = Url(path);
    if (!token.empty()) req.headers = Auth(token);
    for (auto& h : extra) req.headers.push_back(std::move(h));
    req.body = std::move(body);
    S().busy = true;
    engine::Http().Send(std::move(req), [done = std::move(done)](const engine::HttpResponse& res) {
        S().busy = false;
        done(res);
        Config::TakeServiceTime(res.Header("Date"));  // after done: a save it took in is settled too
    });
}

// No answer, or the service not able to answer now: wait longer each time, up to the limit.
void Offline(const engine::HttpResponse& res) {
    State& s = S();
    s.offline = true;
    // With a first step f the waits run f, 2f, 4f and so on, held at RETRY_MAX, until Online sets
    // the step back to 0.
    s.retryStep = s.retryStep <= 0 ? CloudSave::RETRY_FIRST : std::min(CloudSave::RETRY_MAX, s.retryStep * 2);
    s.retryIn = s.retryStep;
    s.message = "Offline: trying again soon";
    engine::log::Info(kTag, "no answer from the cloud ({}); next try in {} s",
                      res.status ? fmt::format("status {}", res.status) : res.error, s.retryStep);
}

void Online() {
    S().offline = false;
    S().retryStep = 0;
    S().retryIn = 0;
}

// The cloud's save takes this device's place: one write of the store, then the game's memory
// is read from it again.
void Replace(const Values& values, std::int64_t version) {
    engine::PrefStore& store = Store();
    // One write: a kill leaves this device's progress or the cloud's, never a mix of the two.
    engine::PrefStore::Transaction whole(store);
    for (const auto& [key, value] : store.Values())
        if (!IsCloudKey(key)) store.DeleteKey(key);
    for (const auto& [key, value] : values) {
        if (const int* i = std::get_if<int>(&value)) store.SetInt(key, *i);
        else store.SetString(key, std::get<std::string>(value));
    }
    store.SetInt(kVersion, static_cast<int>(std::min<std::int64_t>(version, INT32_MAX)));
    store.SetString(kSynced, HashOf(JsonOf(values)));
    store.Save();
    Config::LoadPlayerData();
    ++S().replaced;
    S().upHash = HashOf(JsonOf(values));
    S().reason.clear();
    S().message = "Progress taken from the cloud";
    engine::log::Info(kTag, "this device now holds the cloud's save, version {}", version);
}  // the transaction's end writes the whole change; its write is the cloud's own, not sent up

// After Replace: the write it made is already the cloud's.
void ReplaceAndSettle(const Values& values, std::int64_t version) {
    Replace(values, version);
    // Read once Replace has returned and its transaction has ended, or Update would take that
    // write for new progress to check.
    S().seenSaves = Store().WriteCount();
}

// Puts the cloud's save aside and leaves the store alone; syncing stands still until Choose.
void AskChoice(CloudSave::CHOICE kind, Values cloud, std::int64_t version) {
    State& s = S();
    s.choice = kind;
    s.cloudValues = std::move(cloud);
    s.cloudVersion = version;
    s.message = kind == CloudSave::CHOICE::CONFLICT ? "Another device saved: choose which progress to keep"
                                                    : "Replace this device's progress?";
}

// The service's reason in an error body, made fit to show: printable, one line, no word longer
// than a line holds (a key it names may be 64 characters), not too long in all. A service is
// outside data like any other.
std::string ReasonOf(const std::optional<json>& body) {
    constexpr std::size_t kShown = 90, kWord = 24;
    if (!body || !body->contains("error") || !(*body)["error"].is_string()) return {};
    std::string reason;
    std::size_t word = 0;  // characters of the word being copied
    for (char c : (*body)["error"].get_ref<const std::string&>()) {
        if (reason.size() >= kShown) return reason + "...";
        const auto u = static_cast<unsigned char>(c);
        word = c == ' ' ? 0 : word + 1;
        if (word == kWord) reason += "...";
        if (word < kWord) reason.push_back(u >= 0x20 && u < 0x7f ? c : '?');
    }
    return reason;
}

void Feed(EVENT event, const engine::HttpResponse* answer = nullptr);

// An answer of the service to the machine's request as the event it raises: one that does not
// hold what it must is not understood.
void Answered(EVENT event, const engine::HttpResponse& res, const std::optional<json>& body, bool holdsWhatItMust) {
    if (event != EVENT::TRY_LATER) Online();
    if ((event == EVENT::OK || event == EVENT::CREATED || event == EVENT::CONFLICT) && !holdsWhatItMust)
        event = EVENT::NOT_UNDERSTOOD;
    S().reason = event == EVENT::REFUSED || event == EVENT::NOT_FOUND ? ReasonOf(body) : std::string();
    Feed(event, &res);
}

// The version and the save an answer holds, kept as the cloud's last answer; false when it
// holds no such pair.
bool TakeCloudSave(const std::optional<json>& body) {
    if (!body || !(*body)["version"].is_number_integer()) return false;
    auto values = body->contains("save") ? ValuesOf((*body)["save"]) : std::nullopt;
    if (!values) return false;
    S().cloudValues = std::move(*values);
    S().cloudVersion = (*body)["version"].get<std::int64_t>();
    return true;
}

void MakeAccount() {
    Send("POST", "/v1/players", {}, {}, {}, [](const engine::HttpResponse& res) {
        auto body = Parse(res.body);
        const bool account = body && (*body)["player"].is_string() && (*body)["token"].is_string();
        if (account) {
            S().madePlayer = (*body)["player"].get<std::string>();
            S().madeToken = (*body)["token"].get<std::string>();
        }
        Answered(cloud_phase::AnswerEvent(res.status), res, body, account);
    });
}

void KeepAccount() {
    State& s = S();
    engine::PrefStore& store = Store();
    store.SetString(kPlayer, s.madePlayer);
    store.SetString(kToken, s.madeToken);
    store.SetInt(kVersion, 0);
    store.Save();
    s.madePlayer.clear();
    s.madeToken.clear();
}

void Fetch() {
    Send("GET", "/v1/save", Store().GetString(kToken), {}, {}, [](const engine::HttpResponse& res) {
        auto body = Parse(res.body);
        const EVENT event = cloud_phase::AnswerEvent(res.status);
        Answered(event, res, body, event == EVENT::OK && TakeCloudSave(body));
    });
}

void Upload(std::int64_t ifMatch) {
    State& s = S();
    const json save = LocalSave();
    s.upHash = HashOf(save);
    s.uploadNow = false;
    s.sinceUpload = 0;
    s.seenSaves = Store().WriteCount();
    Send("PUT", "/v1/save", Store().GetString(kToken), json{{"save", save}}.dump(),
         {{"If-Match", std::to_string(ifMatch)}}, [](const engine::HttpResponse& res) {
             auto body = Parse(res.body);
             const EVENT event = cloud_phase::AnswerEvent(res.status);
             bool holds = false;
             if (event == EVENT::OK && body && (*body)["version"].is_number_integer()) {
                 S().cloudVersion = (*body)["version"].get<std::int64_t>();
                 holds = true;
             }
             if (event == EVENT::CONFLICT) holds = TakeCloudSave(body);
             Answered(event, res, body, holds);
         });
}

// Records what the cloud now holds as the last sync: the version last answered and the save
// last sent or found the same.
void MarkSynced() {
    State& s = S();
    engine::PrefStore& store = Store();
    store.SetInt(kVersion, static_cast<int>(std::clamp<std::int64_t>(s.cloudVersion, 0, INT32_MAX)));
    store.SetString(kSynced, s.upHash);
    store.Save();  // left for Update to see: a save made since the upload went out is in it too
    s.cloudValues.clear();
    s.reason.clear();
    s.message = "Saved to the cloud";
}

void Refused(std::string_view what, const engine::HttpResponse* answer) {
    State& s = S();
    s.message = s.reason.empty() ? std::string(what) : fmt::format("{}: {}", what, s.reason);
    engine::log::Err(kTag, "{} (status {}); nothing more goes up until the progress changes", s.message,
                     answer ? answer->status : 0);
}

// Carries out one step of the machine; answer: the service's answer that led to it, if any.
void Do(ACTION action, const engine::HttpResponse* answer) {
    State& s = S();
    engine::PrefStore& store = Store();
    switch (action) {
        case ACTION::NONE: return;
        case ACTION::MAKE_ACCOUNT: return MakeAccount();
        case ACTION::KEEP_ACCOUNT: return KeepAccount();
        case ACTION::FETCH: return Fetch();
        case ACTION::COMPARE: {
            const std::string local = HashOf(LocalSave()), cloud = HashOf(JsonOf(s.cloudValues));
            if (local == cloud) s.upHash = local;
            return Feed(cloud_phase::Compare(local, cloud, store.GetString(kSynced), store.GetInt(kVersion, 0),
                                             s.cloudVersion));
        }
        case ACTION::UPLOAD: return Upload(store.GetInt(kVersion, 0));
        case ACTION::UPLOAD_FIRST: return Upload(0);
        case ACTION::UPLOAD_OVER: return Upload(s.cloudVersion);
        case ACTION::MARK_SYNCED: return MarkSynced();
        case ACTION::TAKE_CLOUD:
            ReplaceAndSettle(s.cloudValues, s.cloudVersion);
            s.cloudValues.clear();
            return;
        case ACTION::ASK: return AskChoice(CloudSave::CHOICE::CONFLICT, s.cloudValues, s.cloudVersion);
        case ACTION::BACK_OFF: return Offline(answer ? *answer : engine::HttpResponse{});
        case ACTION::SHOW_REFUSED: return Refused("The cloud refused this save", answer);
        case ACTION::SHOW_UNKNOWN_DEVICE: return Refused("The cloud does not know this device any more", answer);
        case ACTION::SHOW_NOT_UNDERSTOOD: return Refused("The cloud's answer was not understood", answer);
        case ACTION::SHOW_ACCOUNT_REFUSED:
            s.upHash = HashOf(LocalSave());  // asked again once the progress changes
            return Refused("The cloud could not make an account", answer);
    }
}

void Enter(cloud_phase::Step step, const engine::HttpResponse* answer = nullptr) {
    S().phase = step.next;
    Do(step.action, answer);
}

void Feed(EVENT event, const engine::HttpResponse* answer) { Enter(cloud_phase::Next(S().phase, event), answer); }

bool HasAccount() { return !Store().GetString(kToken).empty(); }

// Turns a UTC time into a short local one: 18:30 UTC reads 20:30 on a device two hours ahead.
// timegm takes the fields as UTC, where mktime would take them as local. A text in another form
// comes back unchanged.
std::string LocalTime(const std::string& iso) {
    std::tm tm{};
    if (!strptime(iso.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm)) return iso;
    std::time_t t = timegm(&tm);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%d %b %H:%M", &local);
    return text;
}

}  // namespace

void CloudSave::Init(const std::string& addressOverride) {
    State& s = S();
    s = State{};
    s.initialised = true;
    std::string address = addressOverride;
    if (address.empty()) {
        std::string problem;
        if (auto text = engine::Resources().LoadText(kConfigPath)) {
            json j;
            std::string error;
            if (!engine::ParseJsonLimited(*text, j, error)) problem = error;
            else if (!j.is_object() || j.size() != 1 || !j.contains("address") || !j["address"].is_string())
                problem = "it must hold exactly {\"address\": \"http://host:port\"}";
            else address = j["address"].get<std::string>();
        } else {
            problem = "the file is missing";
        }
        if (!problem.empty()) engine::log::Err(kTag, "assets/{}.json: {}; cloud save unavailable", kConfigPath, problem);
    }
    const bool web = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
    if (!address.empty() && (!web || address.size() > 200 || address.find_first_of(" \r\n\t") != std::string::npos)) {
        engine::log::Err(kTag, "\"{}\" is not an http(s) address; cloud save unavailable", address.substr(0, 200));
        address.clear();
    }
    while (!address.empty() && address.back() == '/') address.pop_back();
    s.address = address;
    s.seenSaves = Store().WriteCount();
    s.upHash = Store().GetString(kSynced);
    s.phase = HasAccount() ? PHASE::FETCH_DUE : PHASE::NO_ACCOUNT;
}

void CloudSave::Update(float realDt) {
    State& s = S();
    if (!s.initialised) return;
    engine::Http().Poll();
    if (!IsOn()) return;
    engine::PrefStore& store = Store();
    // Once per save, not every frame: saves of the cloud's own keys alone change nothing, and
    // neither does a save of what the cloud holds, is being sent or has refused. Seen while an
    // upload is out too, so that the newer save follows it.
    if (store.WriteCount() != s.seenSaves) {
        s.seenSaves = store.WriteCount();
        if (HashOf(LocalSave()) != s.upHash) Feed(EVENT::SAVED);
    }
    if (s.phase == PHASE::SYNCED || s.phase == PHASE::REFUSED || s.phase == PHASE::ACCOUNT_REFUSED)
        s.uploadNow = false;  // nothing to hurry
    if (s.busy || s.choice != CHOICE::NONE) return;
    s.sinceUpload += realDt;
    if (s.retryIn > 0) {
        s.retryIn -= realDt;
        if (s.retryIn > 0) return;
    }
    if (s.phase == PHASE::UPLOAD_DUE && !s.uploadNow && s.sinceUpload < UPLOAD_INTERVAL) return;
    Feed(EVENT::GO);
}

// Raises a flag for Update; nothing is sent from here, and a running retry wait still has to end
// first.
void CloudSave::OnFocus(bool gained) {
    if (!gained) S().uploadNow = true;
}

bool CloudSave::IsAvailable() { return !S().address.empty(); }
const std::string& CloudSave::ServiceAddress() { return S().address; }
bool CloudSave::IsSettled() { return IsOn() && HasAccount() && S().choice == CHOICE::NONE; }
bool CloudSave::IsOn() { return IsAvailable() && Store().GetInt(kOn, 0) == 1; }

void CloudSave::SetOn(bool on) {
    if (!IsAvailable()) return;
    Store().SetInt(kOn, on ? 1 : 0);
    Store().Save();
    State& s = S();
    s.seenSaves = Store().WriteCount();
    if (on) {
        // A request still out keeps its course; else the cloud's save is read first.
        if (!cloud_phase::Awaiting(s.phase)) s.phase = HasAccount() ? PHASE::FETCH_DUE : PHASE::NO_ACCOUNT;
        s.retryIn = 0;
        s.reason.clear();
        s.message = "Connecting to the cloud";
    } else {
        s.message.clear();
    }
}

// A failure just sets a message; unlike syncing, it starts no retry wait.
void CloudSave::RequestTransferCode() {
    if (!IsOn() || !HasAccount() || S().busy) return;
    Send("POST", "/v1/transfer", Store().GetString(kToken), {}, {}, [](const engine::HttpResponse& res) {
        auto body = Parse(res.body);
        if (res.status == 201 && body && (*body)["code"].is_string() && (*body)["expires"].is_string()) {
            S().code = (*body)["code"].get<std::string>();
            S().codeExpires = LocalTime((*body)["expires"].get<std::string>());
            S().message = "Enter this code on your other device";
            return;
        }
        S().message = res.status == 0 ? "No connection: try again later" : "The cloud could not make a code";
    });
}

// Works with cloud save off and without an account. Two requests run in turn, the code for an
// account and then that account's save, and the store stays as it was until Choose.
void CloudSave::ClaimCode(const std::string& typed) {
    if (!IsAvailable() || S().busy) return;
    Send("POST", "/v1/transfer/claim", {}, json{{"code", typed}}.dump(), {}, [](const engine::HttpResponse& res) {
        auto body = Parse(res.body);
        if (res.status != 200 || !body || !(*body)["player"].is_string() || !(*body)["token"].is_string()) {
            S().message = res.status == 0     ? "No connection: try again later"
                          : res.status == 401 ? "That code is unknown, used or expired"
                                              : "That is not a transfer code";
            return;
        }
        S().linkPlayer = (*body)["player"].get<std::string>();
        S().linkToken = (*body)["token"].get<std::string>();
        // What the account holds decides the question.
        Send("GET", "/v1/save", S().linkToken, {}, {}, [](const engine::HttpResponse& got) {
            auto saved = got.status == 200 ? Parse(got.body) : std::nullopt;
            auto values = saved && saved->contains("save") ? ValuesOf((*saved)["save"]) : std::nullopt;
            // An account without a save is a valid answer: empty values with version 0, which
            // Choose reads as nothing to take over.
            if (got.status == 404) values = Values{};
            if (!values) {
                S().message = "No connection: try again later";
                S().linkPlayer.clear();
                S().linkToken.clear();
                return;
            }
            std::int64_t version = saved && (*saved)["version"].is_number_integer() ? (*saved)["version"].get<std::int64_t>() : 0;
            AskChoice(CHOICE::LINK, *values, version);
        });
    });
}

void CloudSave::Choose(bool keepThisDevice) {
    State& s = S();
    const CHOICE choice = s.choice;
    if (choice == CHOICE::NONE) return;
    s.choice = CHOICE::NONE;
    if (choice == CHOICE::LINK) {
        if (keepThisDevice) {
            s.message = "This device was not linked";
        } else {
            engine::PrefStore& store = Store();
            // The link and, when the account holds a save, the cloud's progress are one write.
            {
                engine::PrefStore::Transaction link(store);
                store.SetString(kPlayer, s.linkPlayer);
                store.SetString(kToken, s.linkToken);
                store.SetInt(kOn, 1);
                if (s.cloudVersion > 0) {
                    Replace(s.cloudValues, s.cloudVersion);
                } else {
                    store.SetInt(kVersion, 0);
                    store.Save();
                }
            }
            S().seenSaves = store.WriteCount();
            // The new account's course: in step with its save, or this device's goes up first.
            if (s.cloudVersion > 0) Enter({PHASE::SYNCED, ACTION::NONE});
            else Enter({PHASE::UPLOADING, ACTION::UPLOAD_FIRST});
        }
        s.linkPlayer.clear();
        s.linkToken.clear();
        s.cloudValues.clear();
        return;
    }
    Feed(keepThisDevice ? EVENT::KEEP_DEVICE : EVENT::TAKE_CLOUD);
    s.cloudValues.clear();
}

CloudSave::STATUS CloudSave::Status() {
    const State& s = S();
    if (!IsAvailable()) return STATUS::UNAVAILABLE;
    if (s.choice != CHOICE::NONE) return STATUS::CHOICE;
    if (!IsOn()) return STATUS::OFF;
    if (s.offline) return STATUS::OFFLINE;
    switch (s.phase) {
        case PHASE::SYNCED: return STATUS::SYNCED;
        case PHASE::REFUSED:
        case PHASE::ACCOUNT_REFUSED: return STATUS::REFUSED;
        default: return STATUS::SYNCING;
    }
}

CloudSave::CHOICE CloudSave::PendingChoice() { return S().choice; }
CloudSave::Summary CloudSave::LocalSummary() { return SummaryOf(LocalSave()); }
// With no save held this gives the fallbacks: 100 coins, level 1, no stars.
CloudSave::Summary CloudSave::CloudSummary() { return SummaryOf(JsonOf(S().cloudValues)); }
const std::string& CloudSave::TransferCode() { return S().code; }
const std::string& CloudSave::TransferExpires() { return S().codeExpires; }
std::uint64_t CloudSave::ReplacedCount() { return S().replaced; }

// The view can point into S().message, so it holds only until the message changes; copy it to keep
// it.
std::string_view CloudSave::StatusText() {
    if (!IsAvailable()) return "Cloud save is not available";
    if (!S().message.empty()) return S().message;
    return IsOn() ? "Cloud save is on" : "Keep your progress safe in the cloud";
}

json CloudSave::StateJson() {
    static constexpr const char* kStatus[] = {"UNAVAILABLE", "OFF", "SYNCING", "SYNCED", "OFFLINE", "REFUSED", "CHOICE"};
    static constexpr const char* kChoice[] = {"NONE", "CONFLICT", "LINK"};
    const State& s = S();
    return json{{"on", IsOn()},
                {"status", kStatus[static_cast<int>(Status())]},
                {"choice", kChoice[static_cast<int>(s.choice)]},
                {"version", Store().GetInt(kVersion, 0)},
                {"code", s.code},
                {"message", StatusText()},
                {"reason", Status() == STATUS::REFUSED ? s.reason : std::string()}};
}

// Leaves the store alone. Update does nothing afterwards until Init runs again.
void CloudSave::ResetMemory() { S() = State{}; }

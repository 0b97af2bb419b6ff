/*
 * Turns the advertising JSON into an AdsConfig in one pass, or into nothing at all. Load fetches
 * the text and hands it to Parse, which walks the document section by section. The checks return
 * true or false and are chained, so the first one that fails ends the parse. Within an object the
 * key check has to come first, because the later lookups use at(), which throws on a missing key.
 * Values read before a failure sit in a local object that is dropped with it.
 */
#include "ads/ads_config.h"

#include <cmath>
#include <initializer_list>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"

namespace {

using nlohmann::json;

constexpr const char* kPath = "Config/ads";

// Holds a reference to the caller's error string, so the string must outlive the reader. Parse
// empties it beforehand, since Fail keeps text that is already there.
struct Reader {
    std::string& error;

    // Two passes make the key set exact: the first refuses extras, the second refuses gaps. A
    // misspelt "banerId" is therefore reported as unknown, not as a missing "bannerId".
    bool Keys(const json& j, std::string_view where, std::initializer_list<std::string_view> keys) {
        if (!j.is_object()) return Fail(std::string(where) + " is not an object");
        for (auto& [k, v] : j.items()) {
            bool known = false;
            for (auto key : keys) known |= key == k;
            if (!known) return Fail(std::string(where) + " has an unknown key '" + k + "'");
        }
        for (auto key : keys)
            if (!j.contains(key)) return Fail(std::string(where) + " lacks '" + std::string(key) + "'");
        return true;
    }
    // Keeps only the first reason, and returns false so that a check can record its failure and
    // leave in one statement.
    bool Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }
    bool Bool(const json& j, const char* key, bool& out) {
        if (!j.at(key).is_boolean()) return Fail(std::string("'") + key + "' is not true or false");
        out = j.at(key).get<bool>();
        return true;
    }
    bool Number(const json& j, const char* key, double lo, double hi, double& out) {
        const json& v = j.at(key);
        if (!v.is_number()) return Fail(std::string("'") + key + "' is not a number");
        out = v.get<double>();
        // Both bounds are inclusive. The finite test is needed as well, because a NaN compares
        // false with either bound and would slip through.
        if (!std::isfinite(out) || out < lo || out > hi) return Fail(std::string("'") + key + "' is out of range");
        return true;
    }
    // An id: empty (the format off) or up to 100 visible characters without blanks.
    bool Id(const json& j, const char* key, std::string& out) {
        const json& v = j.at(key);
        if (!v.is_string()) return Fail(std::string("'") + key + "' is not a text");
        out = v.get<std::string>();
        if (out.size() > 100) return Fail(std::string("'") + key + "' is too long");
        for (unsigned char c : out)
            if (c <= ' ' || c >= 127 || c == '"' || c == '\'' || c == '\\')
                return Fail(std::string("'") + key + "' holds a character an id cannot have");
        return true;
    }
    // The && order matters: Id may look its key up only after Keys has proved that the key exists.
    bool Units(const json& j, std::string_view where, AdmobUnitIds& out) {
        return Keys(j, where, {"bannerId", "interstitialId", "rewardedId", "appOpenId"}) &&
               Id(j, "bannerId", out.bannerId) && Id(j, "interstitialId", out.interstitialId) &&
               Id(j, "rewardedId", out.rewardedId) && Id(j, "appOpenId", out.appOpenId);
    }
};

// A dotted name of letters, digits and underscores, each part starting with a letter.
bool IsPackageId(const std::string& s) {
    if (s.empty() || s.size() > 150) return false;
    // True at the start and right after a dot, when only a letter may follow. So "a..b" fails at
    // its second dot, "com.1x" at the digit, and "a." at the final return; "game" fails there too,
    // having one part where two are needed.
    bool partStart = true;
    int parts = 1;
    for (char c : s) {
        if (c == '.') {
            if (partStart) return false;
            partStart = true;
            ++parts;
            continue;
        }
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (partStart ? !letter : !(letter || digit || c == '_')) return false;
        partStart = false;
    }
    return !partStart && parts >= 2;
}

bool IsStorePrefix(const std::string& s) {
    if (s.size() > 200) return false;
    // Searching backwards from position 0 can match only at the start, which makes each test a
    // case-sensitive prefix check. An empty string fails here.
    if (s.rfind("https://", 0) != 0 && s.rfind("http://", 0) != 0 && s.rfind("market://", 0) != 0) return false;
    for (unsigned char c : s)
        if (c <= ' ' || c >= 127 || c == '"' || c == '\'' || c == '`' || c == '\\') return false;
    return true;
}

}  // namespace

// In test mode the live id acts only as a switch and its text is never handed out.
AdmobUnitIds AdsConfig::AdmobIdsFor(bool test) const {
    if (!test) return admob;
    // A format switched off by an empty id stays off in test builds.
    AdmobUnitIds ids;
    ids.bannerId = admob.bannerId.empty() ? "" : admobSample.bannerId;
    ids.interstitialId = admob.interstitialId.empty() ? "" : admobSample.interstitialId;
    ids.rewardedId = admob.rewardedId.empty() ? "" : admobSample.rewardedId;
    ids.appOpenId = admob.appOpenId.empty() ? "" : admobSample.appOpenId;
    return ids;
}

std::optional<AdsConfig> AdsConfig::Parse(std::string_view text, std::string& error) {
    error.clear();
    // With the last argument false, malformed text yields a discarded value instead of an
    // exception.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    Reader r{error};
    AdsConfig c;
    if (!r.Keys(j, "the file", {"testMode", "packageId", "storePagePrefix", "admob", "orbitAds", "simulated"}) ||
        !r.Bool(j, "testMode", c.testMode))
        return std::nullopt;
    // The type test must stay in front, because get<std::string>() throws on other types. The
    // value is stored in the same expression that checks it.
    if (!j.at("packageId").is_string() || !IsPackageId(c.packageId = j.at("packageId").get<std::string>())) {
        error = "'packageId' is not a dotted name such as com.studio.game";
        return std::nullopt;
    }
    if (!j.at("storePagePrefix").is_string() ||
        !IsStorePrefix(c.storePagePrefix = j.at("storePagePrefix").get<std::string>())) {
        error = "'storePagePrefix' is not an https, http or market address";
        return std::nullopt;
    }
    const json& a = j.at("admob");
    // Keys also proves that this value is an object, so the lookup of "sampleIds" further down the
    // chain is reached only when it can succeed.
    if (!r.Keys(a, "'admob'", {"bannerId", "interstitialId", "rewardedId", "appOpenId", "sampleIds"}) ||
        !r.Id(a, "bannerId", c.admob.bannerId) || !r.Id(a, "interstitialId", c.admob.interstitialId) ||
        !r.Id(a, "rewardedId", c.admob.rewardedId) || !r.Id(a, "appOpenId", c.admob.appOpenId) ||
        !r.Units(a.at("sampleIds"), "'admob.sampleIds'", c.admobSample))
        return std::nullopt;
    const json& o = j.at("orbitAds");
    if (!r.Keys(o, "'orbitAds'", {"gameId", "sampleGameId"}) || !r.Id(o, "gameId", c.orbitGameId) ||
        !r.Id(o, "sampleGameId", c.orbitSampleGameId))
        return std::nullopt;
    const json& s = j.at("simulated");
    SimulatedAdSettings& sim = c.simulated;
    // Left unset on purpose of the chain below: each is written by its Number call, and a failed
    // call returns before any of them is read.
    double initDelay, loadDelay, reward, skip, closeDelay, banner, micros;
    if (!r.Keys(s, "'simulated'",
                {"fill", "rewardComplete", "primaryEventsOnOtherThread", "initDelaySeconds", "loadDelaySeconds", "rewardSeconds",
                 "skipAfterSeconds", "interstitialCloseDelaySeconds", "bannerHeight", "paidValueMicros",
                 "currencyCode"}) ||
        !r.Bool(s, "fill", sim.fill) || !r.Bool(s, "rewardComplete", sim.rewardComplete) ||
        !r.Bool(s, "primaryEventsOnOtherThread", sim.primaryEventsOnOtherThread) ||
        !r.Number(s, "initDelaySeconds", 0, 60, initDelay) || !r.Number(s, "loadDelaySeconds", 0, 600, loadDelay) ||
        !r.Number(s, "rewardSeconds", 0.1, 120, reward) || !r.Number(s, "skipAfterSeconds", 0, 120, skip) ||
        !r.Number(s, "interstitialCloseDelaySeconds", 0, 60, closeDelay) ||
        !r.Number(s, "bannerHeight", 0, 400, banner) || !r.Number(s, "paidValueMicros", 0, 1e12, micros))
        return std::nullopt;
    if (!s.at("currencyCode").is_string() || s.at("currencyCode").get<std::string>().size() != 3) {
        error = "'currencyCode' is not a three-letter code";
        return std::nullopt;
    }
    // Number also lets fractions through, so the JSON type is tested here. 1500000 passes, while
    // 1.5e6 is refused because the parser stores a number with an exponent as floating point.
    if (!s.at("paidValueMicros").is_number_integer()) {
        error = "'paidValueMicros' is not a whole number";
        return std::nullopt;
    }
    sim.initDelaySeconds = float(initDelay);
    sim.loadDelaySeconds = float(loadDelay);
    sim.rewardSeconds = float(reward);
    sim.skipAfterSeconds = float(skip);
    sim.interstitialCloseDelaySeconds = float(closeDelay);
    sim.bannerHeight = float(banner);
    // The range check capped this at 1e12, well below 2^53, so the trip through double keeps a
    // whole number exact.
    sim.paidValueMicros = (long long)micros;
    sim.currencyCode = s.at("currencyCode").get<std::string>();
    return c;
}

AdsConfig AdsConfig::Load() {
    std::string error;
    if (auto text = engine::Resources().LoadText(kPath)) {
        // A failed parse leaves its reason in error and falls through to the same log line as a
        // missing file.
        if (auto c = Parse(*text, error)) return *c;
    } else {
        error = "the file is missing";
    }
    engine::log::Err("AdsConfig", "assets/{}.json: {}; every ad format is off", kPath, error);
    // The ids, sample ids included, stay empty here, which is what switches the formats off. The
    // two strings set below have the form Parse demands, so callers still get a usable package
    // name and store prefix.
    AdsConfig off;
    off.packageId = "com.tiletrio.game";
    off.storePagePrefix = "https://play.google.com/store/apps/details?id=";
    return off;
}

/*
 * Reads and writes single stored values, turning away those of the wrong kind or outside their
 * range. A read first asks StoredKind what the key holds, then fetches the value or hands the
 * problem to ReportTampered, which logs it unless it repeats the last one for that key. Writes and
 * removals are saved at once. The memory of reports is shared by the readers until ResetReports
 * empties it.
 */
#include "data/config_store.h"

#include <climits>
#include <map>

#include "engine/log.h"
#include "engine/pref_store.h"

namespace config_store {
namespace {

// Problems already reported, by key, so a bad value read every frame logs one line.
std::map<std::string, std::string, std::less<>>& Reported() {
    static std::map<std::string, std::string, std::less<>> reported;
    return reported;
}

enum class Kind { Absent, Int, Text };

// A stored INT_MIN still counts as Int: the second call gives INT_MIN, not INT_MAX. Only a value
// that follows both defaults is a text.
Kind StoredKind(std::string_view key) {
    const engine::PrefStore& p = engine::Prefs();
    if (!p.HasKey(key)) return Kind::Absent;
    // GetInt falls back to its default for a text, so two different defaults tell them apart.
    return p.GetInt(key, INT_MIN) == INT_MIN && p.GetInt(key, INT_MAX) == INT_MAX ? Kind::Text : Kind::Int;
}

}  // namespace

void ReportTampered(std::string_view key, std::string_view problem, std::string_view fallback) {
    auto& reported = Reported();
    const auto it = reported.find(key);
    // Just the latest problem of a key is kept, so a value going 7, 9, 7, all out of range, logs
    // three times.
    if (it != reported.end() && it->second == problem) return;
    reported.insert_or_assign(std::string(key), std::string(problem));
    engine::log::Err("Config", "stored \"{}\": {}; {}", key, problem, fallback);
}

void ResetReports() { Reported().clear(); }

// defaultValue is returned as it stands, without a check against min and max.
int ReadInt(std::string_view key, int defaultValue, int min, int max) {
    switch (StoredKind(key)) {
        case Kind::Absent: return defaultValue;
        case Kind::Text:
            ReportTampered(key, "is a text, not an integer", fmt::format("using {}", defaultValue));
            return defaultValue;
        case Kind::Int: break;
    }
    const int v = engine::Prefs().GetInt(key, defaultValue);
    if (v < min || v > max) {
        ReportTampered(key, fmt::format("{} is outside {}..{}", v, min, max), fmt::format("using {}", defaultValue));
        return defaultValue;
    }
    return v;
}

bool ReadFlag(std::string_view key, bool defaultValue) { return ReadInt(key, defaultValue ? 1 : 0, 0, 1) == 1; }

std::optional<std::string> ReadText(std::string_view key) {
    switch (StoredKind(key)) {
        case Kind::Absent: return std::nullopt;
        case Kind::Int: ReportTampered(key, "is an integer, not a text", "ignored"); return std::nullopt;
        case Kind::Text: break;
    }
    return engine::Prefs().GetString(key);
}

void WriteInt(std::string_view key, int value) {
    engine::PrefStore& p = engine::Prefs();
    p.SetInt(key, value);
    p.Save();
}

void WriteText(std::string_view key, std::string_view value) {
    engine::PrefStore& p = engine::Prefs();
    p.SetString(key, value);
    p.Save();
}

void Remove(std::string_view key) {
    engine::PrefStore& p = engine::Prefs();
    // An absent key returns before Save, so nothing is written for it.
    if (!p.HasKey(key)) return;
    p.DeleteKey(key);
    p.Save();
}

}  // namespace config_store

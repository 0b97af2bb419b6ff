/*
 * Turns JSON animation descriptions into UIAnimation values made of up to four parts: move,
 * rotate, scale and fade. ParseUIAnimation checks the top level and hands each part to ParsePart,
 * and the first error refuses the whole description. UIAnimationData::Load puts a cache keyed by
 * path in front of that, keeping failures as well as successes, and falls back to an instant
 * animation of the kind the caller expects. The kind has to be known before the parts are read,
 * because it decides which keys a part may hold.
 */
#include "ui/ui_animation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/json_limits.h"
#include "engine/log.h"
#include "engine/resources.h"

using nlohmann::json;

namespace {

constexpr std::string_view kLogTag = "UIAnimation";

// Lets the summaries below loop over the parts as 0 to 3. Any other index also yields fade, so a
// new part needs a case here and a higher bound in each loop. The pointer leads into the given
// animation and lives no longer than it.
const UIAnimationPart* Parts(const UIAnimation& a, int i) {
    switch (i) {
        case 0: return &a.move;
        case 1: return &a.rotate;
        case 2: return &a.scale;
        default: return &a.fade;
    }
}

std::optional<UIAnimationKind> ParseKind(std::string_view s) {
    if (s == "show") return UIAnimationKind::Show;
    if (s == "hide") return UIAnimationKind::Hide;
    if (s == "punch") return UIAnimationKind::Punch;
    if (s == "state") return UIAnimationKind::State;
    return std::nullopt;
}

std::optional<UIMoveDirection> ParseDirection(std::string_view s) {
    if (s == "left") return UIMoveDirection::Left;
    if (s == "right") return UIMoveDirection::Right;
    if (s == "top") return UIMoveDirection::Top;
    if (s == "bottom") return UIMoveDirection::Bottom;
    return std::nullopt;
}

// A number that stays finite as the float it is kept in (1e300 is a finite double, an infinite float).
bool IsFiniteNumber(const json& j) {
    if (!j.is_number()) return false;
    const double v = j.get<double>();
    return std::isfinite(v) && std::fabs(v) <= double(std::numeric_limits<float>::max());
}

// With allowUniform a single number fills both axes, so 1.2 gives {1.2, 1.2}. On failure out is
// left as it was.
bool ReadVec2(const json& j, engine::Vec2& out, bool allowUniform) {
    if (allowUniform && IsFiniteNumber(j)) {
        out = {j.get<float>(), j.get<float>()};
        return true;
    }
    if (!j.is_array() || j.size() != 2 || !IsFiniteNumber(j[0]) || !IsFiniteNumber(j[1])) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

enum class PartId { Move, Rotate, Scale, Fade };

// The key holding a part's amount for each kind: show "from", hide "to", state "by" ("to" for
// fade, an alpha is a state of its own), punch "punch".
std::string_view ValueKey(UIAnimationKind kind, PartId part) {
    switch (kind) {
        case UIAnimationKind::Show: return "from";
        case UIAnimationKind::Hide: return "to";
        case UIAnimationKind::State: return part == PartId::Fade ? "to" : "by";
        case UIAnimationKind::Punch: return "punch";
    }
    return "from";
}

// Parses one part; returns an error text (empty when fine).
std::string ParsePart(const json& j, std::string_view name, PartId id, UIAnimationKind kind, UIAnimationPart& p) {
    const std::string prefix = std::string(name) + ".";
    if (!j.is_object()) return std::string(name) + " must be an object";
    const std::string_view valueKey = ValueKey(kind, id);
    const bool punch = kind == UIAnimationKind::Punch;
    if (punch && id == PartId::Fade) return "fade cannot be part of a punch description";

    // Keys are checked before any value is read, so a misspelt or misplaced setting is an error
    // instead of a silent default. The accepted set depends on the kind: "by" passes in the move
    // part of a state but is refused in a show, and "vibrato" passes only in a punch.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const bool known = k == "enabled" || k == "startDelay" || k == "duration" || k == "ease" || k == valueKey ||
                           (punch && (k == "vibrato" || k == "elasticity"));
        if (!known) return prefix + k + " is not a setting of a " + std::string(UIAnimationKindName(kind)) + " part";
    }

    // Being present is enough to switch a part on. One with "enabled": false still has its
    // remaining settings checked, so a mistake in it refuses the description all the same.
    p = UIAnimationPart{};
    p.enabled = true;
    if (j.contains("enabled")) {
        if (!j["enabled"].is_boolean()) return prefix + "enabled must be true or false";
        p.enabled = j["enabled"].get<bool>();
    }
    for (auto [key, field] : {std::pair{"startDelay", &p.startDelay}, std::pair{"duration", &p.duration}}) {
        // The key must be known to exist before the lookup: operator[] on a const json object does
        // not insert a missing key, and using it for one is undefined.
        if (!j.contains(key)) continue;
        const json& v = j[key];
        if (!IsFiniteNumber(v) || v.get<double>() < 0) return prefix + key + " must be a number >= 0 (seconds)";
        *field = v.get<float>();
    }
    if (j.contains("ease")) {
        const json& v = j["ease"];
        // A value that is not a string becomes nullopt here, so it ends in the same message as an
        // unknown curve name.
        auto ease = v.is_string() ? engine::ParseEase(v.get<std::string>()) : std::nullopt;
        if (!ease) return prefix + "ease must be the name of an easing curve (e.g. \"OutBack\")";
        p.ease = *ease;
    }
    if (punch) {
        if (j.contains("vibrato")) {
            const json& v = j["vibrato"];
            // Only JSON integers pass, so 5.0 is refused although it is whole. The range is tested
            // as long long before the value is narrowed to int, so a huge number cannot wrap into
            // the accepted range.
            if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 100)
                return prefix + "vibrato must be a whole number from 0 to 100";
            p.vibrato = v.get<int>();
        }
        if (j.contains("elasticity")) {
            const json& v = j["elasticity"];
            if (!IsFiniteNumber(v) || v.get<double>() < 0) return prefix + "elasticity must be a number >= 0";
            p.elasticity = v.get<float>();
        }
    }

    // Amount defaults: a show comes from nothing (scale 0, alpha 0), a hide goes to nothing,
    // a state keeps full alpha unless told otherwise, offsets are 0.
    if (id == PartId::Fade) p.amount = kind == UIAnimationKind::State ? 1.f : 0.f;
    // Leaving the amount out is no error: the defaults stand. A hide whose fade has only a
    // duration therefore ends at alpha 0.
    if (!j.contains(valueKey)) return {};
    const json& v = j[valueKey];
    const std::string where = prefix + std::string(valueKey);
    switch (id) {
        case PartId::Move:
            // Direction words work only for show and hide. In a state or punch a string falls
            // through to ReadVec2, which refuses it because it is not an array. A word sets
            // direction and leaves vec at its default; a pair does the reverse.
            if (v.is_string() && (kind == UIAnimationKind::Show || kind == UIAnimationKind::Hide)) {
                auto dir = ParseDirection(v.get<std::string>());
                if (!dir) return where + " must be [x, y] or one of \"left\", \"right\", \"top\", \"bottom\"";
                p.direction = *dir;
            } else if (!ReadVec2(v, p.vec, false)) {
                return kind == UIAnimationKind::Show || kind == UIAnimationKind::Hide
                           ? where + " must be [x, y] or one of \"left\", \"right\", \"top\", \"bottom\""
                           : where + " must be [x, y]";
            }
            break;
        case PartId::Scale:
            if (!ReadVec2(v, p.vec, true)) return where + " must be a number or [x, y]";
            break;
        case PartId::Rotate:
            if (!IsFiniteNumber(v)) return where + " must be a number (degrees)";
            p.amount = v.get<float>();
            break;
        case PartId::Fade:
            if (!IsFiniteNumber(v) || v.get<double>() < 0 || v.get<double>() > 1)
                return where + " must be an alpha from 0 to 1";
            p.amount = v.get<float>();
            break;
    }
    return {};
}

// What one file gave when it was read. A kind mismatch is not stored in error, since it depends on
// what each caller expects.
struct CacheEntry {
    std::shared_ptr<const UIAnimation> animation;  // null when refused
    std::string error;
    // What is wrong with the file has been said: once, however many controls load it.
    bool reported = false;
};

// The transparent comparator std::less<> lets Load search with a string_view without building a
// std::string for each lookup.
std::map<std::string, CacheEntry, std::less<>>& Cache() {
    static std::map<std::string, CacheEntry, std::less<>> cache;
    return cache;
}

}  // namespace

std::string_view UIAnimationKindName(UIAnimationKind kind) {
    switch (kind) {
        case UIAnimationKind::Show: return "show";
        case UIAnimationKind::Hide: return "hide";
        case UIAnimationKind::Punch: return "punch";
        case UIAnimationKind::State: return "state";
    }
    return "show";
}

bool UIAnimation::IsEnabled() const {
    for (int i = 0; i < 4; ++i)
        if (Parts(*this, i)->enabled) return true;
    return false;
}

// The earliest delay among the enabled parts: 0.3 and 0.1 give 0.1. The any flag is needed because
// best starts at 0, which would otherwise win every min. With no part enabled the result is 0.
float UIAnimation::StartDelay() const {
    bool any = false;
    float best = 0;
    for (int i = 0; i < 4; ++i) {
        const UIAnimationPart* p = Parts(*this, i);
        if (!p->enabled) continue;
        best = any ? std::min(best, p->startDelay) : p->startDelay;
        any = true;
    }
    return best;
}

float UIAnimation::TotalDuration() const {
    float best = 0;
    for (int i = 0; i < 4; ++i) {
        const UIAnimationPart* p = Parts(*this, i);
        if (p->enabled) best = std::max(best, p->End());
    }
    return best;
}

UIAnimation UIAnimation::Instant(UIAnimationKind kind) {
    UIAnimation a;
    a.kind = kind;
    a.move.enabled = true;  // offset 0, duration 0: the events come, nothing moves
    a.move.ease = engine::Ease::Linear;
    return a;
}

// Either animation or error is filled in the result. Parts are parsed into a local value that is
// copied out only after the last one succeeds, so a half-read description never reaches the
// caller.
UIAnimationParseResult ParseUIAnimation(std::string_view text) {
    UIAnimationParseResult r;
    json j;
    // A description is two levels deep (parts, then a pair of numbers); deeper is not ours.
    if (!engine::ParseJsonLimited(text, j, r.error, kUIAnimationMaxDepth)) return r;
    if (!j.is_object()) {
        r.error = "the description must be a JSON object";
        return r;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k != "kind" && k != "move" && k != "rotate" && k != "scale" && k != "fade" && k != "about") {
            r.error = k + " is not a key of a description (kind, move, rotate, scale, fade, about)";
            return r;
        }
    }
    if (j.contains("about") && !j["about"].is_string()) {
        r.error = "about must be a text";
        return r;
    }
    if (!j.contains("kind") || !j["kind"].is_string()) {
        r.error = "kind is missing (one of \"show\", \"hide\", \"punch\", \"state\")";
        return r;
    }
    auto kind = ParseKind(j["kind"].get<std::string>());
    if (!kind) {
        r.error = "kind must be one of \"show\", \"hide\", \"punch\", \"state\"";
        return r;
    }
    UIAnimation a;
    a.kind = *kind;
    const std::pair<const char*, std::pair<PartId, UIAnimationPart*>> parts[] = {
        {"move", {PartId::Move, &a.move}},
        {"rotate", {PartId::Rotate, &a.rotate}},
        {"scale", {PartId::Scale, &a.scale}},
        {"fade", {PartId::Fade, &a.fade}},
    };
    // A part that is not mentioned keeps the defaults of UIAnimationPart. The order of the table
    // decides which error is reported when several parts are wrong.
    for (auto& [name, part] : parts) {
        if (!j.contains(name)) continue;
        std::string err = ParsePart(j[name], name, part.first, a.kind, *part.second);
        if (!err.empty()) {
            r.error = std::move(err);
            return r;
        }
    }
    r.animation = a;
    return r;
}

// Returns data with a description in every case, so a bad file costs the effect but not the
// caller's flow. The expected kind is not part of the cache key: the same file may be asked for as
// a show and then as a hide, and the kind is judged on each call.
UIAnimationData UIAnimationData::Load(std::string_view path, UIAnimationKind expected) {
    UIAnimationData d;
    d.path_ = std::string(path);
    auto& cache = Cache();
    auto it = cache.find(path);
    if (it == cache.end()) {
        CacheEntry entry;
        if (auto text = engine::Resources().LoadText(path)) {
            UIAnimationParseResult parsed = ParseUIAnimation(*text);
            if (parsed.animation)
                entry.animation = std::make_shared<const UIAnimation>(*parsed.animation);
            else
                entry.error = std::move(parsed.error);
        } else {
            // The resources have said why the file cannot be read.
            entry.error = "no such description file";
            entry.reported = true;
        }
        // Failures are stored too, so a missing or refused file is not read again until the cache
        // is cleared.
        it = cache.emplace(std::string(path), std::move(entry)).first;
    }
    CacheEntry& entry = it->second;
    // Works on a copy, so that a mismatch found for this caller does not mark the cached file as
    // bad for callers that expect its real kind.
    std::string error = entry.error;
    if (entry.animation && entry.animation->kind != expected)
        error = "it is a " + std::string(UIAnimationKindName(entry.animation->kind)) + " description where a " +
                std::string(UIAnimationKindName(expected)) + " one is needed";
    if (!error.empty()) {
        if (!entry.reported)
            engine::log::Err(kLogTag, "{}: description refused: {}; playing it as an instant {} animation", path,
                             error, UIAnimationKindName(expected));
        entry.reported = true;
        d.description_ = std::make_shared<const UIAnimation>(UIAnimation::Instant(expected));
        d.fallback_ = true;
        return d;
    }
    // Shares the cached description instead of copying it; it is const, so no holder can change it
    // for the others.
    d.description_ = it->second.animation;
    return d;
}

// Bypasses the cache and the kind check: the caller vouches for the description, and the label
// takes the place of a path.
UIAnimationData UIAnimationData::FromDescription(UIAnimation animation, std::string label) {
    UIAnimationData d;
    d.path_ = std::move(label);
    d.description_ = std::make_shared<const UIAnimation>(std::move(animation));
    return d;
}

// The next Load of each path reads its file again and may report its errors again. Data loaded
// earlier keeps its old description alive through its own shared_ptr and does not pick up the new
// one.
void ClearUIAnimationCache() { Cache().clear(); }

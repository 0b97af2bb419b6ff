/*
 * Checks incoming JSON in two steps that keep no state between calls: ParseBody turns text into a
 * value, and SaveShapeProblem judges an already parsed value key by key. Repeated keys have to be
 * caught in the first step, while the parser still reports them one by one, since the finished
 * object holds a key just once. Problems come back as message text, with keys passed through Shown
 * before they are quoted.
 */
#include "save_shape.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/json_limits.h"

namespace cloud {
namespace {

// Keys are shown in messages: cut and made printable, so a hostile key cannot break a log line.
std::string Shown(const std::string& key) {
    // Cuts by bytes, not characters, and replaces each byte outside printable ASCII, so one
    // two-byte letter shows as two question marks. Quotes and backslashes go too, because the
    // messages put the key in quotes.
    std::string out;
    for (char c : key.substr(0, kMaxKeyChars)) {
        auto u = static_cast<unsigned char>(c);
        out.push_back(u >= 0x20 && u < 0x7f && c != '"' && c != '\\' ? c : '?');
    }
    return out;
}

// The code points of text, or nothing when it is not valid UTF-8 (overlong forms, surrogates
// and values past U+10FFFF are not). The JSON reader refuses such texts already; a save made
// some other way is held to the same rule.
std::optional<std::vector<char32_t>> CodePoints(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the number of bytes to follow, its own share of the bits and the
        // least value that needs this length. C3 A9 gives extra = 1 and cp = 3, then 3 * 64 + 0x29
        // = 0xE9. A stray continuation byte (80 to BF) or a lead from F8 up matches no branch and
        // fails.
        std::size_t extra = 0;
        char32_t cp = 0, least = 0;
        if (lead < 0x80) cp = lead;
        else if ((lead & 0xE0) == 0xC0) extra = 1, cp = lead & 0x1F, least = 0x80;
        else if ((lead & 0xF0) == 0xE0) extra = 2, cp = lead & 0x0F, least = 0x800;
        else if ((lead & 0xF8) == 0xF0) extra = 3, cp = lead & 0x07, least = 0x10000;
        else return std::nullopt;
        // The last byte to read is at i + extra, so a sequence cut off by the end of the text is
        // refused before the loop could read past it.
        if (i + extra >= text.size() && extra > 0) return std::nullopt;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        // least catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
        // reach.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Why a key may not stand in a save, or empty.
std::string KeyProblem(const std::string& key) {
    // Validity comes first, since the length limit counts code points, not bytes.
    const auto points = CodePoints(key);
    if (!points) return fmt::format("the key \"{}\" is not valid UTF-8", Shown(key));
    if (points->empty() || points->size() > kMaxKeyChars)
        return fmt::format("keys are 1 to {} characters", kMaxKeyChars);
    for (char32_t cp : *points)
        if (IsControl(cp)) return fmt::format("the key \"{}\" holds a control character", Shown(key));
    return {};
}

}  // namespace

bool ParseBody(std::string_view text, nlohmann::json& out, std::string& error) {
    out = nullptr;
    // Depth is measured on the raw text, before a tree is built from it.
    if (engine::JsonNestingDepth(text) > engine::kJsonMaxDepth) {
        error = fmt::format("nested deeper than {} levels", engine::kJsonMaxDepth);
        return false;
    }
    // The keys of each object being read, innermost last.
    std::vector<std::set<std::string, std::less<>>> open;
    std::optional<std::string> twice;
    auto seeKeys = [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        // Each object gets its own set, so {"a":{"b":1},"b":2} passes while {"a":1,"a":2} fails on
        // the second insert. Only the first repeated key is remembered.
        if (event == Event::object_start) open.emplace_back();
        else if (event == Event::object_end && !open.empty()) open.pop_back();
        else if (event == Event::key && !open.empty() && !twice &&
                 !open.back().insert(parsed.get<std::string>()).second)
            twice = parsed.get<std::string>();
        // True keeps the value; false would make the parser discard it.
        return true;
    };
    try {
        out = nlohmann::json::parse(text.begin(), text.end(), seeKeys);
    } catch (const nlohmann::json::exception& e) {
        out = nullptr;
        error = text.empty() ? std::string("empty text") : fmt::format("not valid JSON ({})", e.what());
        return false;
    }
    // Looked at only after a full parse, so broken JSON is reported ahead of a repeated key.
    if (twice) {
        out = nullptr;
        error = fmt::format("holds the key \"{}\" twice", Shown(*twice));
        return false;
    }
    return true;
}

std::string SaveShapeProblem(const nlohmann::json& save) {
    if (!save.is_object()) return "\"save\" must be an object";
    if (save.size() > kMaxKeys) return fmt::format("a save holds at most {} keys", kMaxKeys);
    for (const auto& [key, value] : save.items()) {
        if (std::string problem = KeyProblem(key); !problem.empty()) return problem;
        if (value.is_number_integer()) {
            // Unsigned values are compared as unsigned: read as a signed 64-bit number,
            // 18446744073709551615 would turn into -1 and seem to fit.
            bool fits = value.is_number_unsigned()
                ? value.get<std::uint64_t>() <= std::uint64_t{std::numeric_limits<std::int32_t>::max()}
                : value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                      value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
            if (!fits) return fmt::format("\"{}\" is out of the 32-bit range", Shown(key));
        } else if (value.is_string()) {
            // Counted in bytes, unlike key lengths.
            if (value.get_ref<const std::string&>().size() > kMaxTextBytes)
                return fmt::format("\"{}\" is longer than {} bytes", Shown(key), kMaxTextBytes);
        } else {
            // Fractions, booleans, null, arrays and nested objects end here; so does 1.0, which
            // the parser stores as a floating-point number.
            return fmt::format("\"{}\" must be an integer or a text", Shown(key));
        }
    }
    return {};
}

}  // namespace cloud

/*
 * Turns a map of integers and texts into the bytes of a preference file and reads such bytes back.
 * Setting a value through Put also rebuilds its cached JSON text, SerializeValues joins those
 * texts, and BuildFile wraps the result with a version and a checksum. ParseFile goes the other
 * way and verifies by encoding again: it runs the parsed values through the same encoder and
 * compares hashes, so reading and writing must agree on the encoding byte for byte. The functions
 * keep no state of their own between calls.
 */
#include "engine/pref_file.h"

#include <fmt/format.h>

#include <charconv>
#include <climits>
#include <cstdint>
#include <optional>
#include <nlohmann/json.hpp>

#include "engine/json_limits.h"

namespace engine::pref_file {
namespace {

constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// Passing an earlier result as h continues that hash, so hashing "ab" equals hashing "b" with the
// hash of "a" as the start. BodyChecksum uses this to add a closing brace without copying the
// body.
uint64_t Fnv1a64(std::string_view bytes, uint64_t h = kFnvOffset) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= kFnvPrime;
    }
    return h;
}

void AppendHex64(std::string& out, uint64_t v) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // Goes from the top four bits down and keeps leading zeros, so the result is always 16 digits:
    // 255 gives fourteen zeros and then ff. ParseFile compares checksums as text, so width and
    // lower case both matter.
    for (int shift = 60; shift >= 0; shift -= 4) out.push_back(kDigits[(v >> shift) & 0xF]);
}

std::string Hex64(uint64_t v) {
    std::string s;
    AppendHex64(s, v);
    return s;
}

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not valid.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    size_t len = 0;
    // Bounds for the second byte only; later bytes may span the full 0x80 to 0xBF. The narrowed
    // cases bar overlong forms (after 0xE0 and 0xF0) and code points above U+10FFFF (after 0xF4).
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c == 0xE0) len = 3, lo = 0xA0;
    else if (c >= 0xE1 && c <= 0xEC) len = 3;
    else if (c == 0xED) len = 3, hi = 0x9F;  // no UTF-16 surrogates
    else if (c >= 0xEE && c <= 0xEF) len = 3;
    else if (c == 0xF0) len = 4, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) len = 4;
    else if (c == 0xF4) len = 4, hi = 0x8F;
    else return 0;
    // Must come before the reads below, which would otherwise run past the end when a sequence is
    // cut short.
    if (i + len > s.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (size_t k = 2; k < len; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return len;
}

// Copies unescaped spans in one piece and breaks them only at a quote, a backslash or a control
// byte. Bytes from 0x80 up pass through unchanged, so the output is valid JSON only if s is valid
// UTF-8.
void AppendJsonString(std::string& out, std::string_view s) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out.push_back('"');
    size_t run = 0;  // start of the pending span that needs no escaping
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out.push_back(kDigits[c >> 4]);
                out.push_back(kDigits[c & 0xF]);
        }
    }
    // Adds what follows the last escaped character, or the whole text when nothing needed
    // escaping.
    out.append(s.data() + run, s.size() - run);
    out.push_back('"');
}

// The entry's text without its checksum and closing brace: "key":{"i":5 or "key":{"s":"text".
void EncodeBody(std::string_view key, const Value& value, std::string& out) {
    out.clear();
    AppendJsonString(out, key);
    if (const int* i = std::get_if<int>(&value)) {
        // The longest int, -2147483648, takes 11 characters, so the conversion cannot run out of
        // room.
        char digits[16];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, *i);
        (void)ec;
        out += ":{\"i\":";
        out.append(digits, end);
    } else {
        out += ":{\"s\":";
        AppendJsonString(out, std::get<std::string>(value));
    }
}

// The value's own checksum: FNV-1a 64 of "key":{"i":5} (the body and its closing brace).
uint64_t BodyChecksum(std::string_view body) { return Fnv1a64("}", Fnv1a64(body)); }

void Encode(Entry& e, std::string_view key) {
    EncodeBody(key, e.value, e.json);
    // Has to be taken while json holds just the body; once the "c" member is appended, the hash
    // would cover itself.
    const uint64_t sum = BodyChecksum(e.json);
    e.json += ",\"c\":\"";
    AppendHex64(e.json, sum);
    e.json += "\"}";
}

// A key as it may appear in a log line: escaped and cut short, since a damaged file may hold anything.
std::string Printable(std::string_view key) {
    std::string out;
    AppendJsonString(out, key.substr(0, 40));
    // Inserts before the closing quote, so the shortened key still ends in one.
    if (key.size() > 40) out.insert(out.size() - 1, "...");
    return out;
}

// The 32-bit integer of an "i" member, or nothing.
std::optional<int> Int32Of(const nlohmann::json& j) {
    // Unsigned numbers above INT64_MAX come back wrapped, so test the kind first.
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        // 2147483647 is accepted and 2147483648 yields nothing, rather than being narrowed to a
        // negative number.
        if (u <= uint64_t(INT_MAX)) return int(u);
        return std::nullopt;
    }
    // Only signed numbers get this far. A number parsed as floating point, such as 5.0, is not an
    // integer here and yields nothing.
    if (j.is_number_integer()) {
        const int64_t v = j.get<int64_t>();
        if (v >= INT_MIN && v <= INT_MAX) return int(v);
    }
    return std::nullopt;
}

}  // namespace

void Put(ValueMap& values, std::string_view key, int v) {
    auto it = values.find(key);
    // The map's transparent comparison lets the lookup use the view directly; a string for the key
    // is built only when the key is new.
    if (it == values.end()) it = values.emplace(std::string(key), Entry{}).first;
    it->second.value = v;
    Encode(it->second, it->first);
}

void Put(ValueMap& values, std::string_view key, std::string_view text) {
    auto it = values.find(key);
    if (it == values.end()) it = values.emplace(std::string(key), Entry{}).first;
    // Assigning into an existing text keeps its capacity; a stored integer is replaced by a new
    // string instead.
    if (auto* s = std::get_if<std::string>(&it->second.value)) s->assign(text);
    else it->second.value = std::string(text);
    Encode(it->second, it->first);
}

void SerializeValues(const ValueMap& values, std::string& out) {
    out.clear();
    out.push_back('{');
    bool first = true;
    // The map's sorted order makes the output depend only on the contents, not on the order of the
    // Put calls. ParseFile needs that to rebuild the same text.
    for (const auto& entry : values) {
        if (!first) out.push_back(',');
        first = false;
        out += entry.second.json;
    }
    out.push_back('}');
}

void BuildFile(std::string_view valuesText, std::string& out) {
    out.clear();
    // With a one-digit format the surrounding text takes 53 bytes, so 64 spare bytes avoid a
    // second allocation.
    out.reserve(valuesText.size() + 64);
    out += "{\"format\":";
    out += std::to_string(kFormat);
    out += ",\"checksum\":\"";
    AppendHex64(out, Fnv1a64(valuesText));
    out += "\",\"values\":";
    out += valuesText;
    out += "}\n";
}

ParseReport ParseFile(std::string_view bytes, ValueMap& values) {
    values.clear();
    ParseReport report;
    // Also drops values already stored, since a format 1 file can fail after some or all of its
    // entries were taken.
    auto refuse = [&](std::string why) {
        values.clear();
        report.readable = false;
        report.badValues.clear();
        report.problem = std::move(why);
        return report;
    };
    if (bytes.empty()) return refuse("empty file");
    nlohmann::json doc;
    std::string error;
    // The file is three levels deep; anything much deeper is not ours.
    if (!ParseJsonLimited(bytes, doc, error, 8)) return refuse(error);
    if (!doc.is_object()) return refuse("not a JSON object");
    const auto format = doc.find("format");
    if (format == doc.end()) return refuse("no format version");
    const std::optional<int> version = format->is_number_integer() ? Int32Of(*format) : std::nullopt;
    if (!version || (*version != 1 && *version != kFormat))
        return refuse(fmt::format("unknown format {}", format->dump().substr(0, 40)));
    const auto checksum = doc.find("checksum");
    if (checksum == doc.end() || !checksum->is_string()) return refuse("no checksum");
    const auto valuesJson = doc.find("values");
    if (valuesJson == doc.end() || !valuesJson->is_object()) return refuse("no values object");
    const bool legacy = *version == 1;

    for (const auto& item : valuesJson->items()) {
        // Named, not bound: the lambda below refers to the key.
        const std::string& key = item.key();
        const nlohmann::json& entry = item.value();
        // False means the caller must refuse the whole file (format 1); true means the fault is
        // recorded and only this entry is skipped.
        auto bad = [&](std::string problem) {
            if (legacy) return false;
            report.badValues.push_back({Printable(key), std::move(problem)});
            return true;
        };
        // The count is exact, so an extra member makes the entry bad. In format 2, {"i":5,"s":"x"}
        // passes this test but is caught below for lacking "c".
        const size_t members = legacy ? 1 : 2;
        if (!entry.is_object() || entry.size() != members) {
            if (!bad("has the wrong shape")) return refuse(fmt::format("value of {} has the wrong shape", Printable(key)));
            continue;
        }
        const auto i = entry.find("i");
        const auto s = entry.find("s");
        std::optional<int> asInt;
        if (i != entry.end()) {
            asInt = Int32Of(*i);
            if (!asInt) {
                if (!bad("is not a 32-bit integer"))
                    return refuse(fmt::format("value of {} is not a 32-bit integer", Printable(key)));
                continue;
            }
        } else if (s == entry.end() || !s->is_string()) {
            if (!bad("is neither an integer nor a text"))
                return refuse(fmt::format("value of {} is neither an integer nor a text", Printable(key)));
            continue;
        }
        // These entries are stored unverified; the file checksum at the end decides whether they
        // stay. Put gives them format 2 text, so the next save writes them in that format.
        if (legacy) {
            if (asInt) Put(values, key, *asInt);
            else Put(values, key, s->get_ref<const std::string&>());
            continue;
        }
        const auto c = entry.find("c");
        if (c == entry.end() || !c->is_string()) {
            bad("has no checksum");
            continue;
        }
        Entry e;
        if (asInt) e.value = *asInt;
        else e.value = s->get<std::string>();
        std::string body;
        // The hash covers the re-encoded value, not the file's own spelling, so different
        // whitespace or escapes do no harm. As the key is part of the body, a value moved under
        // another key fails too.
        EncodeBody(key, e.value, body);
        if (c->get_ref<const std::string&>() != Hex64(BodyChecksum(body))) {
            bad("does not match its checksum");
            continue;
        }
        // Fills in the cached text, which SerializeValues reads both below and at the next save.
        Encode(e, key);
        values.insert_or_assign(key, std::move(e));
    }

    std::string canonical;
    if (legacy) {
        // The first format's values object: the same entries without their checksums.
        canonical = "{";
        std::string body;
        for (const auto& [key, e] : values) {
            // A length above 1 means an entry already follows the opening brace.
            if (canonical.size() > 1) canonical += ',';
            EncodeBody(key, e.value, body);
            canonical += body;
            canonical += '}';
        }
        canonical += '}';
    } else {
        SerializeValues(values, canonical);
    }
    // Compares against text rebuilt from the accepted values, so an entry missing from the file
    // shows up here even though the remaining ones verify.
    const bool matches = checksum->get_ref<const std::string&>() == Hex64(Fnv1a64(canonical));
    if (legacy && !matches) return refuse("checksum mismatch");
    // With values left out the file checksum cannot match; it only tells more when none was.
    report.checksumMismatch = !matches && report.badValues.empty();
    report.readable = true;
    return report;
}

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t len = Utf8SequenceLength(s, i);
        // A zero length must end the loop, as i would never advance. An empty string counts as
        // valid.
        if (len == 0) return false;
        i += len;
    }
    return true;
}

void MakeValidUtf8(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        const size_t len = Utf8SequenceLength(in, i);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            // Moves on by one byte only, so a valid character right after the bad byte survives:
            // E2 82 41 becomes two replacement marks and then "A". Each mark is three bytes, so
            // out can outgrow its reservation.
            ++i;
        } else {
            out.append(in.data() + i, len);
            i += len;
        }
    }
}

}  // namespace engine::pref_file

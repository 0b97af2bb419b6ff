#pragma once
// The preference file's format, apart from the disk work: encoding values, and reading a file's
// bytes back with every kind of damage told apart.
//
// File "prefs.json" (format 2):
//   {"format":2,"checksum":"<16 hex>","values":{"coin":{"i":250,"c":"<16 hex>"},
//    "levelStar":{"s":"[...]","c":"<16 hex>"}}}
// Each value carries its own checksum, FNV-1a 64 of its text without it ("coin":{"i":250}), so
// damage to one value costs that value only. The file checksum is FNV-1a 64 of the values object
// exactly as written (keys in byte order, no whitespace). Format 1 files (no value checksums) are
// still read: there the file checksum is the only check, and any fault refuses the whole file.
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::pref_file {

inline constexpr int kFormat = 2;

using Value = std::variant<int, std::string>;
/// A value with its canonical text ("key":{"i":5,"c":"…"}), kept up to date by every setter so
/// that a save only joins the pieces instead of escaping every text again.
struct Entry {
    Value value;
    std::string json;
};
using ValueMap = std::map<std::string, Entry, std::less<>>;

/// Sets key (already valid UTF-8) to an integer, reusing the old storage.
void Put(ValueMap& values, std::string_view key, int value);
/// Sets key (already valid UTF-8) to a text (valid UTF-8), reusing the old storage.
void Put(ValueMap& values, std::string_view key, std::string_view text);
/// The canonical values object, the part the file checksum covers.
void SerializeValues(const ValueMap& values, std::string& out);
/// The whole file around an already serialized values object.
void BuildFile(std::string_view valuesText, std::string& out);

/// One value that could not be taken from a file.
struct BadValue {
    std::string key;      ///< as found (made printable)
    std::string problem;  ///< e.g. "does not match its checksum"
};

/// What reading a file's bytes found.
struct ParseReport {
    /// False when the bytes are not a preference file at all (not JSON, too deep, no format,
    /// no values object, an unknown format, or a format 1 file that does not verify): nothing
    /// was read and problem says why.
    bool readable = false;
    std::string problem;
    /// Values left out of a readable file, one per key; every other value was read.
    std::vector<BadValue> badValues;
    /// The file checksum does not match, though no value was found damaged (a value removed).
    bool checksumMismatch = false;
    /// True when the file needs no repair.
    bool Clean() const { return readable && badValues.empty() && !checksumMismatch; }
};

/// Reads a file's bytes into values (emptied first). Never throws.
ParseReport ParseFile(std::string_view bytes, ValueMap& values);

/// True when s is valid UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view s);
/// out = in with each byte that is not part of valid UTF-8 replaced by U+FFFD.
void MakeValidUtf8(std::string_view in, std::string& out);

}  // namespace engine::pref_file

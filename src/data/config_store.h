#pragma once
// Checked access to the player's stored values, shared by the Config sources. A stored value of
// the wrong type or outside its range is outside tampering: it is reported once per key and
// value with a "Config" error line, and the caller's default is used instead.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace config_store {

// The integer under key; defaultValue when absent, not an integer, or outside [min, max].
int ReadInt(std::string_view key, int defaultValue, int min, int max);
// A stored 1/0 switch; defaultValue when absent or anything else.
bool ReadFlag(std::string_view key, bool defaultValue);
// The text under key, or nothing when absent; a value that is not a text is reported.
std::optional<std::string> ReadText(std::string_view key);

// Store and save at once.
void WriteInt(std::string_view key, int value);
void WriteText(std::string_view key, std::string_view value);
// Removes key and saves.
void Remove(std::string_view key);

// Logs "<key>: <problem>; <fallback>" once for this key and problem.
void ReportTampered(std::string_view key, std::string_view problem, std::string_view fallback);
// Forgets what was reported (a fresh process).
void ResetReports();

}  // namespace config_store

#pragma once
// Tagged debug log on standard error. The game switches it off at start; `--log` keeps it on.
#include <fmt/format.h>
#include <string_view>

namespace engine::log {

/// Switches the debug log on or off (lines written while off are dropped).
void SetEnabled(bool enabled);
/// When forced, SetEnabled(false) is ignored (the `--log` flag).
void SetForcedOn(bool forced);
bool IsEnabled();
/// Writes one line "[tag] message" when the log is on.
void Write(std::string_view tag, std::string_view message);
/// Writes an error line; errors are written even while the debug log is off.
void Error(std::string_view tag, std::string_view message);

template <class... Args>
void Info(std::string_view tag, fmt::format_string<Args...> f, Args&&... args) {
    if (IsEnabled()) Write(tag, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void Err(std::string_view tag, fmt::format_string<Args...> f, Args&&... args) {
    Error(tag, fmt::format(f, std::forward<Args>(args)...));
}

/// Tests can capture lines: every written line (enabled or not, errors included) goes to the sink.
using Sink = void (*)(std::string_view tag, std::string_view message, void* user);
void SetSink(Sink sink, void* user);

}  // namespace engine::log

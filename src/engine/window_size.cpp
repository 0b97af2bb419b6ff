/*
 * Picks the first window's size from the display and keeps the player's later size as one line of
 * text. ReadRememberedWindowSize hands back the bytes unchecked; ParseWindowSize is the step that
 * tests them against the display, so a size saved on a larger screen comes back as nullopt.
 */
#include "engine/window_size.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "engine/file_read.h"
#include "engine/file_write.h"
#include "engine/log.h"

namespace engine {

WindowSize DefaultWindowSize(int usableW, int usableH) {
    // On a usable area of 1920 x 1040, h is 936 and w is 526, the half point being cut off by the
    // integer division.
    int h = usableH * kWindowHeightPercent / 100;
    int w = h * 9 / 16;
    // A narrow display sets the width instead: with 400 points across, the window becomes 400 x
    // 711.
    if (w > usableW) {
        w = usableW;
        h = w * 16 / 9;
    }
    // The minimum wins over the display, so a usable area 100 points wide still gives 180 x 320.
    return {std::max(w, kMinWindowSize.width), std::max(h, kMinWindowSize.height)};
}

std::optional<WindowSize> ParseWindowSize(std::string_view text, int usableW, int usableH) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    const size_t space = text.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    auto number = [](std::string_view s, int& out) {
        // Six digits at most keep the value inside an int. The digit test is needed because
        // from_chars would take a minus sign and would stop without an error at a later stray
        // character, as in "960 1".
        if (s.empty() || s.size() > 6) return false;
        for (char c : s)
            if (c < '0' || c > '9') return false;
        return std::from_chars(s.data(), s.data() + s.size(), out).ec == std::errc{};
    };
    WindowSize size;
    if (!number(text.substr(0, space), size.width) || !number(text.substr(space + 1), size.height)) return std::nullopt;
    if (size.width < kMinWindowSize.width || size.height < kMinWindowSize.height) return std::nullopt;
    if (size.width > usableW || size.height > usableH) return std::nullopt;
    return size;
}

std::string FormatWindowSize(WindowSize size) { return fmt::format("{} {}\n", size.width, size.height); }

std::filesystem::path WindowSizeFile(const std::filesystem::path& dataDir) { return dataDir / "window_size"; }

std::string ReadRememberedWindowSize(const std::filesystem::path& dataDir) {
    std::string bytes;
    const FileReadResult r = ReadRegularFile(WindowSizeFile(dataDir), 64, bytes);
    // No file is the normal state before a size was remembered, so it is not logged.
    if (r.status == FileReadStatus::Missing) return {};
    if (!r.Ok()) {
        log::Err("Window", "the remembered window size cannot be read ({}); opening at the display's size", r.error);
        return {};
    }
    return bytes;
}

void RememberWindowSize(const std::filesystem::path& dataDir, WindowSize size) {
    const std::filesystem::path path = WindowSizeFile(dataDir);
    std::string error;
    if (!WriteFileAtomically(path.string(), FormatWindowSize(size), error))
        log::Err("Window", "cannot remember the window size in {} ({})", path.string(), error);
}

}  // namespace engine

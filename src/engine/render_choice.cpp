/*
 * Turns a display's description into a one-line key and keeps the renderer chosen for it as text
 * in the data folder. Reading hands back the raw text; it means something only once parsed against
 * the current display's key, so a choice made on another display counts as none. File failures are
 * logged and never reach the caller as errors.
 */
#include "engine/render_choice.h"

#include <fmt/format.h>

#include "engine/file_read.h"
#include "engine/file_write.h"
#include "engine/log.h"

namespace engine {
namespace {

constexpr std::string_view kAccelerated = "accelerated";
constexpr std::string_view kSoftware = "software";

std::string_view StripLineEnd(std::string_view s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string DisplayKey(std::string_view driver, std::string_view server, std::string_view name, int width, int height,
                       int refreshHz) {
    // An empty server or name becomes "-", so the field keeps its place: x11, :0, no name, 1920,
    // 1080, 60 gives "x11 :0 - 1920x1080@60".
    std::string key = fmt::format("{} {} {} {}x{}@{}", driver, server.empty() ? "-" : server,
                                  name.empty() ? "-" : name, width, height, refreshHz);
    // The parser takes the first line break as the key's end, so one inside a display name would
    // keep the key from ever matching.
    for (char& c : key)
        if (c == '\n' || c == '\r') c = ' ';
    return key;
}

std::string FormatRenderChoice(std::string_view displayKey, RenderChoice choice) {
    return fmt::format("{}\n{}\n", displayKey, choice == RenderChoice::Software ? kSoftware : kAccelerated);
}

std::optional<RenderChoice> ParseRenderChoice(std::string_view text, std::string_view displayKey) {
    const size_t eol = text.find('\n');
    if (eol == std::string_view::npos || StripLineEnd(text.substr(0, eol + 1)) != displayKey) return std::nullopt;
    // Everything after the key line must be exactly one known word; "software\r\n" passes, a
    // further line of text does not.
    const std::string_view choice = StripLineEnd(text.substr(eol + 1));
    if (choice == kAccelerated) return RenderChoice::Accelerated;
    if (choice == kSoftware) return RenderChoice::Software;
    return std::nullopt;
}

std::filesystem::path RenderChoiceFile(const std::filesystem::path& dataDir) { return dataDir / "renderer"; }

std::string ReadRememberedRenderChoice(const std::filesystem::path& dataDir) {
    std::string bytes;
    const FileReadResult r = ReadRegularFile(RenderChoiceFile(dataDir), 1024, bytes);
    // No file yet is an ordinary case, so it isn't logged.
    if (r.status == FileReadStatus::Missing) return {};
    if (!r.Ok()) {
        log::Err("Render", "the remembered renderer cannot be read ({}); trying the display again", r.error);
        return {};
    }
    return bytes;
}

void RememberRenderChoice(const std::filesystem::path& dataDir, std::string_view displayKey, RenderChoice choice) {
    const std::filesystem::path path = RenderChoiceFile(dataDir);
    std::string error;
    if (!WriteFileAtomically(path.string(), FormatRenderChoice(displayKey, choice), error))
        log::Err("Render", "cannot remember the renderer in {} ({})", path.string(), error);
}

}  // namespace engine

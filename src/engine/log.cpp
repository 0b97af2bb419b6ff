/*
 * Sends each line to an optional sink and to standard error, with Write obeying the enabled flag
 * and Error ignoring it.
 */
#include "engine/log.h"

#include <cstdio>

namespace engine::log {
namespace {
bool gEnabled = true;
bool gForced = false;
Sink gSink = nullptr;
void* gSinkUser = nullptr;
}  // namespace

void SetEnabled(bool enabled) { gEnabled = enabled || gForced; }
void SetForcedOn(bool forced) {
    gForced = forced;
    if (forced) gEnabled = true;
}
// A sink counts as enabled, so Info still formats lines for it while the debug log is off.
bool IsEnabled() { return gEnabled || gSink != nullptr; }

void Write(std::string_view tag, std::string_view message) {
    if (gSink) gSink(tag, message, gSinkUser);
    if (!gEnabled) return;
    // Lengths are passed because a string_view need not end in a null.
    std::fprintf(stderr, "[%.*s] %.*s\n", int(tag.size()), tag.data(), int(message.size()), message.data());
}

void Error(std::string_view tag, std::string_view message) {
    if (gSink) gSink(tag, message, gSinkUser);
    std::fprintf(stderr, "[%.*s] ERROR: %.*s\n", int(tag.size()), tag.data(), int(message.size()),
                 message.data());
}

void SetSink(Sink sink, void* user) {
    gSink = sink;
    gSinkUser = user;
}

}  // namespace engine::log

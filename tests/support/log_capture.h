/*
 * Collects log lines for tests: the constructor registers a static sink with this object as its
 * user pointer, the sink appends each line, and Count and Has search them.
 */
#pragma once
// Captures every log line (errors included) while alive, as "tag: message".
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"

namespace test_support {

struct LogCapture {
    std::vector<std::string> lines;

    LogCapture() { engine::log::SetSink(&Sink, this); }
    // Clears the sink instead of restoring an earlier one, so captures must not overlap.
    ~LogCapture() { engine::log::SetSink(nullptr, nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Lines containing the needle.
    int Count(std::string_view needle) const {
        int n = 0;
        for (auto& l : lines) n += l.find(needle) != std::string::npos;
        return n;
    }
    bool Has(std::string_view needle) const { return Count(needle) > 0; }

private:
    static void Sink(std::string_view tag, std::string_view message, void* user) {
        static_cast<LogCapture*>(user)->lines.push_back(std::string(tag) + ": " + std::string(message));
    }
};

}  // namespace test_support

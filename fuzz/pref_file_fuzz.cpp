// libFuzzer target for the preference file reader: any bytes must give either a store that was
// read (with its damaged values named) or one reason it was not, never a crash, a hang or an
// exception. What was read must write out and read back the same, cleanly.
// Build with clang and -DTILETRIO_FUZZ=ON (docs/engine.md).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/pref_file.h"

using namespace engine::pref_file;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ValueMap values;
    const ParseReport r = ParseFile(bytes, values);
    if (!r.readable) {
        if (r.problem.empty() || !values.empty() || !r.badValues.empty()) std::abort();
        return 0;
    }
    for (const BadValue& b : r.badValues)
        if (b.key.empty() || b.problem.empty() || b.key.size() > 64) std::abort();
    // The values read are the store's own: written again they read back the same, cleanly.
    std::string text, file;
    SerializeValues(values, text);
    BuildFile(text, file);
    ValueMap again;
    const ParseReport back = ParseFile(file, again);
    if (!back.Clean() || again.size() != values.size()) std::abort();
    for (const auto& [key, entry] : values) {
        const auto it = again.find(key);
        if (it == again.end() || it->second.value != entry.value || it->second.json != entry.json) std::abort();
    }
    return 0;
}

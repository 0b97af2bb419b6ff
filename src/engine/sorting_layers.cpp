/*
 * Stores the ordered layer names in one process-wide list and translates between names and
 * indices. The list keeps at least "Default" at index 0, which both lookups use as their fallback.
 */
#include "engine/sorting_layers.h"

#include <set>

#include "engine/log.h"

namespace engine {
namespace {

std::vector<std::string>& Layers() {
    static std::vector<std::string> layers{"Default"};
    return layers;
}

// Each unknown name is logged once: a tile asks for its layer on every state change.
std::set<std::string, std::less<>>& Reported() {
    static std::set<std::string, std::less<>> reported;
    return reported;
}

}  // namespace

void SetSortingLayers(std::vector<std::string> names) {
    if (names.empty() || names.front() != "Default") names.insert(names.begin(), "Default");
    // Replacing the list invalidates string views and spans handed out earlier, and may shift the
    // indices of layers.
    Layers() = std::move(names);
    // A name unknown to the new list is logged afresh, even if it was reported before.
    Reported().clear();
}

int SortingLayerIndex(std::string_view name) {
    const auto& layers = Layers();
    // The first match wins, so a repeated name resolves to its lowest index.
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == name) return int(i);
    if (Reported().find(name) == Reported().end()) {
        Reported().emplace(name);
        log::Err("Render", "unknown sorting layer '{}', drawing it on 'Default'", name);
    }
    return 0;
}

std::string_view SortingLayerName(int index) {
    const auto& layers = Layers();
    if (index < 0 || index >= int(layers.size())) return layers[0];
    return layers[size_t(index)];
}

int SortingLayerCount() { return int(Layers().size()); }

std::span<const std::string> SortingLayerNames() { return Layers(); }

}  // namespace engine

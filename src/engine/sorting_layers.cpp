#include "engine/sorting_layers.h"

#include <array>
#include <set>
#include <string>

#include "engine/log.h"

namespace engine {
namespace {

// The project's sorting layers, bottom to top. Board floors stack in their own layers so that a
// higher floor always covers a lower one; hovered and moving tiles sit above every floor; the
// tutorial layers sit above the game's UI so that a tutorial can lift one tile or button over
// its dark overlay; popups and "Top" cover everything.
// A level map may carry up to 16 floors, so there is a layer for each.
constexpr std::array<std::string_view, 27> kLayers = {
    "Default", "BG",      "Floor1",  "Floor2",  "Floor3",  "Floor4",  "Floor5",   "Floor6",  "Floor7",
    "Floor8",  "Floor9",  "Floor10", "Floor11", "Floor12", "Floor13", "Floor14",  "Floor15", "Floor16",
    "Hover",   "Move",    "UI",      "TutUI",   "Tut",     "TutHover", "TutMove", "Popup",   "Top",
};

}  // namespace

int SortingLayerIndex(std::string_view name) {
    for (size_t i = 0; i < kLayers.size(); ++i)
        if (kLayers[i] == name) return int(i);
    // Log each unknown name once: a tile asks for its layer on every state change.
    static std::set<std::string, std::less<>> reported;
    if (reported.find(name) == reported.end()) {
        reported.emplace(name);
        log::Err("Render", "unknown sorting layer '{}', drawing it on 'Default'", name);
    }
    return 0;
}

std::string_view SortingLayerName(int index) {
    if (index < 0 || index >= int(kLayers.size())) return kLayers[0];
    return kLayers[size_t(index)];
}

int SortingLayerCount() { return int(kLayers.size()); }

std::span<const std::string_view> SortingLayerNames() { return kLayers; }

}  // namespace engine

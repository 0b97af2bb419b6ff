/*
 * Hands the engine the sorting layer names as one list, ordered from the back of the picture to
 * the front.
 */
#include "app/game_layers.h"

#include "engine/sorting_layers.h"

namespace game {

void RegisterSortingLayers() {
    engine::SetSortingLayers({
        "Default", "BG",      "Floor1",  "Floor2",  "Floor3",  "Floor4",  "Floor5",   "Floor6",  "Floor7",
        "Floor8",  "Floor9",  "Floor10", "Floor11", "Floor12", "Floor13", "Floor14",  "Floor15", "Floor16",
        "Hover",   "Move",    "UI",      "TutUI",   "Tut",     "TutHover", "TutMove", "Popup",   "Top",
    });
}

}  // namespace game

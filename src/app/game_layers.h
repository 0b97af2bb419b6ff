#pragma once
// The game's sorting layers, registered with the engine before any scene is built.
namespace game {

// Board floors stack in their own layers so that a higher floor always covers a lower one;
// hovered and moving tiles sit above every floor; the tutorial layers sit above the game's UI
// so that a tutorial can lift one tile or button over its dark overlay; popups and "Top" cover
// everything. A level map may carry up to 16 floors, so there is a layer for each.
void RegisterSortingLayers();

}  // namespace game

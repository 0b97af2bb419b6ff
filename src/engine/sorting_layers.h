#pragma once
// Named sorting layers: the project-wide drawing order of sprites and canvases. A layer listed
// later draws above every layer listed before it; inside a layer the order number decides
// (higher draws above). The engine knows only "Default"; the game registers its own list at
// start, before any scene is built.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Replaces the layer list (bottom to top). "Default" is always layer 0: it is put first when the
/// list does not start with it.
void SetSortingLayers(std::vector<std::string> names);
/// Index of a sorting layer by name (0 is "Default"). An unknown name maps to 0 and is logged
/// once per name.
int SortingLayerIndex(std::string_view name);
/// Name of the layer at an index; "Default" for an index outside the list.
std::string_view SortingLayerName(int index);
/// Number of layers in the list.
int SortingLayerCount();
/// Every layer name, bottom to top.
std::span<const std::string> SortingLayerNames();

}  // namespace engine

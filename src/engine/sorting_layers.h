#pragma once
// Named sorting layers: the project-wide drawing order of sprites and canvases. A layer listed
// later draws above every layer listed before it; inside a layer the order number decides
// (higher draws above). The list itself lives in sorting_layers.cpp, in one place.
#include <span>
#include <string_view>

namespace engine {

/// Index of a sorting layer by name (0 is "Default"). An unknown name maps to 0 and is logged
/// once per name.
int SortingLayerIndex(std::string_view name);
/// Name of the layer at an index; "Default" for an index outside the list.
std::string_view SortingLayerName(int index);
/// Number of layers in the project's list.
int SortingLayerCount();
/// Every layer name, bottom to top.
std::span<const std::string_view> SortingLayerNames();

}  // namespace engine

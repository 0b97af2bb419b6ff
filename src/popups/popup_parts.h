#pragma once
// Small helpers the economy popups share: showing and hiding a part with its view, laying out
// a row of entries, the light rays' turn.
#include <vector>

#include "engine/node.h"
#include "engine/tween.h"

class FKUIView;
class FKUIButton;

namespace popup_parts {

/// Activates the node and plays its view's show animation (just activates it without one).
void ShowPart(engine::Node* node);
/// Deactivates the node at once.
void HidePart(engine::Node* node);
/// The node of a button or view (null safe).
engine::Node* NodeOf(FKUIButton* button);
engine::Node* NodeOf(FKUIView* view);
/// Places the live children of parent in a centred row, spacing apart, in child order.
void LayoutRow(engine::Node* parent, float spacing);
/// Destroys every child of parent (at the end of the frame; they are deactivated at once).
void ClearChildren(engine::Node* parent);
/// Turns a node about the screen normal by -90 degrees a second without end.
engine::TweenHandle StartLightTurn(engine::Node* light);

}  // namespace popup_parts

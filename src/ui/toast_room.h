#pragma once
// Where a toast goes while a popup is open: in a gap of the screen where none of its rise covers
// what the player reads or taps on the popup (its title, buttons, stars, coin counter, wheel).
// A popup's buttons are kept clear by themselves; its other parts, and the screen's own coin
// counter, carry a ToastKeepClear (layout files: "components": ["ToastKeepClear"]).
#include <optional>
#include <vector>

#include "engine/node.h"

class ToastKeepClear : public engine::ComponentBase<ToastKeepClear> {
public:
    bool WantsUpdate() const override { return false; }
};

namespace toast_room {

// A vertical span, lo below hi.
struct Span {
    float lo = 0, hi = 0;
};

// The toast's centre at its start and how far it rises.
struct Path {
    float startY = 0;
    float rise = 0;
};

// The path of a toast `height` tall that rises by `rise` inside `room`, meeting none of the
// blocked spans (each already widened by the gap to keep), with its start nearest to preferredY.
// When no gap holds the whole rise, the tallest gap that holds the toast takes it with the rise
// that fits; nullopt when no gap holds even the toast.
std::optional<Path> PlaceToast(Span room, std::vector<Span> blocked, float height, float rise, float preferredY);

}  // namespace toast_room

#include "ui/toast_room.h"

#include <algorithm>
#include <cmath>

namespace toast_room {

std::optional<Path> PlaceToast(Span room, std::vector<Span> blocked, float height, float rise, float preferredY) {
    // The free gaps of the room, bottom to top.
    std::sort(blocked.begin(), blocked.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
    std::vector<Span> gaps;
    float from = room.lo;
    for (const Span& b : blocked) {
        if (b.hi <= from) continue;
        if (b.lo >= room.hi) break;
        if (b.lo > from) gaps.push_back({from, b.lo});
        from = std::max(from, b.hi);
    }
    if (from < room.hi) gaps.push_back({from, room.hi});

    std::optional<Path> best;
    float bestDistance = 0;
    for (const Span& g : gaps) {
        const float lowest = g.lo + 0.5f * height, highest = g.hi - 0.5f * height - rise;
        if (highest < lowest) continue;
        const float y = std::clamp(preferredY, lowest, highest);
        const float d = std::abs(y - preferredY);
        if (!best || d < bestDistance) {
            best = Path{y, rise};
            bestDistance = d;
        }
    }
    if (best) return best;
    // No gap for the whole rise: the tallest gap, starting at its foot and rising as far as it goes.
    const Span* tallest = nullptr;
    for (const Span& g : gaps)
        if (g.hi - g.lo >= height && (!tallest || g.hi - g.lo > tallest->hi - tallest->lo)) tallest = &g;
    if (!tallest) return std::nullopt;
    return Path{tallest->lo + 0.5f * height, tallest->hi - tallest->lo - height};
}

}  // namespace toast_room

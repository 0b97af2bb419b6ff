/*
 * Keeps, for each tile, the number of tiles lying on higher floors that overlap it, adjusted as
 * Put and Lift move single tiles.
 */
#include "rules/tile_cover.h"

#include "rules/board_rules.h"

namespace rules {

TileCover::TileCover(const BoardLayout& layout, bool allDown)
    : layout_(&layout), down_(size_t(layout.Count()), allDown ? 1 : 0), covers_(size_t(layout.Count()), 0) {
    if (!allDown) return;
    for (size_t t = 0; t < covers_.size(); ++t) covers_[t] = int16_t(layout.coveredBy[t].size());
}

const std::vector<int>& TileCover::Below(int t) const { return layout_->covers[size_t(t)]; }

bool TileCover::Put(int t) {
    // Without the test for a tile already down, a repeated Put would count the same tile twice on
    // everything below it.
    if (t < 0 || size_t(t) >= down_.size() || down_[size_t(t)]) return false;
    down_[size_t(t)] = 1;
    for (int lo : Below(t)) ++covers_[size_t(lo)];
    return true;
}

bool TileCover::Lift(int t) {
    if (t < 0 || size_t(t) >= down_.size() || !down_[size_t(t)]) return false;
    down_[size_t(t)] = 0;
    for (int lo : Below(t)) --covers_[size_t(lo)];
    return true;
}

}  // namespace rules

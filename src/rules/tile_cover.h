#pragma once
// Which tiles are covered: the one cover rule of the board. A tile is covered while a tile of a
// strictly higher floor whose square overlaps its own (BoardLayout::coveredBy) lies on its floor;
// a tile lying on its floor with nothing on it is free.
//
// The rules' board counts over the tiles on its floors; the live board keeps one too, over the
// same tiles once its entrance has landed them, and its touch areas and shadows follow it.
//
//   rules::TileCover cover(layout, true);   // every tile on its floor
//   cover.Lift(t);                          // t leaves: the tiles under it lose one cover
//   if (cover.IsFree(lo)) ...
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rules {

struct BoardLayout;

class TileCover {
public:
    // The layout outlives the count. With allDown every tile starts on its floor, else none.
    TileCover(const BoardLayout& layout, bool allDown);

    int Count() const { return int(down_.size()); }
    // The queries take a tile of the layout (0 <= t < Count()); Put and Lift take any number.
    bool IsDown(int t) const { return down_[size_t(t)] != 0; }
    // The tiles lying on their floors that cover tile t (kept whether or not t lies on its own).
    int Covers(int t) const { return covers_[size_t(t)]; }
    bool IsCovered(int t) const { return covers_[size_t(t)] > 0; }
    bool IsFree(int t) const { return down_[size_t(t)] != 0 && covers_[size_t(t)] == 0; }
    // Tile t comes to lie on its floor and covers the tiles it overlaps below; false when it
    // already lay there (or is no tile of the layout).
    bool Put(int t);
    // Tile t leaves its floor and the tiles below it lose its cover; false when it was not there.
    bool Lift(int t);
    // The tiles of lower floors that tile t overlaps (those Put and Lift change).
    const std::vector<int>& Below(int t) const;

private:
    const BoardLayout* layout_;
    std::vector<uint8_t> down_;  // 1: on its floor
    std::vector<int16_t> covers_;
};

}  // namespace rules

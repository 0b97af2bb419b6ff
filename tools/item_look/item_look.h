#pragma once
// How alike two item pictures look at a glance: their colours, their silhouettes and where their
// colours lie, each compared on small copies of the pictures, and the choice of a set of pictures
// whose closest pair is as far apart as possible. Used by tools/item_look (which picks the item set
// of a theme and writes docs/item_look.md) and by the test that holds the shipped set's minimum.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace item_look {

// A picture as straight (not premultiplied) 8-bit RGBA, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Reads a PNG (through SDL2_image); nothing and a message when the file cannot be read.
std::optional<Picture> LoadPicture(const std::string& path, std::string* error = nullptr);

// The colour of the tile face the pictures are drawn on (sRGB, 0..255).
inline constexpr uint8_t FACE_RGB[3] = {255, 253, 247};

// Sizes of the small copies.
inline constexpr int SILHOUETTE_SIZE = 16;  // alpha mask
inline constexpr int LAYOUT_SIZE = 12;      // colours on the face
inline constexpr int COLOUR_SIZE = 40;      // colour histogram source
// Colour histogram: 12 hues x 2 lightnesses for coloured pixels, 3 lightnesses for greys.
inline constexpr int HUE_BINS = 12;
inline constexpr int COLOUR_BINS = HUE_BINS * 2 + 3;

// What the distance compares of one picture.
struct Look {
    std::vector<float> silhouette;  // SILHOUETTE_SIZE^2 coverages 0..1
    std::vector<float> layout;      // LAYOUT_SIZE^2 CIE L*a*b* triples of the picture over the face
    std::vector<float> colours;     // COLOUR_BINS shares summing to 1 (all zero for an empty picture)
};

Look Describe(const Picture& picture);

// How much a picture stands out from the bare tile face: the mean CIE76 colour difference of its
// layout copy from the face, over the whole tile. A small or pale picture scores low.
double Presence(const Look& look);
// Pictures below this are too faint or too small to read at a glance and are not chosen.
inline constexpr double MIN_PRESENCE = 15.0;

// The parts of the distance, each 0 (the same) .. 1 (nothing alike), and their weighted sum.
struct Distance {
    double colour = 0;      // half the L1 distance of the colour histograms
    double silhouette = 0;  // 1 - soft intersection over union of the alpha masks
    double layout = 0;      // mean CIE76 colour difference of the copies over the face, / 100, at most 1
    double total = 0;
};
inline constexpr double COLOUR_WEIGHT = 0.5;
inline constexpr double SILHOUETTE_WEIGHT = 0.2;
inline constexpr double LAYOUT_WEIGHT = 0.3;

Distance Between(const Look& a, const Look& b);

// One pair of a set and its distance.
struct Pair {
    int a = 0, b = 0;  // indices into the set, a < b
    Distance distance;
};
// Every pair of the looks, closest first (ties by index).
std::vector<Pair> PairsByDistance(const std::vector<Look>& looks);

// Chooses count of the candidates (indices into looks) so that the closest pair of the set is as far
// apart as possible, then the next closest, and so on; indices in mustKeep are always in the set.
// Farthest-point starts from every candidate, each improved by single swaps until none helps; the
// best set found wins. Candidates whose Presence is below MIN_PRESENCE are left out (unless kept).
// Deterministic. The answer is sorted.
std::vector<int> ChooseDistinct(const std::vector<Look>& looks, int count, const std::vector<int>& mustKeep = {});

}  // namespace item_look

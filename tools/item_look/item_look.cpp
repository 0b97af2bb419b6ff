/*
 * Measures how alike item pictures look to a player and picks a set whose members are easy to tell
 * apart. LoadPicture yields tightly packed RGBA, and Describe reduces it to a Look: a coverage
 * mask, a coarse colour layout over the tile face, and shares of colour bins. Between compares two
 * Looks, and both PairsByDistance and ChooseDistinct build on it; Presence measures how far a
 * picture stands out from the bare tile. Pictures are referred to by their index in the caller's
 * vector, and nothing is kept between calls.
 */
#include "item_look/item_look.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <set>

namespace item_look {
namespace {

// Undoes the sRGB curve for a channel in 0..1; 0.5 becomes about 0.21. Averaging and blending
// below are done on these linear values, since mixing the encoded ones would come out too dark.
double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// CIE L*a*b* (D65) of a linear-light RGB colour, channels 0..1.
std::array<double, 3> LabOfLinear(double r, double g, double b) {
    // x and z are divided by the white point, while y of white is already 1, so white gives 1, 1,
    // 1 and thus L = 100, a = b = 0. The straight piece in f replaces the cube root near black,
    // where its slope would grow without limit.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    const double fx = f(x), fy = f(y), fz = f(z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// A box-filtered copy of size n x n, premultiplied linear RGB and coverage per cell. The picture is
// laid on a square of its longer side, centred, as the tile shows it.
struct Small {
    // Cells run row by row. The colours are already multiplied by coverage, so a caller who wants
    // the plain colour must divide by a, and only where a is not near zero.
    int n = 0;
    std::vector<double> r, g, b, a;
};

Small Shrink(const Picture& p, int n) {
    Small s;
    s.n = n;
    const size_t cells = size_t(n) * size_t(n);
    s.r.assign(cells, 0), s.g.assign(cells, 0), s.b.assign(cells, 0), s.a.assign(cells, 0);
    // The cells are sized before this return, so an empty or truncated picture yields a fully
    // transparent result that callers can index as usual.
    if (p.width <= 0 || p.height <= 0 || p.rgba.size() < size_t(p.width) * size_t(p.height) * 4) return s;
    const int side = std::max(p.width, p.height);
    const int ox = (side - p.width) / 2, oy = (side - p.height) / 2;
    std::vector<double> weight(cells, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Multiplying before dividing spreads the pixels evenly: with side 100 and n 10, x =
            // 57 lands in cell 5 and x = 99 in cell 9, so the index stays below n.
            const size_t cell = size_t(y * n / side) * size_t(n) + size_t(x * n / side);
            // Counted before the bounds test, so the border that pads a picture to a square weighs
            // in as transparent area and lowers the coverage of the cells it shares.
            weight[cell] += 1;
            const int px = x - ox, py = y - oy;
            if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
            const uint8_t* c = &p.rgba[(size_t(py) * size_t(p.width) + size_t(px)) * 4];
            const double alpha = c[3] / 255.0;
            s.r[cell] += ToLinear(c[0] / 255.0) * alpha;
            s.g[cell] += ToLinear(c[1] / 255.0) * alpha;
            s.b[cell] += ToLinear(c[2] / 255.0) * alpha;
            s.a[cell] += alpha;
        }
    for (size_t i = 0; i < cells; ++i) {
        // When the square is smaller than n, some cells receive no pixel; they stay at zero
        // instead of dividing 0 by 0.
        if (weight[i] <= 0) continue;
        s.r[i] /= weight[i], s.g[i] /= weight[i], s.b[i] /= weight[i], s.a[i] /= weight[i];
    }
    return s;
}

// Lexicographic comparison of two sets by their pair distances, smallest first.
std::vector<double> SortedPairDistances(const std::vector<int>& set, const std::vector<std::vector<double>>& d) {
    // Sets of equal size give lists of equal length, and the first difference decides: {0.2, 0.5,
    // 0.6} beats {0.2, 0.4, 0.9}, because the closest pairs matter most. The members must be valid
    // indices into d, which is symmetric.
    std::vector<double> out;
    out.reserve(set.size() * (set.size() - 1) / 2);
    for (size_t i = 0; i < set.size(); ++i)
        for (size_t j = i + 1; j < set.size(); ++j) out.push_back(d[size_t(set[i])][size_t(set[j])]);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

std::optional<Picture> LoadPicture(const std::string& path, std::string* error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        if (error) *error = path + ": " + IMG_GetError();
        return std::nullopt;
    }
    // RGBA32 means the bytes lie in memory as R, G, B, A on any byte order, which is what Shrink
    // reads. The loaded surface is released right after, before the result is tested, so the
    // failure path does not leak it.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        if (error) *error = path + ": " + SDL_GetError();
        return std::nullopt;
    }
    Picture p;
    p.width = rgba->w;
    p.height = rgba->h;
    p.rgba.resize(size_t(p.width) * size_t(p.height) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < p.height; ++y) {
        // A surface row may be padded, so pitch can exceed width * 4. Copying row by row drops the
        // padding, as Shrink finds pixels by width alone.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch);
        std::copy(row, row + size_t(p.width) * 4, p.rgba.begin() + std::ptrdiff_t(size_t(y) * size_t(p.width) * 4));
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return p;
}

Look Describe(const Picture& picture) {
    Look look;
    // Each of the three features is sampled at its own size, so the picture is shrunk again for
    // each one.
    const Small mask = Shrink(picture, SILHOUETTE_SIZE);
    look.silhouette.assign(mask.a.begin(), mask.a.end());

    // The picture over the tile face, as the player sees it.
    const Small lay = Shrink(picture, LAYOUT_SIZE);
    const double face[3] = {ToLinear(FACE_RGB[0] / 255.0), ToLinear(FACE_RGB[1] / 255.0), ToLinear(FACE_RGB[2] / 255.0)};
    for (size_t i = 0; i < lay.a.size(); ++i) {
        // The cell colour already carries its coverage, so only the tile face is scaled, by the
        // part that shows through. An empty cell becomes exactly the face colour.
        const double rest = 1.0 - lay.a[i];
        const auto lab = LabOfLinear(lay.r[i] + rest * face[0], lay.g[i] + rest * face[1], lay.b[i] + rest * face[2]);
        for (double v : lab) look.layout.push_back(float(v));
    }

    // Colour shares: each cell's colour (un-premultiplied) counts with its coverage. Coloured cells
    // share their weight between the two nearest hue bins, so a hue on a bin's edge is not split hard.
    look.colours.assign(COLOUR_BINS, 0.0f);
    const Small col = Shrink(picture, COLOUR_SIZE);
    std::vector<double> bins(COLOUR_BINS, 0.0);
    double total = 0;
    for (size_t i = 0; i < col.a.size(); ++i) {
        const double a = col.a[i];
        // Nearly empty cells would add noise and make the division by a below unstable.
        if (a < 0.05) continue;
        const auto lab = LabOfLinear(col.r[i] / a, col.g[i] / a, col.b[i] / a);
        const double chroma = std::hypot(lab[1], lab[2]);
        total += a;
        // Close to grey the hue angle is mostly noise, so such cells go by lightness into three
        // grey bins placed after the two bands of hue bins.
        if (chroma < 12.0) {
            const int grey = lab[0] < 35 ? 0 : lab[0] < 70 ? 1 : 2;
            bins[size_t(HUE_BINS * 2 + grey)] += a;
            continue;
        }
        const int band = lab[0] < 55 ? 0 : 1;
        double hue = std::atan2(lab[2], lab[1]) / (2 * M_PI) * HUE_BINS;  // in bins, bin k centred on k
        if (hue < 0) hue += HUE_BINS;
        // Adding HUE_BINS to a tiny negative hue can round to HUE_BINS itself; the remainder
        // brings that back to bin 0. A hue of 3.25 gives bin 3 three quarters of the weight and
        // bin 4 one quarter, and the last bin's neighbour is the first.
        const int lo = int(std::floor(hue)) % HUE_BINS, hi = (lo + 1) % HUE_BINS;
        const double t = hue - std::floor(hue);
        bins[size_t(band * HUE_BINS + lo)] += a * (1 - t);
        bins[size_t(band * HUE_BINS + hi)] += a * t;
    }
    // The shares add up to 1, so large and small pictures compare alike. A picture with no counted
    // cell keeps all shares at 0.
    if (total > 0)
        for (size_t k = 0; k < bins.size(); ++k) look.colours[k] = float(bins[k] / total);
    return look;
}

// Mean Lab distance of the layout cells from the bare tile face. Bare cells count as about 0, so a
// picture scores low by being small as well as by being close to the tile's colour.
double Presence(const Look& look) {
    const double face[3] = {ToLinear(FACE_RGB[0] / 255.0), ToLinear(FACE_RGB[1] / 255.0), ToLinear(FACE_RGB[2] / 255.0)};
    const auto f = LabOfLinear(face[0], face[1], face[2]);
    const size_t n = look.layout.size() / 3;
    double sum = 0;
    for (size_t k = 0; k < n; ++k) {
        const double dl = look.layout[3 * k] - f[0], da = look.layout[3 * k + 1] - f[1], db = look.layout[3 * k + 2] - f[2];
        sum += std::sqrt(dl * dl + da * da + db * db);
    }
    return n ? sum / double(n) : 0.0;
}

Distance Between(const Look& a, const Look& b) {
    Distance d;
    double l1 = 0;
    for (size_t k = 0; k < a.colours.size() && k < b.colours.size(); ++k) l1 += std::fabs(double(a.colours[k]) - double(b.colours[k]));
    // Two sets of shares with no bin in common differ by 2 in sum, hence the half. Shares {0.7,
    // 0.3} and {0.4, 0.6} differ by 0.6 and give 0.3.
    d.colour = std::min(1.0, 0.5 * l1);

    double lo = 0, hi = 0;
    for (size_t k = 0; k < a.silhouette.size() && k < b.silhouette.size(); ++k) {
        lo += std::min(a.silhouette[k], b.silhouette[k]);
        hi += std::max(a.silhouette[k], b.silhouette[k]);
    }
    // Shared coverage over combined coverage: masks {1, 0.5} and {0.5, 0.5} give 1 - 1 / 1.5,
    // about 0.33. Two empty masks count as equal.
    d.silhouette = hi > 0 ? 1.0 - lo / hi : 0.0;

    double de = 0;
    const size_t n = std::min(a.layout.size(), b.layout.size()) / 3;
    for (size_t k = 0; k < n; ++k) {
        const double dl = a.layout[3 * k] - b.layout[3 * k], da = a.layout[3 * k + 1] - b.layout[3 * k + 1],
                     db = a.layout[3 * k + 2] - b.layout[3 * k + 2];
        de += std::sqrt(dl * dl + da * da + db * db);
    }
    // A mean Lab difference of 100, as between black and white, already counts as the full
    // distance of 1; anything beyond is capped.
    d.layout = n ? std::min(1.0, de / double(n) / 100.0) : 0.0;

    d.total = COLOUR_WEIGHT * d.colour + SILHOUETTE_WEIGHT * d.silhouette + LAYOUT_WEIGHT * d.layout;
    return d;
}

std::vector<Pair> PairsByDistance(const std::vector<Look>& looks) {
    std::vector<Pair> out;
    for (size_t i = 0; i < looks.size(); ++i)
        for (size_t j = i + 1; j < looks.size(); ++j) out.push_back({int(i), int(j), Between(looks[i], looks[j])});
    // The closest pairs come first, and the stable sort leaves equal distances in index order, so
    // the output is repeatable.
    std::stable_sort(out.begin(), out.end(), [](const Pair& x, const Pair& y) { return x.distance.total < y.distance.total; });
    return out;
}

// Works in stages: simple cases return early, then greedy sets are grown from each readable start,
// and the best of them are refined by swaps. Indices come back in ascending order. Out-of-range
// entries in mustKeep are dropped and duplicates merge.
std::vector<int> ChooseDistinct(const std::vector<Look>& looks, int count, const std::vector<int>& mustKeep) {
    const int n = int(looks.size());
    std::set<int> keep;
    for (int k : mustKeep)
        if (k >= 0 && k < n) keep.insert(k);
    // When everything fits, faint pictures are returned too; they are filtered only once there is
    // a choice to make.
    if (count >= n) {
        std::vector<int> all(static_cast<size_t>(n));
        std::iota(all.begin(), all.end(), 0);
        return all;
    }
    // If the required pictures alone fill the count, the lowest indices win, and a negative count
    // gives an empty result. Past this point there is room for at least one picture beyond the
    // required ones.
    if (count <= int(keep.size())) return {keep.begin(), std::next(keep.begin(), std::max(0, count))};
    // Faint pictures are out of the race.
    std::vector<bool> faint(size_t(n), false);
    int readable = 0;
    for (int i = 0; i < n; ++i) {
        // A required picture is never treated as faint, however little it stands out.
        faint[size_t(i)] = !keep.count(i) && Presence(looks[size_t(i)]) < MIN_PRESENCE;
        readable += !faint[size_t(i)];
    }
    // This can return fewer than count, since faint pictures are not used to fill up.
    if (readable <= count) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i)
            if (!faint[size_t(i)]) out.push_back(i);
        return out;
    }
    std::vector<std::vector<double>> d(size_t(n), std::vector<double>(size_t(n), 0));
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) d[size_t(i)][size_t(j)] = d[size_t(j)][size_t(i)] = Between(looks[size_t(i)], looks[size_t(j)]).total;

    // Farthest-point sets: from a start, add the candidate whose nearest member is farthest.
    auto greedy = [&](int start) {
        std::vector<int> set(keep.begin(), keep.end());
        if (!keep.count(start)) set.push_back(start);
        while (int(set.size()) < count) {
            // A candidate is always found: more readable pictures exist than count, and the set is
            // still smaller than count. Starting bestNear at -1 lets even a picture identical to a
            // member qualify, and ties go to the lower index.
            int best = -1;
            double bestNear = -1;
            for (int c = 0; c < n; ++c) {
                if (faint[size_t(c)] || std::find(set.begin(), set.end(), c) != set.end()) continue;
                double near = 1e9;
                for (int s : set) near = std::min(near, d[size_t(c)][size_t(s)]);
                if (near > bestNear) bestNear = near, best = c;
            }
            set.push_back(best);
        }
        std::sort(set.begin(), set.end());
        return set;
    };
    std::vector<std::pair<std::vector<double>, std::vector<int>>> starts;
    std::set<std::vector<int>> seen;
    for (int s = 0; s < n; ++s) {
        if (faint[size_t(s)]) continue;
        std::vector<int> set = greedy(s);
        // Different starts often grow into the same set; sorting it in greedy lets seen recognise
        // that. The distances are computed before the move takes effect, because emplace_back
        // builds the pair only after its arguments are evaluated.
        if (seen.insert(set).second) starts.emplace_back(SortedPairDistances(set, d), std::move(set));
    }
    std::sort(starts.begin(), starts.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    // The swap search costs far more than the greedy step, so only the most promising starts go on
    // to it.
    if (starts.size() > 12) starts.resize(12);

    // Single swaps, the first one that helps taken each round, until none helps.
    std::vector<double> bestScore;
    std::vector<int> bestSet;
    for (auto& [score, set] : starts) {
        // Each accepted swap strictly raises the score, and there are finitely many sets, so the
        // loop ends. The search restarts from the first member after a swap, as sorting the new
        // set moves its positions.
        for (bool improved = true; improved;) {
            improved = false;
            for (size_t i = 0; i < set.size() && !improved; ++i) {
                if (keep.count(set[i])) continue;
                for (int c = 0; c < n && !improved; ++c) {
                    if (faint[size_t(c)] || std::find(set.begin(), set.end(), c) != set.end()) continue;
                    std::vector<int> trial = set;
                    trial[i] = c;
                    std::vector<double> s = SortedPairDistances(trial, d);
                    if (s > score) {
                        std::sort(trial.begin(), trial.end());
                        set = std::move(trial);
                        score = std::move(s);
                        improved = true;
                    }
                }
            }
        }
        if (score > bestScore) bestScore = score, bestSet = set;
    }
    return bestSet;
}

}  // namespace item_look

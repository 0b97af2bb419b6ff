// Measures how alike item pictures look and picks a set of them that no two look alike.
//
//   item_look pairs FILE...                 every pair, closest first (TSV: a, b, colour, silhouette, layout, total)
//   item_look choose COUNT FILE...          the COUNT files whose closest pair is farthest apart, one a line
//   item_look report TSV DIR CANDIDATES...  docs/item_look.md on standard output: the theme's pictures DIR/<kind>.png
//                                           named by TSV (kind, emoji, looks like) and the candidates they came from
//
// A file that cannot be read stops the run with its name and the reason.
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "item_look/item_look.h"

namespace {

bool LoadAll(const std::vector<std::string>& files, std::vector<item_look::Look>& looks) {
    for (const std::string& f : files) {
        std::string error;
        const auto p = item_look::LoadPicture(f, &error);
        if (!p) {
            std::fprintf(stderr, "item_look: %s\n", error.c_str());
            return false;
        }
        looks.push_back(item_look::Describe(*p));
    }
    return true;
}

std::string Stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

struct Entry {
    std::string kind, emoji, what;
};

std::vector<Entry> ReadTsv(const std::string& path) {
    std::vector<Entry> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        Entry e;
        std::getline(s, e.kind, '\t');
        std::getline(s, e.emoji, '\t');
        std::getline(s, e.what, '\t');
        if (!e.kind.empty() && !e.emoji.empty()) out.push_back(e);
    }
    return out;
}

int Pairs(const std::vector<std::string>& files) {
    std::vector<item_look::Look> looks;
    if (!LoadAll(files, looks)) return 1;
    for (const item_look::Pair& p : item_look::PairsByDistance(looks))
        std::printf("%s\t%s\t%.3f\t%.3f\t%.3f\t%.3f\n", Stem(files[size_t(p.a)]).c_str(), Stem(files[size_t(p.b)]).c_str(), p.distance.colour,
                    p.distance.silhouette, p.distance.layout, p.distance.total);
    return 0;
}

int Choose(int count, const std::vector<std::string>& files) {
    std::vector<item_look::Look> looks;
    if (!LoadAll(files, looks)) return 1;
    const std::vector<int> chosen = item_look::ChooseDistinct(looks, count);
    std::vector<item_look::Look> set;
    for (int i : chosen) {
        std::printf("%s\n", files[size_t(i)].c_str());
        set.push_back(looks[size_t(i)]);
    }
    const auto pairs = item_look::PairsByDistance(set);
    if (!pairs.empty())
        std::fprintf(stderr, "item_look: %zu of %zu chosen; closest pair %s / %s at %.3f\n", chosen.size(), files.size(),
                     Stem(files[size_t(chosen[size_t(pairs[0].a)])]).c_str(), Stem(files[size_t(chosen[size_t(pairs[0].b)])]).c_str(),
                     pairs[0].distance.total);
    return 0;
}

int Report(const std::string& tsv, const std::string& dir, const std::vector<std::string>& candidates) {
    const std::vector<Entry> entries = ReadTsv(tsv);
    std::vector<std::string> files;
    for (const Entry& e : entries) files.push_back((std::filesystem::path(dir) / (e.kind + ".png")).string());
    std::vector<item_look::Look> looks, pool;
    if (!LoadAll(files, looks) || !LoadAll(candidates, pool)) return 1;
    const auto pairs = item_look::PairsByDistance(looks);
    const auto poolPairs = item_look::PairsByDistance(pool);

    std::string out;
    out += "# Items that look apart\n\n";
    out += "Written by `tools/assets/choose_fruits.sh` (`tools/item_look`); do not edit by hand.\n\n";
    out += "Two item kinds that look alike at a glance make a board hard for the wrong reason. `tools/item_look` measures how\n";
    out += "alike two pictures are, on small copies of them as the tile shows them, in three parts, each from 0 (the same) to 1:\n\n";
    out += fmt::format("- **colour** ({:.0f} %): half the L1 distance of the pictures' colour histograms (CIE L\\*a\\*b\\* of a {}x{} copy, "
                       "{} hues in two lightnesses and three greys, each cell weighted by its coverage);\n",
                       100 * item_look::COLOUR_WEIGHT, item_look::COLOUR_SIZE, item_look::COLOUR_SIZE, item_look::HUE_BINS);
    out += fmt::format("- **silhouette** ({:.0f} %): 1 minus the soft intersection over union of {}x{} alpha masks;\n", 100 * item_look::SILHOUETTE_WEIGHT,
                       item_look::SILHOUETTE_SIZE, item_look::SILHOUETTE_SIZE);
    out += fmt::format("- **layout** ({:.0f} %): the mean CIE76 colour difference of {}x{} copies laid on the tile face, / 100 — where the colours lie.\n\n",
                       100 * item_look::LAYOUT_WEIGHT, item_look::LAYOUT_SIZE, item_look::LAYOUT_SIZE);
    out += fmt::format("The theme `fruits` is the set of {} of the {} candidates (the fruit, vegetable and food pictures of the Fluent emoji,\n",
                       entries.size(), candidates.size());
    out += "`tools/assets/item_candidates.tsv`) whose closest pair is as far apart as possible, then its next closest, and so on\n";
    out += "(`item_look::ChooseDistinct`). `tests/art/item_look_test.cpp` holds the shipped set's closest pair above its minimum.\n\n";
    if (!pairs.empty()) {
        out += fmt::format("Closest pair of the set: **{} / {}, {:.3f}**", entries[size_t(pairs[0].a)].emoji, entries[size_t(pairs[0].b)].emoji,
                           pairs[0].distance.total);
        if (!poolPairs.empty())
            out += fmt::format(" (closest pair among all candidates: {} / {}, {:.3f}).\n\n", Stem(candidates[size_t(poolPairs[0].a)]),
                               Stem(candidates[size_t(poolPairs[0].b)]), poolPairs[0].distance.total);
        else
            out += ".\n\n";
    }
    out += "| kind | emoji | looks like | nearest item | distance |\n|---|---|---|---|---|\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        int nearest = -1;
        double best = 2;
        for (const auto& p : pairs)
            if ((p.a == int(i) || p.b == int(i)) && p.distance.total < best) best = p.distance.total, nearest = p.a == int(i) ? p.b : p.a;
        out += fmt::format("| {} | {} | {} | {} | {:.3f} |\n", entries[i].kind, entries[i].emoji, entries[i].what,
                           nearest >= 0 ? entries[size_t(nearest)].emoji : "-", nearest >= 0 ? best : 0.0);
    }
    out += "\nThe twelve closest pairs of the set:\n\n| pair | colour | silhouette | layout | distance |\n|---|---|---|---|---|\n";
    for (size_t k = 0; k < pairs.size() && k < 12; ++k) {
        const auto& p = pairs[k];
        out += fmt::format("| {} / {} | {:.3f} | {:.3f} | {:.3f} | {:.3f} |\n", entries[size_t(p.a)].emoji, entries[size_t(p.b)].emoji, p.distance.colour,
                           p.distance.silhouette, p.distance.layout, p.distance.total);
    }
    std::fputs(out.c_str(), stdout);
    return 0;
}

int Usage() {
    std::fprintf(stderr, "usage: item_look pairs FILE... | choose COUNT FILE... | report TSV DIR CANDIDATE...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string cmd = argv[1];
    std::vector<std::string> rest(argv + 2, argv + argc);
    if (cmd == "pairs") return Pairs(rest);
    if (cmd == "presence") {
        std::vector<item_look::Look> looks;
        if (!LoadAll(rest, looks)) return 1;
        for (size_t i = 0; i < looks.size(); ++i) std::printf("%s\t%.1f\n", Stem(rest[i]).c_str(), item_look::Presence(looks[i]));
        return 0;
    }
    if (cmd == "choose" && rest.size() >= 2) {
        const int count = std::atoi(rest[0].c_str());
        if (count <= 0) return Usage();
        return Choose(count, {rest.begin() + 1, rest.end()});
    }
    if (cmd == "report" && rest.size() >= 3) return Report(rest[0], rest[1], {rest.begin() + 2, rest.end()});
    return Usage();
}

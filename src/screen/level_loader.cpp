/*
 * Resolves a level number to an asset that loads and passes the tile count check, walking forward
 * through the numbers and wrapping round until one does.
 */
#include "screen/level_loader.h"

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/resources.h"
#include "rules/board_rules.h"

std::string CheckPlayable(const LevelAsset& asset) {
    const int places = asset.CountPlaces();
    if (places <= 0) return "it has no tile places";
    if (!rules::PlacesClearInTriples(places)) return fmt::format("its {} tile places are not a multiple of 3", places);
    return {};
}

PlayableLevel LoadPlayableLevel(int wanted) {
    PlayableLevel out;
    const std::string assetDir = engine::Resources().AssetDir();
    int n = wanted < 1 || wanted > LEVEL_COUNT ? 1 : wanted;
    // The step wraps by remainder, so LEVEL_COUNT is followed by 1, and the bound on tries means a
    // full round visits each number once and then ends with no asset.
    for (int tries = 0; tries < LEVEL_COUNT; ++tries, n = n % LEVEL_COUNT + 1) {
        LevelLoadResult r = LoadLevelAssetFromFile(LevelFilePath(assetDir, n));
        std::string why = r.IsValid() ? CheckPlayable(*r.asset) : r.error;
        if (why.empty()) {
            out.level = n;
            out.asset = std::move(r.asset);
            return out;
        }
        const std::string line = fmt::format("Level {} ({}) cannot be played: {}; trying level {}", n,
                                              LevelResourcePath(n), why, n % LEVEL_COUNT + 1);
        engine::log::Err("GamePlayManager", "{}", line);
        // Keeps the first refusal only. It stays set even when a later level loads, so success is
        // told by IsValid(), not by an empty error.
        if (out.error.empty()) out.error = line;
    }
    return out;
}

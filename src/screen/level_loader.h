#pragma once
// Finding the level the game screen can really play: the asset "NewLevel/Level" + n must load
// and deal its kinds in triples. A level that does not is skipped for the next one.
#include <optional>
#include <string>

#include "rules/level_asset.h"

struct PlayableLevel {
    int level = 0;                   // the level that loaded (0 when none did)
    std::optional<LevelAsset> asset;
    std::string error;               // why the wanted level (or every level) was refused
    bool IsValid() const { return asset.has_value(); }
};

// Why a loaded level cannot be played, or empty when it can.
std::string CheckPlayable(const LevelAsset& asset);

// Loads level `wanted`; when it is missing or unplayable, logs the reason and tries the next
// levels (after 1000 comes 1) until one loads. Stored progress is never touched.
PlayableLevel LoadPlayableLevel(int wanted);

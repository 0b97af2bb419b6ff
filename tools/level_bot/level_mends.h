#pragma once
// Levels mended because their layout lost most plain random deals, with the calibration step each
// had before (see tools/level_gen/level_calibration.h). The bot plays each level again as it was,
// generated with the old step, so its page shows the level before and after the mend.
#include <array>

namespace level_bot {

struct LevelMend {
    int level = 0;
    int stepBefore = 0;  // the calibration step of the layout that was shipped before
};

inline constexpr std::array<LevelMend, 1> LEVEL_MENDS{{
    {50, 5},  // 'j', now 'o' (+10): another outline and layering of the same size
}};

}  // namespace level_bot

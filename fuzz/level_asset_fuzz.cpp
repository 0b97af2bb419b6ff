// libFuzzer target for the level map reader: any bytes must give either a level or one error line,
// never a crash, a hang or an exception. Build with clang and -DTILETRIO_FUZZ=ON (docs/level_format.md).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rules/level_asset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const LevelLoadResult r = LoadLevelAssetFromBytes(bytes, "fuzz.tmj");
    if (r.IsValid() == !r.error.empty()) std::abort();  // exactly one of the two
    if (r.IsValid()) {
        // A level that was accepted must answer every question about its grids safely.
        for (const LevelFloor& f : r.asset->floors) {
            const FloorGrid& g = f.grid;
            if (g.cells.size() != size_t(g.Width()) * size_t(g.Height())) std::abort();
            volatile int n = g.CountTiles();
            (void)n;
            (void)g.HasTile(g.xMin - 1, g.yMin - 1);
            (void)g.HasTile(g.xMax - 1, g.yMax - 1);
        }
        if (r.asset->listItemDataOnMaps.empty()) std::abort();
    }
    return 0;
}

#pragma once
// A tile's cover checker: a child object with an overlap area tagged "TileCheckCollision".
// It counts the checkers of higher-floor tiles lying on its tile and covers or uncovers it.
#include <string_view>

#include "engine/node.h"
#include "engine/overlap_area.h"

class ItemTile;

class ItemTileCheckCollision : public engine::ComponentBase<ItemTileCheckCollision>, public engine::OverlapHandler {
public:
    static constexpr std::string_view TAG = "TileCheckCollision";

    ItemTile* itemTile = nullptr;
    int32_t countCollision = 0;

    void ResetCollisionCount() { countCollision = 0; }
    // Switches the checker's overlap area on or off (on: begins with every area it lies on).
    void SetCheckerOn(bool on);

    void OnOverlapBegin(engine::OverlapArea& self, engine::OverlapArea& other) override;
    void OnOverlapEnd(engine::OverlapArea& self, engine::OverlapArea* other, int64_t otherValue) override;
    void OnCloned(const engine::CloneMap& map) override;
    bool WantsUpdate() const override { return false; }

private:
    // The floor of the tile owning another checker, or -1 when it is no tile checker.
    static int FloorOf(engine::OverlapArea& other);
};

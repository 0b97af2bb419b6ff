// The test programs' entry: the game's sorting layers are registered as the game does at start,
// then GoogleTest runs.
#include <gtest/gtest.h>

#include "app/game_layers.h"

int main(int argc, char** argv) {
    game::RegisterSortingLayers();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The test programs' entry: the game's sorting layers are registered as the game does at start,
// then GoogleTest runs. A game process that ends early must fail the test that drives it with
// what it said, not end the whole test program on the next write to its pipe.
#include <gtest/gtest.h>

#include <csignal>

#include "app/game_layers.h"

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    game::RegisterSortingLayers();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

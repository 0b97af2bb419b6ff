#pragma once
// The per-level tuning record for the star score and the coin reward of a win.
#include <vector>

struct ConfigLevelGame {
    // Seconds after the start and after each cleared triple during which the star score does not fall.
    float timeA = 5.0f;
    // Score points lost per second once timeA has passed.
    static constexpr float scoreInterval_Decrease = 1.0f;
    // Score points gained per cleared triple.
    static constexpr float scoreInterval_Increase = 3.0f;
    // Entry k is the lowest score that still keeps k stars; the star bar indexes it with 0 to 3.
    std::vector<float> listScrore_Stars{0.0f, 25.0f, 50.0f, 75.0f};
    // Indexed by the stars kept (0 to 3); handed to the win popup.
    std::vector<int> listRewards_CoinValue{2, 1, 2, 3};
    // Carried with the level; nothing in the game reads them.
    std::vector<int> listXReward_Value{2, 3, 4, 5};
    std::vector<int> listXReward_Percent{50, 20, 20, 10};

    // Entries in listScrore_Stars and listRewards_CoinValue: one per star count 0 to 3.
    static constexpr int STAR_ENTRIES = 4;

    bool operator==(const ConfigLevelGame&) const = default;
};

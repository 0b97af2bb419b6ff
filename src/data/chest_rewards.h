#pragma once
// The star chest's rewards as stored with the full chest, "chest_rewards": one text of entries
// "<kind>_<count>" joined by commas, in the order of the draw ("COIN_75,SUGGEST_2,SHUFFLE_1").
// A stored set is taken only when it is one a chest can draw: 50 to 99 coins first, then at most
// one undo, one or two hints and one shuffle, in that order.
#include <string>
#include <string_view>
#include <vector>

#include "data/config_types.h"

std::string EncodeChestRewards(const std::vector<ConfigItemShopData>& rewards);
// The stored set, or an empty list with problem saying why it is refused.
std::vector<ConfigItemShopData> DecodeChestRewards(std::string_view text, std::string& problem);
// A new draw for the full chest: 50 to 99 coins, then none or one undo, one or two hints
// (isFullStar) or none or one, and none or one shuffle.
std::vector<ConfigItemShopData> RollChestRewards(bool isFullStar);

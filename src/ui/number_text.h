#pragma once
// How the game writes the amounts it shows: coins with thousands separators ("2,147,483,647"),
// a booster's badge capped at "999+".
#include <string>

namespace number_text {

/// The amount with a ',' between each group of three digits ("1,000", "-25").
std::string Grouped(long long amount);
/// A badge's count: the number up to 999, then "999+".
std::string Badge(int count);

inline constexpr int kBadgeMax = 999;

}  // namespace number_text

#pragma once
// The automation state's "daily" key: the daily puzzle as the player stands with it.
#include <nlohmann/json_fwd.hpp>

namespace game {

/// {"date": today, "playing": the date played or false, "solved": [...], "streak": n,
///  "today": {"solved": bool, "seconds": s | null}, "figures": {...} | null,
///  "calendar": {"month": "YYYY-MM", "chosen": date} while the daily popup is open}
void WriteDailyState(nlohmann::json& s);

}  // namespace game

#pragma once
// The daily puzzle's records over the preference store: the days solved (time and boosters), the
// streak of days solved on their own day, and the last day whose reward was paid.
//
// Stored under "daily" as one JSON object:
//   {"days": {"2026-03-10": [83, 1, 1], ...}, "streak": 4, "streakEnd": "2026-03-10",
//    "rewarded": "2026-03-10"}
// a day's entry being [best seconds, boosters of that best, 1 when solved on its own day]. Only
// the days within kKeptDays of the newest are kept, so the value stays small (about 2 KB).
//
// Rules:
// - Today's board and the boards of the kCatchUpDays days before it can be played; a day to come
//   cannot.
// - The streak counts days solved on their own day, one after the other; a missed day ends it, a
//   day solved later ("catch up") does not mend it. Shown today it is the run that ends today or
//   yesterday, else 0.
// - A day's reward is paid once, for its own day solved on that day, and only for a day later
//   than every day paid before: a clock set back pays nothing again.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/config_types.h"
#include "engine/civil_date.h"

namespace daily {

inline constexpr std::string_view KEY = "daily";
inline constexpr int kCatchUpDays = 30;
inline constexpr int kKeptDays = 70;
inline constexpr int kRewardCoins = 100;
inline constexpr int kBoosterEveryStreakDays = 7;

struct DayResult {
    int seconds = 0;
    int boosters = 0;
    bool onItsDay = false;
    bool operator==(const DayResult&) const = default;
};

struct Records {
    std::map<engine::CivilDate, DayResult> days;
    int streak = 0;
    std::optional<engine::CivilDate> streakEnd;
    std::optional<engine::CivilDate> rewarded;
};

/// The stored records; a damaged value gives what could be read of it (one "Config" line).
Records Load();

/// Today's local date from the device clock.
engine::CivilDate Today();

/// The streak as shown on today.
int StreakOn(const Records& r, const engine::CivilDate& today);
/// Whether day's board can be played on today: today or one of the kCatchUpDays before it.
bool CanPlay(const engine::CivilDate& day, const engine::CivilDate& today);
/// Whether day has been solved.
bool Solved(const Records& r, const engine::CivilDate& day);

struct WinOutcome {
    bool firstSolve = false;   // the day had not been solved before
    bool newBest = false;      // faster than the day's best before (or the first solve)
    int coins = 0;             // the reward paid now (0 for a catch-up, a replay, a clock set back)
    std::optional<ITEMHELP_TYPE> booster;  // the streak's booster paid now
    int streak = 0;            // the streak after the win, as shown on today
    DayResult best;            // the day's record after the win
};

/// Records a win of day's board played on today, in seconds of play with boosters used, and pays
/// what it earns: one store write for all of it.
WinOutcome RecordWin(const engine::CivilDate& day, const engine::CivilDate& today, int seconds, int boosters);

/// "1:23" below an hour, "1:02:03" from an hour on.
std::string PlayTimeText(int seconds);
/// "4 days in a row", "1 day in a row"; "" for no streak.
std::string StreakText(int streak);
/// "January" and "Jan" for month 1.
std::string_view MonthName(int month);
std::string_view ShortMonthName(int month);

/// The booster paid on the given streak day (a multiple of kBoosterEveryStreakDays), in turn.
ITEMHELP_TYPE StreakBooster(int streak);

}  // namespace daily

namespace daily {
/// What a load of the menu carries to open the daily calendar (the daily win's way back).
struct ShowCalendar {
    static constexpr const char* kKind = "the daily calendar";
};
}  // namespace daily

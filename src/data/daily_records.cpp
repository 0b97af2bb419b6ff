/*
 * Keeps the solved days, the streak and the last rewarded day as one JSON text in the store.
 * RecordWin is the path that changes them: it loads the records, updates the day's best, moves the
 * streak, pays the reward and stores everything inside one transaction. The other functions work
 * from the records or dates they are given, and nothing is cached between calls.
 */
#include "data/daily_records.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "data/config.h"
#include "data/config_store.h"
#include "engine/device_clock.h"
#include "engine/json_limits.h"

using nlohmann::json;
using engine::CivilDate;

namespace daily {
namespace {

// RecordWin clamps to this bound and Load refuses anything above it, so both must use the same
// one; otherwise a stored win could be dropped as damaged on the next load.
constexpr int kMaxSeconds = 24 * 60 * 60 * 100;  // far beyond any real game

std::optional<CivilDate> DateOf(const json& j) {
    if (!j.is_string()) return std::nullopt;
    return engine::ParseCivilDate(j.get<std::string>());
}

// Positive when b is the later day: from 9 May to 10 May is 1.
int64_t DaysBetween(const CivilDate& a, const CivilDate& b) { return engine::DaysFromCivil(b) - engine::DaysFromCivil(a); }

void Report(std::string_view problem) { config_store::ReportTampered(KEY, problem, "keeping what could be read"); }

// Trims the caller's records too, not just the stored text. Age is measured from the newest solved
// day, not from today.
void Store(Records& r) {
    // Only the days near the newest are kept.
    if (!r.days.empty()) {
        const CivilDate newest = r.days.rbegin()->first;
        std::erase_if(r.days, [&](const auto& e) { return DaysBetween(e.first, newest) >= kKeptDays; });
    }
    json days = json::object();
    // The flag is written as 1 or 0 because Load accepts only integers in all three places.
    for (const auto& [date, d] : r.days) days[engine::FormatCivilDate(date)] = {d.seconds, d.boosters, d.onItsDay ? 1 : 0};
    json j = {{"days", days}, {"streak", r.streak}};
    if (r.streakEnd) j["streakEnd"] = engine::FormatCivilDate(*r.streakEnd);
    if (r.rewarded) j["rewarded"] = engine::FormatCivilDate(*r.rewarded);
    config_store::WriteText(KEY, j.dump());
}

}  // namespace

// Salvages what it can: a damaged part falls back to its default while the rest is kept, and
// nothing is written back here.
Records Load() {
    Records r;
    const std::optional<std::string> text = config_store::ReadText(KEY);
    if (!text) return r;
    json j;
    std::string error;
    if (!engine::ParseJsonLimited(*text, j, error, 4) || !j.is_object()) {
        Report(error.empty() ? "not an object" : error);
        return r;
    }
    if (auto it = j.find("days"); it != j.end() && it->is_object()) {
        for (const auto& [key, v] : it->items()) {
            const std::optional<CivilDate> date = engine::ParseCivilDate(key);
            const bool shape = v.is_array() && v.size() == 3 && v[0].is_number_integer() && v[1].is_number_integer() &&
                               v[2].is_number_integer();
            // The shape is tested before any number is read, and the ranges are compared in 64
            // bits, before the values are narrowed to int.
            if (!date || !shape || v[0].get<int64_t>() < 0 || v[0].get<int64_t>() > kMaxSeconds || v[1].get<int64_t>() < 0 ||
                v[1].get<int64_t>() > 1000) {
                Report("a day's entry is damaged");
                continue;
            }
            r.days[*date] = DayResult{v[0].get<int>(), v[1].get<int>(), v[2].get<int64_t>() == 1};
        }
    }
    if (auto it = j.find("streak"); it != j.end()) {
        if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() <= 100000) r.streak = it->get<int>();
        else Report("the streak is damaged");
    }
    // A date that cannot be read counts as absent.
    if (auto it = j.find("streakEnd"); it != j.end()) r.streakEnd = DateOf(*it);
    if (auto it = j.find("rewarded"); it != j.end()) r.rewarded = DateOf(*it);
    // Without its last day a streak can be neither continued nor shown as current.
    if (!r.streakEnd) r.streak = 0;
    return r;
}

CivilDate Today() {
    const engine::device_clock::DateTime now = engine::device_clock::NowLocal();
    return CivilDate{now.year, now.month, now.day};
}

// A streak that ended yesterday still counts, since today can still extend it: one ending on 9 May
// shows on 9 and 10 May and gives 0 from 11 May. An end later than today gives 0 as well. The
// stored number is not changed.
int StreakOn(const Records& r, const CivilDate& today) {
    if (!r.streakEnd) return 0;
    const int64_t since = DaysBetween(*r.streakEnd, today);
    return since == 0 || since == 1 ? r.streak : 0;
}

// Both ends are included: today itself and the day exactly kCatchUpDays back. Later days are
// refused.
bool CanPlay(const CivilDate& day, const CivilDate& today) {
    const int64_t back = DaysBetween(day, today);
    return back >= 0 && back <= kCatchUpDays;
}

bool Solved(const Records& r, const CivilDate& day) { return r.days.count(day) != 0; }

// 65 s gives 1:05 and 3725 s gives 1:02:05; a negative time shows as 0:00.
std::string PlayTimeText(int seconds) {
    seconds = std::max(0, seconds);
    if (seconds >= 3600) return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

std::string StreakText(int streak) {
    if (streak <= 0) return "";
    return fmt::format("{} {} in a row", streak, streak == 1 ? "day" : "days");
}

std::string_view MonthName(int month) {
    static constexpr std::string_view kNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                                    "July",    "August",   "September", "October", "November", "December"};
    return kNames[size_t(std::clamp(month, 1, 12) - 1)];
}

std::string_view ShortMonthName(int month) { return MonthName(month).substr(0, 3); }

// The boosters take turns by milestone: the first gives UNDO, the second SUGGEST, the third
// SHUFFLE, the fourth UNDO again. A streak short of the first milestone also gives UNDO, which
// keeps the index from going below 0.
ITEMHELP_TYPE StreakBooster(int streak) {
    static constexpr ITEMHELP_TYPE kTurn[] = {ITEMHELP_TYPE::UNDO, ITEMHELP_TYPE::SUGGEST, ITEMHELP_TYPE::SHUFFLE};
    const int n = streak / kBoosterEveryStreakDays;
    return kTurn[size_t((n > 0 ? n - 1 : 0) % 3)];
}

WinOutcome RecordWin(const CivilDate& day, const CivilDate& today, int seconds, int boosters) {
    // Needs its name: an unnamed transaction would end on this line, before the coins, the booster
    // and the records are written.
    const Config::Transaction action;
    Records r = Load();
    WinOutcome out;
    const bool onItsDay = day == today;
    seconds = std::clamp(seconds, 0, kMaxSeconds);
    boosters = std::clamp(boosters, 0, 1000);
    auto it = r.days.find(day);
    out.firstSolve = it == r.days.end();
    if (out.firstSolve) {
        r.days[day] = DayResult{seconds, boosters, onItsDay};
        out.newBest = true;
    } else {
        // Once set, the mark stays; replaying the day later cannot clear it.
        it->second.onItsDay = it->second.onItsDay || onItsDay;
        // Only a strictly faster time replaces the best, and the booster count goes with it, so
        // the pair describes one game.
        if (seconds < it->second.seconds) {
            it->second.seconds = seconds;
            it->second.boosters = boosters;
            out.newBest = true;
        }
    }
    // Catching up on a missed day never mends the streak. With the last end on 9 May, a first win
    // on 10 May adds one; with the end on 8 May it restarts at 1.
    if (onItsDay && out.firstSolve) {
        // The streak goes on from yesterday, or starts again.
        if (r.streakEnd && DaysBetween(*r.streakEnd, day) == 1) ++r.streak;
        else if (!r.streakEnd || *r.streakEnd != day) r.streak = 1;
        r.streakEnd = day;
        // The rewarded day only moves forward, so winning an earlier day after the clock was set
        // back pays nothing.
        if (!r.rewarded || day > *r.rewarded) {
            r.rewarded = day;
            out.coins = kRewardCoins;
            Config::AddCoin(kRewardCoins);
            if (r.streak % kBoosterEveryStreakDays == 0) {
                out.booster = StreakBooster(r.streak);
                Config::AddCount_ItemHelp(*out.booster, 1);
            }
        }
    }
    // Copied before Store, which may trim this very day when it is old enough.
    out.best = r.days[day];
    Store(r);
    // After a catch-up win this is the streak as it already stood today.
    out.streak = StreakOn(r, today);
    return out;
}

}  // namespace daily

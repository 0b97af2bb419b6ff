#pragma once
// A calendar date without a time or a zone ("2026-03-10"), and the day arithmetic the daily puzzle
// needs: days since 1970-01-01, days in a month, the weekday. Proleptic Gregorian calendar.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct CivilDate {
    int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
    auto operator<=>(const CivilDate&) const = default;
};

/// Parses exactly "YYYY-MM-DD" (years 0001 to 9999, a date that exists); anything else is nullopt.
std::optional<CivilDate> ParseCivilDate(std::string_view text);
/// "YYYY-MM-DD".
std::string FormatCivilDate(const CivilDate& d);
/// Days from 1970-01-01 (negative before it).
int64_t DaysFromCivil(const CivilDate& d);
/// The date that many days from 1970-01-01.
CivilDate CivilFromDays(int64_t days);
/// The date n days after d (before it for a negative n).
CivilDate AddDays(const CivilDate& d, int64_t n);
/// Days in the month (28 to 31).
int DaysInMonth(int year, int month);
/// 0 = Sunday ... 6 = Saturday.
int DayOfWeek(const CivilDate& d);

}  // namespace engine

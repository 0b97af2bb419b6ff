/*
 * Turns calendar dates into a signed count of days from 1970-01-01 and back, so that shifting a
 * date or finding its weekday is plain integer arithmetic. Parsing checks the text's shape first,
 * then the ranges; the functions share no state.
 */
#include "engine/civil_date.h"

#include <fmt/format.h>

namespace engine {
namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Two to four digits of text as a number, or -1.
int Digits(std::string_view s) {
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

std::optional<CivilDate> ParseCivilDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const CivilDate d{Digits(text.substr(0, 4)), Digits(text.substr(5, 2)), Digits(text.substr(8, 2))};
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysInMonth(d.year, d.month))
        return std::nullopt;
    return d;
}

std::string FormatCivilDate(const CivilDate& d) { return fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day); }

// Howard Hinnant's days-from-civil and civil-from-days, for the proleptic Gregorian calendar.
int64_t DaysFromCivil(const CivilDate& d) {
    // The counted year starts in March, which puts the leap day last, so January and February
    // belong to the year before. For 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, and
    // 4 * 146097 + 135080 - 719468 = 0.
    const int64_t y = int64_t(d.year) - (d.month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (d.month + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(int64_t z) {
    z += 719468;
    // Division truncates towards zero, so a negative z is lowered first to round down: -1 gives
    // era -1 and doe 146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const int year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

CivilDate AddDays(const CivilDate& d, int64_t n) { return CivilFromDays(DaysFromCivil(d) + n); }

int DayOfWeek(const CivilDate& d) {
    const int64_t z = DaysFromCivil(d);  // 1970-01-01 was a Thursday
    // z % 7 can be negative before 1970, and adding 7 lifts it: z = -1 gives 10 % 7 = 3, a
    // Wednesday.
    return int(((z % 7) + 7 + 4) % 7);
}

}  // namespace engine

/*
 * Tells the time from the system clock or from a pinned one, and converts between Unix seconds,
 * calendar fields and text. The pinned state is shared by the whole file: SetLocal starts it,
 * Advance moves wall time and steady time together, Shift moves wall time alone, and
 * UseSystemClock ends it. Local and UTC readings both go through NowUnixSeconds, so they follow
 * the pin too.
 */
#include "engine/device_clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include <time.h>

namespace engine::device_clock {
namespace {
bool gPinned = false;
// Held as a double so that fractions of a second from many small Advance() calls add up; the
// readers round down.
double gPinnedUnix = 0;
double gPinnedSteady = 0;  // the steady seconds while pinned: where the system's were, plus Advance()

double SystemSteady() {
#if defined(CLOCK_BOOTTIME)
    // Counts the time the device slept too: a phone put away for the night comes back a night on.
    timespec ts{};
    // If the call fails, control falls through to the standard steady clock below.
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0) return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
#endif
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

DateTime FromTm(const std::tm& tm) {
    DateTime t;
    // std::tm counts years from 1900 and months and days of the year from 0, but days of the month
    // from 1.
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.dayOfYear = tm.tm_yday + 1;
    t.dayOfWeek = tm.tm_wday;
    return t;
}
}  // namespace

DateTime LocalFromUnix(int64_t unixSeconds) {
    std::time_t tt = std::time_t(unixSeconds);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return FromTm(tm);
}

DateTime UtcFromUnix(int64_t unixSeconds) {
    std::time_t tt = std::time_t(unixSeconds);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    return FromTm(tm);
}

int64_t UnixFromLocal(const DateTime& local) {
    std::tm tm{};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    // -1 lets mktime work out whether daylight saving applies on that date; a fixed 0 would put
    // summer times an hour off in zones that observe it.
    tm.tm_isdst = -1;
    return int64_t(std::mktime(&tm));
}

int64_t NowUnixSeconds() {
    // floor, not a bare cast, keeps times before 1970 in the right second: -0.5 becomes -1, not 0.
    if (gPinned) return int64_t(std::floor(gPinnedUnix));
    return int64_t(std::time(nullptr));
}

int64_t NowUnixMillis() {
    if (gPinned) return int64_t(std::floor(gPinnedUnix * 1000.0 + 1e-6));
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

DateTime NowLocal() { return LocalFromUnix(NowUnixSeconds()); }
DateTime NowUtc() { return UtcFromUnix(NowUnixSeconds()); }

void SetLocal(const DateTime& t) {
    // Taken only on the first pin. Reading the system again while pinned would drop what Advance()
    // has added and make SteadySeconds() jump.
    if (!gPinned) gPinnedSteady = SystemSteady();
    gPinned = true;
    gPinnedUnix = double(UnixFromLocal(t));
}

void Advance(double seconds) {
    if (!gPinned) return;
    gPinnedUnix += seconds;
    gPinnedSteady += seconds;
}

void Shift(double seconds) {
    if (gPinned) gPinnedUnix += seconds;
}

double SteadySeconds() { return gPinned ? gPinnedSteady : SystemSteady(); }

void UseSystemClock() { gPinned = false; }
bool IsPinned() { return gPinned; }

namespace {
bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table unchecked, so callers must make sure it is 1 to 12 first.
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}
}  // namespace

std::optional<DateTime> Parse(std::string_view text) {
    // Exactly YYYY-MM-DDTHH:MM:SS: two digits a field (four for the year), nothing around it,
    // and a date that exists; nothing is normalised (February 30 is not March 2).
    static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
    if (text.size() != kShape.size()) return std::nullopt;
    for (size_t i = 0; i < kShape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return std::nullopt;
    }
    auto field = [&](size_t at, size_t len) {
        int v = 0;
        // No digit check is needed here, since the shape loop above has already turned away other
        // characters.
        for (size_t i = at; i < at + len; ++i) v = v * 10 + (text[i] - '0');
        return v;
    };
    DateTime t;
    t.year = field(0, 4);
    t.month = field(5, 2);
    t.day = field(8, 2);
    t.hour = field(11, 2);
    t.minute = field(14, 2);
    t.second = field(17, 2);
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) ||
        t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    // The trip through Unix time fills in dayOfYear and dayOfWeek, which the text does not carry.
    return LocalFromUnix(UnixFromLocal(t));
}

std::optional<int64_t> ParseHttpDate(std::string_view text) {
    // "Sun, 06 Nov 1994 08:49:37 GMT": fixed fields, English names, always GMT.
    static constexpr std::string_view kShape = "aaa, dd aaa dddd dd:dd:dd GMT";
    static constexpr std::string_view kDays = "SunMonTueWedThuFriSat";
    static constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
    if (text.size() != kShape.size()) return std::nullopt;
    for (size_t i = 0; i < kShape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // A 'd' needs a digit and other characters must match exactly, but an 'a' lets anything
        // through, because the names are looked up below.
        if (kShape[i] == 'd' ? !digit : kShape[i] != 'a' && text[i] != kShape[i]) return std::nullopt;
    }
    auto field = [&](size_t at, size_t len) {
        int v = 0;
        for (size_t i = at; i < at + len; ++i) v = v * 10 + (text[i] - '0');
        return v;
    };
    const size_t weekday = kDays.find(text.substr(0, 3));
    const size_t month = kMonths.find(text.substr(8, 3));
    // Each name is three letters, so a real one starts at a multiple of three: "Nov" is found at
    // 30, month 10 counted from 0, while "unM" is found at 1 and refused.
    if (weekday == std::string_view::npos || weekday % 3 || month == std::string_view::npos || month % 3)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = field(12, 4) - 1900;
    tm.tm_mon = int(month / 3);
    tm.tm_mday = field(5, 2);
    tm.tm_hour = field(17, 2);
    tm.tm_min = field(20, 2);
    tm.tm_sec = field(23, 2);
    const int year = tm.tm_year + 1900;
    if (year < 1970 || tm.tm_mday < 1 || tm.tm_mday > DaysInMonth(year, tm.tm_mon + 1) || tm.tm_hour > 23 ||
        tm.tm_min > 59 || tm.tm_sec > 60)
        return std::nullopt;
    // Not named "unix": the browser build's compiler defines that as a macro.
    const int64_t seconds = int64_t(timegm(&tm));
    // timegm has just set tm_wday from the date, so this test must come after it; before the call
    // the field is 0, which stands for Sunday.
    if (tm.tm_wday != int(weekday / 3)) return std::nullopt;  // the day's name must be the date's
    return seconds;
}

std::string Format(const DateTime& t) {
    // The usual result takes 19 characters and the terminator; snprintf cuts off anything beyond
    // the buffer.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

}  // namespace engine::device_clock

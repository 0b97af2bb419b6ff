#include "engine/device_clock.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace engine::device_clock {
namespace {
bool gPinned = false;
double gPinnedUnix = 0;

DateTime FromTm(const std::tm& tm) {
    DateTime t;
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
    tm.tm_isdst = -1;
    return int64_t(std::mktime(&tm));
}

int64_t NowUnixSeconds() {
    if (gPinned) return int64_t(std::floor(gPinnedUnix));
    return int64_t(std::time(nullptr));
}

DateTime NowLocal() { return LocalFromUnix(NowUnixSeconds()); }
DateTime NowUtc() { return UtcFromUnix(NowUnixSeconds()); }

void SetLocal(const DateTime& t) {
    gPinned = true;
    gPinnedUnix = double(UnixFromLocal(t));
}

void Advance(double seconds) {
    if (gPinned) gPinnedUnix += seconds;
}

void UseSystemClock() { gPinned = false; }
bool IsPinned() { return gPinned; }

std::optional<DateTime> Parse(std::string_view text) {
    DateTime t;
    char tail = 0;
    std::string s(text);
    if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                    &t.second, &tail) != 6)
        return std::nullopt;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
        t.minute > 59 || t.second < 0 || t.second > 60)
        return std::nullopt;
    return LocalFromUnix(UnixFromLocal(t));
}

std::string Format(const DateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

}  // namespace engine::device_clock

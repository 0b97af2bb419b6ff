#pragma once
// The device clock in local time and UTC. By default the real system clock; tests and the
// `--clock` flag pin it to a given local time, after which it advances with the game's frames.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::device_clock {

/// A calendar time with whole seconds.
struct DateTime {
    int year = 1970, month = 1, day = 1;   ///< month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0;
    int dayOfYear = 1;                      ///< 1..366
    int dayOfWeek = 4;                      ///< 0 = Sunday
};

/// Seconds since 1970-01-01 00:00:00 UTC.
int64_t NowUnixSeconds();
/// Milliseconds since 1970-01-01 00:00:00 UTC (a pinned clock keeps its fractions).
int64_t NowUnixMillis();
/// The clock as local time (the process's time zone, TZ).
DateTime NowLocal();
/// The clock as UTC.
DateTime NowUtc();

/// Pins the clock to local time t; it then moves only through Advance() and Shift(). Like a
/// player setting the clock, this leaves SteadySeconds() where it was.
void SetLocal(const DateTime& t);
/// Time passing on a pinned clock: moves it and SteadySeconds() forward by seconds (fractions
/// accumulate); no effect on the real clock.
void Advance(double seconds);
/// The clock set forward by seconds, as a player sets it: a pinned clock moves, SteadySeconds()
/// does not; no effect on the real clock.
void Shift(double seconds);
/// Seconds of a clock that nobody sets: it moves as time passes (the system's steady clock, with
/// the time the device slept where the system counts it; with the clock pinned, what Advance()
/// adds) and never jumps when the device clock is set. Only differences mean something.
double SteadySeconds();
/// Back to the system clock.
void UseSystemClock();
bool IsPinned();

/// Parses exactly "YYYY-MM-DDTHH:MM:SS" (years 0001 to 9999, a date that exists, seconds 0 to
/// 59); anything else, a blank around it included, is nullopt.
std::optional<DateTime> Parse(std::string_view text);
/// Parses an HTTP date in its one current form, "Sun, 06 Nov 1994 08:49:37 GMT" (a date that
/// exists, years 1970 to 9999), into seconds since 1970-01-01 00:00:00 UTC; anything else is
/// nullopt.
std::optional<int64_t> ParseHttpDate(std::string_view text);
/// Formats as "YYYY-MM-DDTHH:MM:SS".
std::string Format(const DateTime& t);

/// Conversions through the process's time zone.
DateTime LocalFromUnix(int64_t unixSeconds);
DateTime UtcFromUnix(int64_t unixSeconds);
int64_t UnixFromLocal(const DateTime& local);

}  // namespace engine::device_clock

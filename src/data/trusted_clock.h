#pragma once
// The time the player's rewards are counted in. A device clock can be set to anything; the cloud
// save service's clock cannot. Each answer of the service says what time it is there (its
// "Date"); from the first one on, for the rest of the run, the trusted time is the latest such
// moment moved on by the steady clock (which setting the device clock does not move). Before any
// answer, and without the cloud save, it is the device clock.
#include <cstdint>
#include <string_view>

namespace trusted_clock {

/// Learns the time from an answer's "Date" header ("Sun, 06 Nov 1994 08:49:37 GMT"); false (and
/// one log line the first time) when it holds no HTTP date, an empty header is quietly false.
bool LearnFromDate(std::string_view httpDate);
/// Learns that it is now unixSeconds (seconds since 1970-01-01 00:00:00 UTC).
void Learn(int64_t unixSeconds);
/// A service's time was learned this run.
bool IsKnown();
/// Seconds since 1970-01-01 00:00:00 UTC: trusted when known, else the device clock's.
int64_t NowUnixSeconds();
/// Back to a fresh run: nothing known (tests).
void Forget();

}  // namespace trusted_clock

#pragma once
// The device's local clock as a count of seconds, for the ads' time stamps: local calendar
// time counted from 1970-01-01 00:00 local, so stamps compare as the wall clock reads.
#include <cstdint>
#include <limits>

#include "engine/device_clock.h"

namespace ads_clock {

/// The earliest stamp ("the minimum date"): every moment is later.
inline constexpr int64_t kMinDate = std::numeric_limits<int64_t>::min() / 4;

inline constexpr int64_t kSecond = 1000;

/// Local calendar time in seconds.
int64_t LocalSeconds(const engine::device_clock::DateTime& t);
/// The device clock now, local, in milliseconds.
int64_t NowLocal();
/// Local midnight of a date, in milliseconds.
int64_t LocalDate(int year, int month, int day);

}  // namespace ads_clock

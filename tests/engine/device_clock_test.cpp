// The device clock's two ways of moving (time passing, and a player setting it) and the HTTP
// dates a service's answers carry.
#include <gtest/gtest.h>

#include <optional>

#include "engine/device_clock.h"

namespace {

namespace dc = engine::device_clock;

// Each test begins at noon on 1 June 2026 and hands the clock back to the system in TearDown,
// because the setting belongs to the whole process and would otherwise reach later tests.
class DeviceClock : public ::testing::Test {
protected:
    void SetUp() override { dc::SetLocal(*dc::Parse("2026-06-01T12:00:00")); }
    void TearDown() override { dc::UseSystemClock(); }
};

TEST_F(DeviceClock, TimePassingMovesTheSteadyClockAndSettingTheClockDoesNot) {
    const double steady = dc::SteadySeconds();
    const int64_t unix = dc::NowUnixSeconds();
    dc::Advance(2.5);
    EXPECT_DOUBLE_EQ(dc::SteadySeconds() - steady, 2.5);
    dc::Shift(86400);
    // SetLocal is absolute, so these jumps forward and back replace the day just shifted rather
    // than adding to it.
    dc::SetLocal(*dc::Parse("2100-01-01T00:00:00"));
    dc::SetLocal(*dc::Parse("2020-01-01T00:00:00"));
    EXPECT_DOUBLE_EQ(dc::SteadySeconds() - steady, 2.5) << "setting the clock is no time passing";
    // Returning to the fixture's start time also drops the 2.5 seconds advanced above from the
    // wall clock, so the shift of 30 lands exactly 30 past the first reading.
    dc::SetLocal(*dc::Parse("2026-06-01T12:00:00"));
    dc::Shift(30);
    EXPECT_EQ(dc::NowUnixSeconds(), unix + 30);
}

// Zero is a valid result, the epoch itself, so failure has to be an empty optional. One second
// earlier is refused instead of giving -1, and the year 9999 needs more than 32 bits.
TEST(HttpDate, OnlyTheCurrentFormOfAnExistingDateIsRead) {
    const std::pair<const char*, std::optional<int64_t>> cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {"Wed, 23 Dec 2026 04:26:40 GMT", 1798000000},
        {"Thu, 29 Feb 2024 23:59:59 GMT", 1709251199},
        {"Fri, 31 Dec 9999 23:59:59 GMT", 253402300799},
        {"Mon, 06 Nov 1994 08:49:37 GMT", std::nullopt},   // the name is not the date's day
        {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
        {"Sunday, 06-Nov-94 08:49:37 GMT", std::nullopt},  // obsolete forms
        {"Sun Nov  6 08:49:37 1994", std::nullopt},
        {"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},
        {"sun, 06 nov 1994 08:49:37 GMT", std::nullopt},
        {"Sat, 30 Feb 2024 00:00:00 GMT", std::nullopt},
        {"Wed, 31 Dec 1969 23:59:59 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
        {"Sun, 06 Xyz 1994 08:49:37 GMT", std::nullopt},
        {"unS, 06 Nov 1994 08:49:37 GMT", std::nullopt},
        {" Sun, 06 Nov 1994 08:49:37 GMT", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, unix] : cases) EXPECT_EQ(dc::ParseHttpDate(text), unix) << text;
}

}  // namespace

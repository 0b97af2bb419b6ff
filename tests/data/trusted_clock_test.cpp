// The rewards' clock: the device clock until a service's Date is learned, then that time moved
// on by time passing alone.
#include <gtest/gtest.h>

#include "data/config_fixture.h"
#include "data/trusted_clock.h"

namespace {

class TrustedClock : public ConfigFixture {
protected:
    int LinesTagged(std::string_view tag) const {
        int n = 0;
        for (const auto& [t, message] : lines) n += t == tag;
        return n;
    }
};

TEST_F(TrustedClock, IsTheDeviceClockUntilADateIsLearnedThenOnlyTimePassingMovesIt) {
    namespace dc = engine::device_clock;
    EXPECT_FALSE(trusted_clock::IsKnown());
    EXPECT_EQ(trusted_clock::NowUnixSeconds(), dc::NowUnixSeconds());
    ASSERT_TRUE(trusted_clock::LearnFromDate("Wed, 23 Dec 2026 04:26:40 GMT"));
    EXPECT_TRUE(trusted_clock::IsKnown());
    EXPECT_EQ(trusted_clock::NowUnixSeconds(), 1798000000);
    PinClock("2100-01-01T00:00:00");
    dc::Shift(86400);
    EXPECT_EQ(trusted_clock::NowUnixSeconds(), 1798000000) << "the device clock set is not followed";
    dc::Advance(90.5);
    EXPECT_EQ(trusted_clock::NowUnixSeconds(), 1798000090) << "time passing is";
    ASSERT_TRUE(trusted_clock::LearnFromDate("Wed, 23 Dec 2026 05:00:00 GMT"));
    EXPECT_EQ(trusted_clock::NowUnixSeconds(), 1798002000) << "each answer sets it anew";
    trusted_clock::Forget();
    EXPECT_EQ(trusted_clock::NowUnixSeconds(), dc::NowUnixSeconds());
}

TEST_F(TrustedClock, AnAnswerWithoutAnHttpDateTeachesNothingAndSaysSoOnce) {
    EXPECT_FALSE(trusted_clock::LearnFromDate(""));
    EXPECT_EQ(LinesTagged("TrustedClock"), 0) << "no Date at all is quiet";
    for (const char* bad : {"yesterday", "Wed, 23 Dec 2026 04:26:40 PST", "Wed, 23 Dec 2026 04:26:40 GMT\r\nX: y"})
        EXPECT_FALSE(trusted_clock::LearnFromDate(bad)) << bad;
    EXPECT_FALSE(trusted_clock::IsKnown());
    EXPECT_EQ(LinesTagged("TrustedClock"), 1);
}

// Stamps at or before the service's now are the player's own: its Date writes nothing.
TEST_F(TrustedClock, TheServicesTimeWritesOnlyStampsAheadOfIt) {
    Config::SetSpin_LastTime();
    Config::SetDaily_FreeCoin();
    const int writes = engine::Prefs().WriteCount();
    Config::TakeServiceTime("Sun, 10 Mar 2024 12:00:00 GMT");  // the fixture's clock
    EXPECT_EQ(engine::Prefs().WriteCount(), writes);
    Config::TakeServiceTime("Sat, 09 Mar 2024 12:00:00 GMT");  // a day behind: both ahead of it
    EXPECT_EQ(engine::Prefs().WriteCount(), writes + 1) << "one write for all of them";
    EXPECT_EQ(engine::Prefs().GetInt("daily_freecoin"), 20240069);
    EXPECT_EQ(Config::GetSpinWaitLeft(), Config::TIME_SPIN);
}

}  // namespace

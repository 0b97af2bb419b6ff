#include "ads/ads_clock.h"

namespace ads_clock {
namespace {
// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}
}  // namespace

int64_t LocalSeconds(const engine::device_clock::DateTime& t) {
    return DaysFromCivil(t.year, unsigned(t.month), unsigned(t.day)) * 86400 + t.hour * 3600 + t.minute * 60 +
           t.second;
}

int64_t NowLocal() {
    namespace dc = engine::device_clock;
    const int64_t ms = dc::NowUnixMillis();
    int64_t unixSeconds = ms / 1000;
    int64_t fraction = ms % 1000;
    if (fraction < 0) {
        fraction += 1000;
        --unixSeconds;
    }
    // The zone's offset at this moment, from the local calendar reading of the same second.
    const int64_t localSeconds = LocalSeconds(dc::LocalFromUnix(unixSeconds));
    return localSeconds * kSecond + fraction;
}

int64_t LocalDate(int year, int month, int day) {
    return DaysFromCivil(year, unsigned(month), unsigned(day)) * 86400 * kSecond;
}

}  // namespace ads_clock

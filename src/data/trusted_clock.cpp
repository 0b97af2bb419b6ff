#include "data/trusted_clock.h"

#include <cmath>
#include <string>

#include "engine/device_clock.h"
#include "engine/log.h"

namespace trusted_clock {
namespace {

struct Anchor {
    bool known = false;
    int64_t unixSeconds = 0;  // what the service said
    double steady = 0;        // the steady clock when it said it
    bool badDateLogged = false;
};

Anchor& A() {
    static Anchor a;
    return a;
}

}  // namespace

bool LearnFromDate(std::string_view httpDate) {
    if (httpDate.empty()) return false;
    // Not named "unix": the browser build's compiler defines that as a macro.
    const std::optional<int64_t> seconds = engine::device_clock::ParseHttpDate(httpDate);
    if (!seconds) {
        if (!A().badDateLogged)
            engine::log::Err("TrustedClock", "the service's Date \"{}\" is no HTTP date; the rewards keep to the device clock",
                             std::string(httpDate.substr(0, 40)));
        A().badDateLogged = true;
        return false;
    }
    Learn(*seconds);
    return true;
}

void Learn(int64_t unixSeconds) {
    Anchor& a = A();
    if (!a.known)
        engine::log::Info("TrustedClock", "the service's clock is {} s from the device clock",
                          unixSeconds - engine::device_clock::NowUnixSeconds());
    a.known = true;
    a.unixSeconds = unixSeconds;
    a.steady = engine::device_clock::SteadySeconds();
}

bool IsKnown() { return A().known; }

int64_t NowUnixSeconds() {
    const Anchor& a = A();
    if (!a.known) return engine::device_clock::NowUnixSeconds();
    // Whole seconds since the answer; the micro-second slack keeps a difference of two large
    // sums (86399.9999999 for 86399) on its second.
    const double since = engine::device_clock::SteadySeconds() - a.steady + 1e-6;
    return a.unixSeconds + (since > 0 ? int64_t(std::floor(since)) : 0);
}

void Forget() { A() = Anchor{}; }

}  // namespace trusted_clock

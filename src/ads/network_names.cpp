// The words the two networks' values are logged with.
#include "ads/admob_network.h"
#include "ads/orbit_ads_network.h"

namespace admob {

// The switch has no default, so a compiler can warn about an enumerator without a case. Values
// outside the enumeration also read "unknown".
const char* CertaintyName(ValueCertainty c) {
    switch (c) {
        case ValueCertainty::Estimate: return "estimate";
        case ValueCertainty::OurFigure: return "our figure";
        case ValueCertainty::Exact: return "exact";
        case ValueCertainty::Unknown: break;
    }
    return "unknown";
}

}  // namespace admob

namespace orbit_ads {

// Broken leaves the switch to share the final return with values outside the enumeration.
const char* TroubleName(Trouble t) {
    switch (t) {
        case Trouble::NotStarted: return "not started";
        case Trouble::NoAd: return "no ad";
        case Trouble::NotLoaded: return "not loaded";
        case Trouble::Busy: return "busy";
        case Trouble::BadInput: return "bad input";
        case Trouble::Broken: break;
    }
    return "broken";
}

// Every ending other than WatchedToEnd reads as closed early.
const char* EndingName(Ending e) { return e == Ending::WatchedToEnd ? "watched to the end" : "closed early"; }

}  // namespace orbit_ads

// Focus events of the window and the app, and what the game hears of them: nothing for the focus a
// window gets as it opens, one change each way for a phone's pair of events.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/focus_changes.h"

namespace engine {
namespace {

TEST(FocusChanges, OnlyAGainAfterALossAndALossAfterAGainArePassedOn) {
    struct Case {
        const char* what;
        std::vector<bool> events;  // true: gained
        std::string heard;         // '+' gained, '-' lost
    };
    const Case cases[] = {
        {"the window opens and gets its focus", {true}, ""},
        {"the player goes away and comes back", {false, true}, "-+"},
        {"a phone: window focus and app background, then back", {false, false, true, true}, "-+"},
        {"the focus at opening, then away and back twice", {true, false, true, false, true}, "-+-+"},
        {"away at once, before any gain", {false}, "-"},
    };
    for (const Case& c : cases) {
        FocusChanges focus;
        std::string heard;
        for (bool gained : c.events)
            if (std::optional<bool> change = focus.On(gained)) heard += *change ? '+' : '-';
        EXPECT_EQ(heard, c.heard) << c.what;
    }
}

}  // namespace
}  // namespace engine

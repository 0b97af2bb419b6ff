#pragma once
// Which of the platform's focus events are a change for the game. A window gets its focus as it
// opens, which is no return to the game (an app-open card must not show at launch); a phone
// tells both the window's focus and the app's going to the background and back, which is one
// change each way. So the game starts in focus, and only a gain after a loss, or a loss after a
// gain, is passed on.
#include <optional>

namespace engine {

class FocusChanges {
public:
    /// The change to deliver for a focus event (true: gained), or nothing.
    std::optional<bool> On(bool gained) {
        if (gained == focused_) return std::nullopt;
        focused_ = gained;
        return gained;
    }
    bool Focused() const { return focused_; }

private:
    bool focused_ = true;
};

}  // namespace engine

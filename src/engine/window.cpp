/*
 * Both overloads end in one back end factory, headless or desktop.
 */
#include "engine/window.h"

namespace engine {

Window::CreateResult Window::Create(bool headless) { return Create(headless, {}); }

Window::CreateResult Window::Create(bool headless, std::string_view remembered, const std::filesystem::path& dataDir) {
    // The frame size is fixed: remembered and dataDir are ignored here.
    if (headless) return detail::CreateHeadlessWindow(1080, 1920);
    return detail::CreateDesktopWindow(remembered, dataDir);
}

}  // namespace engine

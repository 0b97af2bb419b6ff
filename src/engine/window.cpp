#include "engine/window.h"

namespace engine {

Window::CreateResult Window::Create(bool headless) {
    if (headless) return detail::CreateHeadlessWindow(1080, 1920);
    return detail::CreateDesktopWindow();
}

}  // namespace engine

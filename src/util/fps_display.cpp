#include "util/fps_display.h"

#include <cmath>

#include <fmt/format.h>

namespace fennik {

std::string_view FPSDisplay::Text() {
    // Before the first frame there is no rate to show.
    const float fps = deltaTime > 0 ? 1.0f / deltaTime : 0.0f;
    const float fpsShown = std::round(fps);  // "0." format: halves away from zero
    const auto r = fmt::format_to_n(text_, sizeof text_ - 1, "{:.1f} ms ({:.0f} fps)", deltaTime * 1000.0f, fpsShown);
    *r.out = '\0';
    return std::string_view(text_, size_t(r.out - text_));
}

}  // namespace fennik

// libFuzzer target for the animation description reader: any bytes must give either a
// description or one reason, never a crash, a hang or an exception; an accepted description
// has finite, non-negative times. Build with clang and -DTILETRIO_FUZZ=ON (docs/ui_animation.md).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/ui_animation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const UIAnimationParseResult r = ParseUIAnimation(text);
    if (r.animation.has_value() == !r.error.empty()) std::abort();  // exactly one of the two
    if (!r.animation) return 0;
    const UIAnimation& a = *r.animation;
    for (const UIAnimationPart* p : {&a.move, &a.rotate, &a.scale, &a.fade}) {
        if (!std::isfinite(p->startDelay) || p->startDelay < 0) std::abort();
        if (!std::isfinite(p->duration) || p->duration < 0) std::abort();
        if (!std::isfinite(p->vec.x) || !std::isfinite(p->vec.y) || !std::isfinite(p->amount)) std::abort();
    }
    if (!std::isfinite(a.TotalDuration()) || a.TotalDuration() < a.StartDelay()) std::abort();
    return 0;
}

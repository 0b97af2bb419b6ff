/*
 * Compares a draw with one percentage, or walks running sums of several weights until a band holds
 * it.
 */
#include "util/random_extension.h"

#include "engine/random.h"
#include "util/math_utils.h"

namespace fennik {

bool RandomExtension::RandomPercentage(float percent) {
    if (percent >= 100.0f) return true;
    if (percent <= 0.0f) return false;
    return percent >= engine::random::Value() * 100.0f;
}

int RandomExtension::RandomPercentage(std::span<const float> percentages) {
    // Against its own sum a lone positive weight would always win, so it is measured against 100.
    if (percentages.size() == 1) {
        const float r = engine::random::Range(0.0f, 100.0f);
        return r <= percentages[0] ? 0 : 1;
    }
    const float r = engine::random::Range(0.0f, MathUtils::Sum(percentages));
    float s = 0;
    for (size_t i = 0; i < percentages.size(); ++i) {
        const float p = percentages[i];
        // Weights 20, 30, 50 with r = 35: the second band, 20..50, matches and gives 2.
        if (s <= r && r <= s + p) return int(i) + 1;
        s += p;
    }
    return 0;
}

}  // namespace fennik

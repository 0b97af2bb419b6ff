/*
 * Turns the time of a tween into eased progress by picking a plain function from one constant
 * table. Evaluate divides the time by the duration and passes both the fraction and the duration
 * to the curve at the enum value's index. The name lookups read the same table, so a name and its
 * curve stay paired as long as the entries follow the enum's order. The only state is constant,
 * and nothing clamps the fraction on its way in, so a curve may receive values outside 0 to 1.
 */
#include "engine/ease.h"

#include <array>
#include <cmath>
#include <numbers>

#include "engine/log.h"

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2 * kPi;
constexpr float kHalfPi = kPi / 2;
// With this value InBack dips to about -0.1 near u = 0.42, and OutBack passes 1 by the same tenth.
constexpr float kBackOvershoot = 1.70158f;
constexpr float kElasticAmplitude = 1.70158f;

// Every curve takes u = t / d in [0, 1] and d itself (only Elastic's period depends on it).
using Curve = float (*)(float u, float d);

float Linear(float u, float) { return u; }

float InSine(float u, float) { return 1 - std::cos(u * kHalfPi); }
float OutSine(float u, float) { return std::sin(u * kHalfPi); }
float InOutSine(float u, float) { return -0.5f * (std::cos(kPi * u) - 1); }

float InQuad(float u, float) { return u * u; }
float OutQuad(float u, float) { return u * (2 - u); }
// The halves meet at u = 0.5, where both formulas give 0.5; a change to one half needs its match
// in the other or the motion jumps.
float InOutQuad(float u, float) {
    if (u < 0.5f) return 2 * u * u;
    const float w = 1 - u;
    return 1 - 2 * w * w;
}

float InCubic(float u, float) { return u * u * u; }
float OutCubic(float u, float) {
    const float w = u - 1;
    return w * w * w + 1;
}
float InOutCubic(float u, float) {
    if (u < 0.5f) return 4 * u * u * u;
    // Maps the second half to -1 … 0, so the cube ends flat: u = 0.75 gives w = -0.5 and 0.5 *
    // (-0.125 + 2) = 0.9375.
    const float w = 2 * u - 2;
    return 0.5f * (w * w * w + 2);
}

float InQuart(float u, float) { return u * u * u * u; }
float OutQuart(float u, float) {
    const float w = u - 1;
    return 1 - w * w * w * w;
}
float InOutQuart(float u, float) {
    if (u < 0.5f) return 8 * u * u * u * u;
    const float w = u - 1;
    return 1 - 8 * w * w * w * w;
}

float InQuint(float u, float) { return u * u * u * u * u; }
float OutQuint(float u, float) {
    const float w = u - 1;
    return w * w * w * w * w + 1;
}
float InOutQuint(float u, float) {
    if (u < 0.5f) return 16 * u * u * u * u * u;
    const float w = 2 * u - 2;
    return 0.5f * (w * w * w * w * w + 2);
}

// Expo's formulas miss 0 and 1 by about 2^-10 at the ends; the ends are exact by rule.
float InExpo(float u, float) { return u <= 0 ? 0.f : std::exp2(10 * (u - 1)); }
float OutExpo(float u, float) { return u >= 1 ? 1.f : 1 - std::exp2(-10 * u); }
float InOutExpo(float u, float) {
    if (u <= 0) return 0;
    if (u >= 1) return 1;
    // Each half runs the exponent over a full 10 powers of two: u = 0.25 gives 0.5 * 2^-5 =
    // 0.015625, and both halves reach 0.5 in the middle.
    if (u < 0.5f) return 0.5f * std::exp2(10 * (2 * u - 1));
    return 0.5f * (2 - std::exp2(-10 * (2 * u - 1)));
}

// The fmax matters once u leaves 0 … 1: u = 1.1 would take the root of -0.21 and give NaN, whereas
// here the result stays at 1.
float InCirc(float u, float) { return 1 - std::sqrt(std::fmax(0.f, 1 - u * u)); }
float OutCirc(float u, float) {
    const float w = u - 1;
    return std::sqrt(std::fmax(0.f, 1 - w * w));
}
float InOutCirc(float u, float) {
    if (u < 0.5f) return -0.5f * (std::sqrt(std::fmax(0.f, 1 - 4 * u * u)) - 1);
    const float w = 2 * u - 2;
    return 0.5f * (std::sqrt(std::fmax(0.f, 1 - w * w)) + 1);
}

float InBack(float u, float) {
    const float s = kBackOvershoot;
    return u * u * ((s + 1) * u - s);
}
float OutBack(float u, float) {
    const float s = kBackOvershoot;
    const float w = u - 1;
    return w * w * ((s + 1) * w + s) + 1;
}
float InOutBack(float u, float) {
    // Each half is scaled by 0.5, which would halve the overshoot too; the factor raises s to
    // about 2.595, so the dip is again about a tenth of the range.
    const float s = kBackOvershoot * 1.525f;
    if (u < 0.5f) {
        const float v = 2 * u;
        return 0.5f * (v * v * ((s + 1) * v - s));
    }
    const float v = 2 * u - 2;
    return 0.5f * (v * v * ((s + 1) * v + s) + 2);
}

// Elastic: period P in seconds (0.3 of the duration; 0.45 for InOut), amplitude A, phase σ.
float ElasticPhase(float period, float& amplitude) {
    // A sine of amplitude below 1 could not span the whole range, so the caller's amplitude is
    // raised to 1, whose phase asin(1) is a quarter period.
    if (amplitude < 1) {
        amplitude = 1;
        return period / 4;
    }
    // Chosen so that the sine at the curve's anchor is exactly -1 / amplitude: the product is then
    // -1, and OutElastic starts at -1 + 1 = 0. An amplitude of 1.70158 gives about a tenth of the
    // period.
    return period / kTwoPi * std::asin(1 / amplitude);
}
float InElastic(float u, float d) {
    // At u = 0 the formula still leaves a remnant scaled by 2^-10, so the ends are returned
    // outright. This also pins the result to 0 or 1 outside the range.
    if (u <= 0) return 0;
    if (u >= 1) return 1;
    // The period grows with d just as w * d does, so d cancels in the sine and the shape depends
    // on u alone, apart from rounding.
    const float period = 0.3f * d;
    float a = kElasticAmplitude;
    const float sigma = ElasticPhase(period, a);
    const float w = u - 1;
    return -(a * std::exp2(10 * w) * std::sin((w * d - sigma) * kTwoPi / period));
}
float OutElastic(float u, float d) {
    if (u <= 0) return 0;
    if (u >= 1) return 1;
    const float period = 0.3f * d;
    float a = kElasticAmplitude;
    const float sigma = ElasticPhase(period, a);
    return a * std::exp2(-10 * u) * std::sin((u * d - sigma) * kTwoPi / period) + 1;
}
float InOutElastic(float u, float d) {
    if (u <= 0) return 0;
    if (u >= 1) return 1;
    const float period = 0.45f * d;
    float a = kElasticAmplitude;
    const float sigma = ElasticPhase(period, a);
    const float w = 2 * u - 1;  // half-time units, -1 … 1
    // At w = 0 the sine is -1 / a, so this branch tends to 0.5 and the one below starts at -0.5 +
    // 1 = 0.5.
    if (w < 0) return -0.5f * (a * std::exp2(10 * w) * std::sin((w * d - sigma) * kTwoPi / period));
    return a * std::exp2(-10 * w) * std::sin((w * d - sigma) * kTwoPi / period) * 0.5f + 1;
}

float BounceOut(float u) {
    // k is d squared, so the first parabola reaches exactly 1 at u = 1 / d. The later arcs are the
    // same parabola shifted to its low point and raised: at u = 2 / d the second gives 0.5 * 0.5 +
    // 0.75 = 1, where the third takes over.
    constexpr float k = 7.5625f, d = 2.75f;
    if (u < 1 / d) return k * u * u;
    if (u < 2 / d) {
        u -= 1.5f / d;
        return k * u * u + 0.75f;
    }
    if (u < 2.5f / d) {
        u -= 2.25f / d;
        return k * u * u + 0.9375f;
    }
    u -= 2.625f / d;
    return k * u * u + 0.984375f;
}
// Flips both time and value, so the small bounces come first.
float InBounce(float u, float) { return 1 - BounceOut(1 - u); }
float OutBounce(float u, float) { return BounceOut(u); }
float InOutBounce(float u, float) {
    if (u < 0.5f) return 0.5f * (1 - BounceOut(1 - 2 * u));
    return 0.5f * BounceOut(2 * u - 1) + 0.5f;
}

struct CurveEntry {
    std::string_view name;
    Curve curve;
};

// Indexed by Ease; the order must follow the enum.
constexpr std::array<CurveEntry, kEaseCount> kCurves{{
    {"Linear", Linear},
    {"InSine", InSine}, {"OutSine", OutSine}, {"InOutSine", InOutSine},
    {"InQuad", InQuad}, {"OutQuad", OutQuad}, {"InOutQuad", InOutQuad},
    {"InCubic", InCubic}, {"OutCubic", OutCubic}, {"InOutCubic", InOutCubic},
    {"InQuart", InQuart}, {"OutQuart", OutQuart}, {"InOutQuart", InOutQuart},
    {"InQuint", InQuint}, {"OutQuint", OutQuint}, {"InOutQuint", InOutQuint},
    {"InExpo", InExpo}, {"OutExpo", OutExpo}, {"InOutExpo", InOutExpo},
    {"InCirc", InCirc}, {"OutCirc", OutCirc}, {"InOutCirc", InOutCirc},
    {"InBack", InBack}, {"OutBack", OutBack}, {"InOutBack", InOutBack},
    {"InElastic", InElastic}, {"OutElastic", OutElastic}, {"InOutElastic", InOutElastic},
    {"InBounce", InBounce}, {"OutBounce", OutBounce}, {"InOutBounce", InOutBounce},
}};

}  // namespace

float Evaluate(Ease ease, float t, float duration) {
    // Written as a negation so that a NaN duration also counts as finished, and the division below
    // never sees zero.
    if (!(duration > 0)) return 1;
    const int index = int(ease);
    // A value cast from outside the enum falls back to linear progress instead of indexing past
    // the table; EaseName reports the same fallback.
    if (index < 0 || index >= kEaseCount) return t / duration;
    return kCurves[size_t(index)].curve(t / duration, duration);
}

std::string_view EaseName(Ease ease) {
    const int index = int(ease);
    if (index < 0 || index >= kEaseCount) return "Linear";
    // The view points at a string literal, so it stays valid for the whole run.
    return kCurves[size_t(index)].name;
}

std::optional<Ease> ParseEase(std::string_view name) {
    // The index found is the enum value itself, which holds only while the table keeps the enum's
    // order.
    for (int i = 0; i < kEaseCount; ++i)
        if (kCurves[size_t(i)].name == name) return Ease(i);
    return std::nullopt;
}

Ease EaseFromName(std::string_view name, Ease fallback) {
    if (auto ease = ParseEase(name)) return *ease;
    log::Err("Tween", "unknown easing \"{}\"; using {}", name, EaseName(fallback));
    return fallback;
}

}  // namespace engine

#pragma once
// Easing curves: plain functions of normalised time in one table, looked up by enum or by
// the names the views' JSON files use ("OutBack", "InOutExpo", ...).
#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

/// Number of curves in Ease.
inline constexpr int kEaseCount = int(Ease::InOutBounce) + 1;

/// Eased progress at t seconds of a duration-second tween: 0 at t = 0, 1 at t = duration,
/// not clamped (Back and Elastic overshoot). A duration <= 0 gives 1.
float Evaluate(Ease ease, float t, float duration);
/// Eased progress for normalised time u in [0, 1] (Elastic uses a period of 0.3 in u).
inline float Evaluate(Ease ease, float u) { return Evaluate(ease, u, 1.f); }

/// The curve's name as written in data files ("OutBack").
std::string_view EaseName(Ease ease);
/// Parses a curve name (exact, case-sensitive as in data files); nullopt when unknown.
std::optional<Ease> ParseEase(std::string_view name);
/// Parses a curve name; logs a line naming the bad value and returns fallback when unknown.
Ease EaseFromName(std::string_view name, Ease fallback = Ease::OutQuad);

}  // namespace engine

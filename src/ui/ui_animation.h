#pragma once
// Animation descriptions for buttons and views, kept as data: one JSON file per named
// description under assets/Anim/ (see docs/ui_animation.md for the format). A description has
// a kind (show, hide, punch, state) and four parts (move, rotate, scale, fade), each with an
// enabled flag, a start delay, a duration, an easing and its amounts.
//
// Loading is by resource path ("Anim/popup_show"). A missing or malformed file is refused with
// one log line naming the file and the fault, and the control gets an instant description of
// the kind it asked for instead (one enabled part of duration 0 that changes nothing), so its
// completed events still come.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ease.h"
#include "engine/math_types.h"

/// What a description does to the control.
enum class UIAnimationKind {
    Show,   ///< each enabled property comes from off its place to the control's start value
    Hide,   ///< each enabled property goes from where it is to off its place
    Punch,  ///< each enabled property is pushed by an amount and springs back to its start value
    State,  ///< each enabled property goes to a state relative to the start value and stays
};

/// Where a show starts or a hide ends the move part.
enum class UIMoveDirection {
    Custom,  ///< at the part's offset from the start position
    Left, Right, Top, Bottom,  ///< one canvas width or height off the start position
};

/// One of the four parts of a description.
struct UIAnimationPart {
    bool enabled = false;
    float startDelay = 0;  ///< seconds
    float duration = 0;    ///< seconds
    engine::Ease ease = engine::Ease::OutQuad;
    /// move: offset in the parent's units (show "from", hide "to", state "by", punch "punch");
    /// scale: show "from" / hide "to" absolute scale, state "by" added, punch "punch".
    engine::Vec2 vec{};
    /// rotate: degrees relative to the start rotation (show "from", hide "to", state "by",
    /// punch "punch"); fade: alpha (show "from", hide "to", state "to").
    float amount = 0;
    UIMoveDirection direction = UIMoveDirection::Custom;  ///< move of show and hide
    int vibrato = 10;        ///< punch
    float elasticity = 1;    ///< punch, in [0, 1]

    /// Seconds from the start of the animation to the end of this part.
    float End() const { return startDelay + duration; }
};

struct UIAnimation {
    UIAnimationKind kind = UIAnimationKind::Show;
    UIAnimationPart move, rotate, scale, fade;

    /// True when at least one part is enabled.
    bool IsEnabled() const;
    /// Seconds: the smallest start delay among the enabled parts (0 when none is enabled).
    float StartDelay() const;
    /// Seconds: the largest start delay plus duration among the enabled parts (0 when none).
    float TotalDuration() const;

    /// A description of the kind whose only enabled part (move, duration 0) changes nothing.
    static UIAnimation Instant(UIAnimationKind kind);
};

/// The kind's name as written in description files ("show").
std::string_view UIAnimationKindName(UIAnimationKind kind);

/// Result of parsing one description: the description, or why it was refused.
struct UIAnimationParseResult {
    std::optional<UIAnimation> animation;
    std::string error;  ///< e.g. "move.duration must be a number >= 0"
};

/// Nesting a description's JSON may have; anything deeper is refused unread.
inline constexpr int kUIAnimationMaxDepth = 8;

/// Parses a description from JSON text; pure (no files, no log).
[[nodiscard]] UIAnimationParseResult ParseUIAnimation(std::string_view json);

/// An animation-data asset as a control holds it: the path it came from and the shared
/// description. Controls take working copies of the description when they play it.
class UIAnimationData {
public:
    UIAnimationData() = default;

    /// Loads the description at a resource path ("Anim/button_press"), cached by path. A
    /// missing or malformed file, or one of another kind than expected, is refused with a log
    /// line and replaced by UIAnimation::Instant(expected).
    static UIAnimationData Load(std::string_view path, UIAnimationKind expected);
    /// An asset holding a description made in code (tests, the gallery).
    static UIAnimationData FromDescription(UIAnimation animation, std::string label = "(code)");

    /// True when an asset is set (a loaded or fallback description).
    bool IsSet() const { return description_ != nullptr; }
    /// The shared description, or nullptr when none is set.
    const UIAnimation* Get() const { return description_.get(); }
    /// The path it was loaded from.
    const std::string& Path() const { return path_; }
    /// True when the file was refused and the instant description stands in for it.
    bool IsFallback() const { return fallback_; }

private:
    std::string path_;
    std::shared_ptr<const UIAnimation> description_;
    bool fallback_ = false;
};

/// Forgets every cached description (tests, or after the asset folder changed).
void ClearUIAnimationCache();

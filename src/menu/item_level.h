#pragma once
// One cell of the level map: a level's number, its padlock and its three stars, drawn from the
// level's record by whether it is won, the current one, open by hack mode, or locked. Every
// cell shows its number (a locked one under its padlock); the current level's cell is green
// with a pulsing golden glow; a tap on a locked cell shakes it with the locked sound.
#include <array>
#include <functional>
#include <string>

#include "engine/handle.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/tween.h"

namespace engine {
class TextLabel;
class Image;
}  // namespace engine
class FKUIButton;

/// A level and its best stars (0 when it has no record).
struct InfoLevel {
    int level = 0;
    int star = 0;
};

class ItemLevel : public engine::ComponentBase<ItemLevel>, public engine::PointerHandler {
public:
    /// The cell's own picture, which tells an open level from the current one.
    engine::WeakRef<engine::Image> imgCell;
    engine::WeakRef<engine::TextLabel> txtLevel;
    engine::WeakRef<engine::Image> iconLock;
    /// The level's number under the padlock of a locked cell.
    engine::WeakRef<engine::TextLabel> txtLockLevel;
    /// The glow around the current level's cell; it pulses while shown.
    engine::WeakRef<engine::Node> objCurrent;
    std::array<engine::WeakRef<engine::Image>, 3> listStars;
    std::string spriteStar_On = "UI/Menu/level_star_on";
    std::string spriteStar_Off = "UI/Menu/level_star_off";
    std::string spriteCell = "UI/Menu/level_cell";
    std::string spriteCell_Current = "UI/Menu/level_cell_current";
    engine::WeakRef<FKUIButton> btnLevel;
    InfoLevel infoLevel;
    // Where a tap on the cell goes: the list the cell belongs to (handed to the cell template,
    // so every cell cloned from it reports there).
    std::function<void(InfoLevel)> onPick;

    /// How a cell is drawn (the automation state and tests read it).
    enum class Look { Won, Current, Hack, Locked };

    /// The glow's pulse: scale up by this much and back, each way in kPulseSeconds.
    static constexpr float kPulseScale = 1.07f;
    static constexpr float kPulseSeconds = 0.55f;
    /// The shake of a tapped locked cell: sideways by kShakePixels, settling in kShakeSeconds.
    static constexpr float kShakePixels = 18.0f;
    static constexpr float kShakeSeconds = 0.4f;

    void Start() override;
    void OnCloned(const engine::CloneMap& map) override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

    void SetInitItemLevel(InfoLevel info);
    void ShowInfoLevel();
    void TouchLevel();
    /// A tap on a locked cell: the locked sound and a short shake; nothing else happens.
    void TouchLocked();

    /// Taps reach the cell's button; a locked cell's button takes none, so the cell answers them.
    void OnPointerClick(engine::Vec2) override;

    /// True while the current level's glow pulses; true while a locked tap's shake runs.
    bool IsPulsing() const { return pulse_.IsActive(); }
    bool IsShaking() const { return shake_.IsActive(); }

    Look CurrentLook() const { return look_; }
    /// The stars lit now.
    int LitStars() const { return lit_; }

private:
    void SetPulse(bool on);

    Look look_ = Look::Locked;
    int lit_ = 0;
    bool bound_ = false;
    engine::TweenHandle pulse_;
    engine::TweenHandle shake_;
};

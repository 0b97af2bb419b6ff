#pragma once
// StarChestButton: the menu's star chest. It shows the chest's stars out of the stars needed
// with a filling bar; once full it pulses (after the menu's entrance) and opens the chest popup.
// The chest's count is spent by the popup only when its rewards are collected, so a chest
// closed without collecting stays full and can be opened again; the button redraws itself
// whenever the popup closes.
#include "engine/handle.h"
#include "engine/node.h"
#include "engine/signal.h"
#include "engine/tween.h"

namespace engine {
class TextLabel;
class Image;
}  // namespace engine
class FKUIButton;
class MenuManager;

class StarChestButton : public engine::ComponentBase<StarChestButton> {
public:
    engine::WeakRef<FKUIButton> btnChest;
    engine::WeakRef<engine::TextLabel> txtChest;
    engine::WeakRef<engine::Image> imgChest;
    /// The menu that opens the chest's popup (handed over by the menu scene).
    engine::WeakRef<MenuManager> menu;

    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

    /// Draws the count and fill; a full chest becomes tappable, any other stops its pulse.
    void Init_Button();
    /// Starts the endless pulse of a full chest (called by the menu after its entrance).
    void SetAnimation();
    void TouchChest();
    /// The chest popup closed (collected or not): draw the count again.
    void ChestClosed();

    /// The count's colour for a bar filled count of max: readable on the part under the text.
    static engine::Color CountColor(int count, int max);

    /// The running pulse (tests).
    const engine::TweenHandle& Pulse() const { return pulse_; }

private:
    void StopPulse();
    engine::ConnectionId listener_ = 0;
    engine::TweenHandle pulse_;
    engine::TweenHandle fill_;
    bool animated_ = false;
};

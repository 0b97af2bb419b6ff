#pragma once
// CloudPopup: the cloud save, opened from the settings. The switch (off until the player turns it
// on), a line that tells how the cloud save stands, "Get a transfer code" (shows a code and when
// it expires, for another device) and "Enter a code" (a field for the code of another device;
// linking then asks whether the cloud's progress replaces this device's).
#include <cstdint>
#include <string>

#include "engine/handle.h"
#include "engine/tween.h"
#include "ui/layout.h"
#include "ui/layout_nodes.h"
#include "ui/popup.h"

namespace engine {
class TextLabel;
class Image;
}  // namespace engine
class FKUIButton;
class FKUIView;

class CloudPopup : public PopupBase<CloudPopup> {
public:
    engine::WeakRef<FKUIView> popup;
    engine::WeakRef<FKUIButton> btnClose, btnSwitch, btnGetCode, btnEnterCode, btnLink;
    engine::WeakRef<engine::TextLabel> txtStatus, txtHelp, txtCode, txtCodeInfo, txtInput, txtSwitch, txtEnterCode;
    engine::WeakRef<engine::Image> imgSwitch;
    engine::WeakRef<engine::Node> codeGroup, inputGroup;
    engine::WeakRef<engine::Node> caret;  // the code field's blinking bar
    std::string sprite_SwitchOn = "UI/Popup/btn_green";
    std::string sprite_SwitchOff = "UI/Popup/btn_grey";

    /// The nodes of its layout that the popup binds.
    static std::span<const NodeBind<CloudPopup>> LayoutBinds();
    std::string_view PopupName() const override { return "CloudPopup"; }
    void Bind(const Layout& layout) override;
    void Update(float dt) override;
    void OnDestroy() override;

    void OpenCloudPopup();
    void TouchClose();
    void TouchSwitch();
    void TouchGetCode();
    void TouchEnterCode();
    void TouchLink();

private:
    static constexpr float kCaretBlinkSeconds = 1.0f;  // on for the first half
    static constexpr float kCaretGap = 8.0f;            // reference pixels beside the text
    void Refresh();
    void BlinkCaret(float dt);
    float caretClock_ = 0;
    engine::Color inputColor_ = engine::Color::White();
    bool entering_ = false;
    std::uint64_t inputSeen_ = 0;
    // What Refresh last put on screen, so that it changes labels only when the cloud save did.
    bool shownOnce_ = false, shownAvailable_ = false, shownOn_ = false, shownEntering_ = false;
    std::string shownCode_, shownStatus_;
    std::uint64_t shownTyped_ = 0;
    int statusSize_ = 0;  // the status line's font size in the layout
    engine::SequenceHandle timeline_;
};

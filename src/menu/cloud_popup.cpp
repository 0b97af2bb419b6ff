/*
 * Shows how the cloud save stands and passes the player's touches on to it. On each frame the
 * popup is on screen, Update calls Refresh, which compares CloudSave's state and the typed text
 * with the values last shown and rewrites the panel when one differs. The touch handlers therefore
 * change state and leave the labels to the next Refresh. The engine's text entry runs while
 * entering_ is true, so cancelling, linking, closing and destruction each end it.
 */
#include "menu/cloud_popup.h"

#include <cmath>

#include <fmt/format.h>

#include "audio/sound_manager.h"
#include "data/cloud_save.h"
#include "engine/text_entry.h"
#include "engine/text_label.h"
#include "engine/tween_manager.h"
#include "engine/ui_image.h"
#include "ui/view_parts.h"
#include "ui/layout.h"

using view_parts::Hide;
using view_parts::NodeOf;
using view_parts::OnClick;
using view_parts::ShowPart;

namespace {
// A code is eight characters and a dash; a little room for spaces a player may type.
constexpr std::size_t kCodeChars = 12;
// SetFitted stops shrinking here even if the text still does not fit. It goes down in steps of
// two, so an even start ends at 26 and an odd one can end at 25.
constexpr int kSmallestStatus = 26;

// Sets text at the largest font size, from maxSize down, at which its wrapped lines fit the
// label's rectangle: the cloud's reason for a refusal may take three or four lines.
void SetFitted(engine::TextLabel& label, std::string_view text, int maxSize) {
    label.SetText(text);
    // Without a node there is no height to fit into, and the loop below leaves the text at
    // maxSize.
    const engine::Vec2 room = label.GetNode() ? label.GetNode()->Size() : engine::Vec2{};
    auto fits = [&] {
        const engine::Vec2 size = label.PreferredSize();
        return size.x <= room.x && size.y <= room.y;
    };
    int size = maxSize;
    // Starting from maxSize on each call lets a short text grow back after a long one had shrunk
    // the label.
    label.SetFontSize(size);
    while (room.y > 0 && size > kSmallestStatus && !fits()) label.SetFontSize(size -= 2);
}

}  // namespace

std::span<const NodeBind<CloudPopup>> CloudPopup::LayoutBinds() {
    using P = CloudPopup;
    static constexpr NodeBind<P> kNodes[] = {
        Blocker<P>("lockGroup"),
        Into<&P::popup>("popup"),
        Into<&P::btnClose>("btnClose"),
        // The switch is a button whose picture says on or off.
        {"btnSwitch",
         [](P& p, const Layout& l, std::string_view n) {
             // Both references come from the same node: one takes the touches, the other changes
             // the picture.
             p.btnSwitch = l.Get<FKUIButton>(n);
             p.imgSwitch = l.Get<engine::Image>(n);
         }},
        Into<&P::txtSwitch>("btnSwitch/label"),
        Into<&P::btnGetCode>("btnGetCode"),
        Into<&P::btnEnterCode>("btnEnterCode"),
        Into<&P::txtEnterCode>("btnEnterCode/label"),
        Into<&P::btnLink>("btnLink"),
        Into<&P::txtStatus>("txtStatus"),
        Into<&P::txtHelp>("txtHelp"),
        Into<&P::txtCode>("txtCode"),
        Into<&P::txtCodeInfo>("txtCodeInfo"),
        Into<&P::txtInput>("txtInput"),
        Into<&P::codeGroup>("codeGroup"),
        Into<&P::inputGroup>("inputGroup"),
        Into<&P::caret>("inputGroup/caret")};
    return kNodes;
}

void CloudPopup::Bind(const Layout&) {
    // Taken before Refresh first fades the placeholder, so that the layout's own colour can be put
    // back later.
    if (engine::TextLabel* t = txtInput.Get()) inputColor_ = t->color;
    const engine::TargetRef me = AsTarget();
    OnClick(btnClose, me, [this] { TouchClose(); });
    OnClick(btnSwitch, me, [this] { TouchSwitch(); });
    OnClick(btnGetCode, me, [this] { TouchGetCode(); });
    OnClick(btnEnterCode, me, [this] { TouchEnterCode(); });
    OnClick(btnLink, me, [this] { TouchLink(); });
}

void CloudPopup::OnDestroy() {
    timeline_.Kill();
    // The text entry belongs to the engine and not to the popup, so it would go on after the popup
    // is gone.
    if (entering_) engine::text_entry::End();
}

void CloudPopup::OpenCloudPopup() {
    BeginOpen();
    if (SoundManager::instance) SoundManager::instance->PlaySound_Popup();
    entering_ = false;
    // Makes the Refresh below write everything, even if the state equals what the last opening
    // showed.
    shownOnce_ = false;
    SetLocked(false);
    Hide(NodeOf(popup));
    Hide(NodeOf(btnClose));
    Refresh();
    timeline_.Kill();
    timeline_ = engine::Tweens().CreateSequence(AsTarget());
    timeline_.InsertCallback(0.01f, [this] { ShowPart(NodeOf(popup)); });
    timeline_.InsertCallback(0.4f, [this] { ShowPart(NodeOf(btnClose)); });
}

void CloudPopup::Update(float dt) {
    if (!IsOnScreen()) return;
    Refresh();
    if (entering_) BlinkCaret(dt);
}

void CloudPopup::BlinkCaret(float dt) {
    engine::Node* bar = caret.Get();
    engine::TextLabel* input = txtInput.Get();
    if (!bar || !input) return;
    // The remainder is carried over, which keeps the rhythm even on uneven frames: 0.9 plus a
    // frame of 0.2 gives 0.1, back in the visible half.
    caretClock_ = std::fmod(caretClock_ + dt, kCaretBlinkSeconds);
    bar->SetActive(caretClock_ < 0.5f * kCaretBlinkSeconds);
    // After the last character typed; at the placeholder's start while nothing is.
    const float half = 0.5f * input->PreferredSize().x;
    const engine::Vec3 at = input->GetNode()->LocalPosition();
    // Half the text's width is taken to lie on each side of the label's position. With a text 200
    // wide at x = 0, the bar stands at 108 after typed characters and at -108 before the
    // placeholder.
    const float x = engine::text_entry::Text().empty() ? at.x - half - kCaretGap : at.x + half + kCaretGap;
    bar->SetLocalPosition({x, at.y, 0});
}

// Everything on the panel follows the cloud save's state; labels change only when it does.
void CloudPopup::Refresh() {
    const bool available = CloudSave::IsAvailable();
    const bool on = CloudSave::IsOn();
    const std::string& code = CloudSave::TransferCode();
    const std::string_view status = CloudSave::StatusText();
    // The revision stands in for the typed text in the comparison, so no copy of that text has to
    // be kept.
    const std::uint64_t typedRevision = engine::text_entry::Revision();
    // Compared field by field: a frame on which nothing changed makes nothing.
    if (shownOnce_ && available == shownAvailable_ && on == shownOn_ && entering_ == shownEntering_ &&
        code == shownCode_ && status == shownStatus_ && typedRevision == shownTyped_)
        return;
    shownOnce_ = true;
    shownAvailable_ = available;
    shownOn_ = on;
    shownEntering_ = entering_;
    shownCode_ = code;
    shownStatus_ = status;
    shownTyped_ = typedRevision;
    const std::string& typed = engine::text_entry::Text();
    if (engine::TextLabel* t = txtStatus.Get()) {
        // Read once, before SetFitted first changes the font: read later, a shrunken size would
        // become the new maximum and the line could not grow back.
        if (statusSize_ == 0) statusSize_ = t->FontSize();  // the layout's size, the largest
        SetFitted(*t, status, statusSize_);
    }
    if (engine::TextLabel* t = txtSwitch.Get()) t->SetText(on ? "Cloud save: On" : "Cloud save: Off");
    if (engine::Image* img = imgSwitch.Get()) img->SetTexture(on ? sprite_SwitchOn : sprite_SwitchOff);
    if (engine::Node* n = NodeOf(btnSwitch)) n->SetActive(available);
    if (engine::Node* n = NodeOf(btnGetCode)) n->SetActive(on && !entering_);
    if (engine::Node* n = NodeOf(btnEnterCode)) n->SetActive(available);
    if (engine::Node* n = NodeOf(btnLink)) n->SetActive(entering_);
    if (engine::TextLabel* t = txtEnterCode.Get()) t->SetText(entering_ ? "Cancel" : "Enter a code");
    // The code and the input field exclude each other: this group needs entering_ to be false, the
    // next one needs it true.
    if (engine::Node* n = codeGroup.Get()) n->SetActive(!entering_ && on && !code.empty());
    if (engine::Node* n = inputGroup.Get()) n->SetActive(entering_);
    // Off, the panel says what the cloud save is for where the code would stand.
    if (engine::Node* n = NodeOf(txtHelp)) n->SetActive(available && !on && !entering_);
    if (engine::TextLabel* t = txtCode.Get()) t->SetText(code);
    if (engine::TextLabel* t = txtCodeInfo.Get())
        t->SetText(code.empty() ? "" : fmt::format("Valid until {}", CloudSave::TransferExpires()));
    if (engine::TextLabel* t = txtInput.Get()) {
        // An empty field shows the code's shape, faded, until the first character.
        t->SetText(typed.empty() ? "XXXX-XXXX" : typed);
        // Restored before the fade, because fading the current colour again would go from 0.4 to
        // 0.16 of the alpha and on towards nothing.
        t->color = inputColor_;
        if (typed.empty()) t->color.a *= 0.4f;
    }
    // BlinkCaret does not run outside typing, so the bar has to be switched off here.
    if (engine::Node* bar = caret.Get(); bar && !entering_) bar->SetActive(false);
}

// The button's text and picture are not touched here; Refresh changes them once CloudSave::IsOn()
// reports the new state.
void CloudPopup::TouchSwitch() { CloudSave::SetOn(!CloudSave::IsOn()); }

void CloudPopup::TouchGetCode() { CloudSave::RequestTransferCode(); }

// One button both starts and cancels typing, which is why its label switches between "Enter a
// code" and "Cancel".
void CloudPopup::TouchEnterCode() {
    entering_ = !entering_;
    // Zero lies in the visible half of the blink, so the bar shows as soon as typing starts.
    caretClock_ = 0;
    if (entering_) engine::text_entry::Begin(kCodeChars);
    else engine::text_entry::End();
}

void CloudPopup::TouchLink() {
    // A copy, so that the code does not depend on what End() does to the shared text.
    const std::string typed = engine::text_entry::Text();
    // With nothing typed the field stays open and the touch has no effect.
    if (typed.empty()) return;
    engine::text_entry::End();
    entering_ = false;
    CloudSave::ClaimCode(typed);
}

void CloudPopup::TouchClose() {
    if (entering_) engine::text_entry::End();
    entering_ = false;
    ClosePanel(popup.Get(), nullptr);
}

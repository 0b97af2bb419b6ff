/*
 * Puts the cloud save's pending question on screen and sends the answer back to it. One panel
 * serves both kinds of question: OpenCloudChoicePopup words it for the kind that is pending, and
 * both buttons end in Answer, which closes the panel before it calls CloudSave::Choose.
 */
#include "menu/cloud_choice_popup.h"

#include <fmt/format.h>

#include "audio/sound_manager.h"
#include "engine/text_label.h"
#include "engine/tween_manager.h"
#include "ui/view_parts.h"
#include "ui/layout.h"

using view_parts::Hide;
using view_parts::NodeOf;
using view_parts::OnClick;
using view_parts::ShowPart;

namespace {
std::string SummaryText(const CloudSave::Summary& s) {
    return fmt::format("Level {}\n{} stars\n{} coins", s.level, s.stars, s.coins);
}
}  // namespace

std::span<const NodeBind<CloudChoicePopup>> CloudChoicePopup::LayoutBinds() {
    using P = CloudChoicePopup;
    static constexpr NodeBind<P> kNodes[] = {
        Blocker<P>("lockGroup"),          Into<&P::popup>("popup"),
        Into<&P::btnKeep>("btnKeep"),     Into<&P::txtKeep>("btnKeep/label"),
        Into<&P::btnUseCloud>("btnUseCloud"), Into<&P::txtUseCloud>("btnUseCloud/label"),
        Into<&P::txtTitle>("txtTitle"),   Into<&P::txtBody>("txtBody"),
        Into<&P::txtLocal>("txtLocal"),   Into<&P::txtCloud>("txtCloud")};
    return kNodes;
}

void CloudChoicePopup::Bind(const Layout&) {
    const engine::TargetRef me = AsTarget();
    OnClick(btnKeep, me, [this] { TouchKeep(); });
    OnClick(btnUseCloud, me, [this] { TouchUseCloud(); });
}

void CloudChoicePopup::OpenCloudChoicePopup() {
    const CloudSave::CHOICE choice = CloudSave::PendingChoice();
    // Tested before BeginOpen, so that a call with nothing to ask leaves the popup's state
    // untouched.
    if (choice == CloudSave::CHOICE::NONE) return;
    BeginOpen();
    if (SoundManager::instance) SoundManager::instance->PlaySound_Popup();
    const bool link = choice == CloudSave::CHOICE::LINK;
    if (auto* t = txtTitle.Get()) t->SetText(link ? "Link this device?" : "Which progress?");
    if (auto* t = txtBody.Get())
        t->SetText(link ? "The cloud's progress will replace the progress on this device."
                        : "Another device saved to the cloud. Which progress do you want to keep?");
    if (auto* t = txtLocal.Get()) t->SetText(SummaryText(CloudSave::LocalSummary()));
    if (auto* t = txtCloud.Get()) t->SetText(SummaryText(CloudSave::CloudSummary()));
    // For a link the same button reads "Cancel", yet it still answers true: keeping this device's
    // progress is what cancelling means here.
    if (auto* t = txtKeep.Get()) t->SetText(link ? "Cancel" : "Keep this device");
    if (auto* t = txtUseCloud.Get()) t->SetText(link ? "Replace" : "Use the cloud's");
    // Locked until the buttons appear at 0.4 seconds, where the last callback unlocks it.
    SetLocked(true);
    Hide(NodeOf(popup));
    Hide(NodeOf(btnKeep));
    Hide(NodeOf(btnUseCloud));
    // A sequence left from an earlier opening would show the buttons and unlock the panel too
    // early.
    timeline_.Kill();
    timeline_ = engine::Tweens().CreateSequence(AsTarget());
    timeline_.InsertCallback(0.01f, [this] { ShowPart(NodeOf(popup)); });
    timeline_.InsertCallback(0.4f, [this] {
        ShowPart(NodeOf(btnKeep));
        ShowPart(NodeOf(btnUseCloud));
        SetLocked(false);
    });
}

void CloudChoicePopup::TouchKeep() { Answer(true); }
void CloudChoicePopup::TouchUseCloud() { Answer(false); }

// The answer is given once the panel has gone: taking the cloud's progress rebuilds the menu.
void CloudChoicePopup::Answer(bool keepThisDevice) {
    // The callback carries the bool by value and not the popup, so it does not rely on the popup
    // still existing when it runs.
    ClosePanel(popup.Get(), [keepThisDevice] { CloudSave::Choose(keepThisDevice); });
}

#pragma once
// CloudChoicePopup: the cloud save's question to the player, with each side's level, stars and
// coins. When another device saved in between: keep this device's progress (it goes up over the
// cloud's) or use the cloud's. When a transfer code was claimed: replace this device's progress
// with the cloud's, or cancel the link.
#include "data/cloud_save.h"
#include "engine/handle.h"
#include "engine/tween.h"
#include "ui/layout.h"
#include "ui/layout_nodes.h"
#include "ui/popup.h"

namespace engine {
class TextLabel;
}
class FKUIButton;
class FKUIView;

class CloudChoicePopup : public PopupBase<CloudChoicePopup> {
public:
    engine::WeakRef<FKUIView> popup;
    engine::WeakRef<FKUIButton> btnKeep, btnUseCloud;
    engine::WeakRef<engine::TextLabel> txtTitle, txtBody, txtLocal, txtCloud, txtKeep, txtUseCloud;

    /// The nodes of its layout that the popup binds.
    static std::span<const NodeBind<CloudChoicePopup>> LayoutBinds();
    std::string_view PopupName() const override { return "CloudChoicePopup"; }
    void Bind(const Layout& layout) override;
    bool WantsUpdate() const override { return false; }
    void OnDestroy() override { timeline_.Kill(); }

    /// Opens with the cloud save's pending question; does nothing when there is none.
    void OpenCloudChoicePopup();
    void TouchKeep();
    void TouchUseCloud();

private:
    void Answer(bool keepThisDevice);
    engine::SequenceHandle timeline_;
};

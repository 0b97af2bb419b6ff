#pragma once
// FreeItemPopup: one booster for a rewarded video, offered when a booster has run out and the
// player cannot pay for one. At most one booster per opening.
//
// Timeline of an opening: 0.01 s the panel shows; 0.4 s the video button; 1.2 s the close button.
#include <string>

#include "data/config_types.h"
#include "engine/handle.h"
#include "engine/particle_burst.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "engine/routine.h"
#include "ui/layout.h"
#include "ui/layout_nodes.h"
#include "ui/popup.h"


class FreeItemPopup : public PopupBase<FreeItemPopup> {
public:
    engine::WeakRef<FKUIButton> btnClose;
    engine::WeakRef<FKUIButton> btnWatchAds;
    engine::WeakRef<FKUIView> popup;
    engine::WeakRef<engine::Image> icon;
    engine::WeakRef<engine::TextLabel> txtCount;
    std::string sprite_Undo = "UI/Common/icon_undo";
    std::string sprite_Suggest = "UI/Common/icon_suggest";
    std::string sprite_Shuffle = "UI/Common/icon_shuffle";
    ConfigItemShopData configItemShop;
    bool isSuccess = false;

    std::string_view PopupName() const override { return "FreeItemPopup"; }
    /// The nodes of the popup's layout, each named once with where it goes (ui/layout_nodes.h).
    static std::span<const NodeBind<FreeItemPopup>> LayoutBinds();
    void Start() override;
    bool WantsUpdate() const override { return false; }

    void OpenFreeItemPopup(ITEMHELP_TYPE type);
    void TouchWatchAds();
    void TouchClose();

private:
    void WatchAds_Finished();
    void HidePopup_Finished();
    engine::Routine ShowTimeline();
};

/// Shows an offered booster: its icon (native size) and its count.
void ShowBoosterOffer(engine::Image* icon, engine::TextLabel* txtCount, const ConfigItemShopData& offer,
                      const std::string& spriteUndo, const std::string& spriteSuggest,
                      const std::string& spriteShuffle);

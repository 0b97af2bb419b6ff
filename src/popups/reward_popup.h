#pragma once
// RewardPopup: shows a list of rewards over turning light rays and grants them when the player
// collects, all in one save. The spin wheel hands its won reward here already credited (it is
// the player's from the tap that paid for the spin): then collecting only closes the popup.
//
// Timeline of an opening: 0.1 s the panel shows; 0.2 s the light grows in (0.3 s, OutBack);
// 0.6 s the light starts turning and every entry pops in with its sound; 1.0 s the collect
// button (btnClose) shows.
#include <vector>

#include "data/config_types.h"
#include "engine/handle.h"
#include "engine/particle_burst.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "popups/reward_item.h"
#include "ui/layout.h"
#include "ui/layout_nodes.h"
#include "ui/popup.h"


class RewardPopup : public PopupBase<RewardPopup> {
public:
    engine::WeakRef<FKUIButton> btnClose;
    engine::WeakRef<FKUIView> popup;
    engine::WeakRef<engine::Node> objLight;
    engine::WeakRef<engine::TextLabel> txtCollect;
    std::vector<ConfigItemShopData> listDatas;
    RewardItemTemplates templates;
    engine::WeakRef<engine::Node> contentReward;
    bool isShowCollectx2 = true;

    std::string_view PopupName() const override { return "RewardPopup"; }
    /// The nodes of the popup's layout, each named once with where it goes (ui/layout_nodes.h).
    static std::span<const NodeBind<RewardPopup>> LayoutBinds();
    void Start() override;
    bool WantsUpdate() const override { return false; }

    /// Opens the popup with the rewards to grant; credited: they are the player's already.
    void OpenRewardPopup(const std::vector<ConfigItemShopData>& _listDatas, bool _isShowCollectx2,
                         bool credited = false);
    /// Grants every reward once (unless credited already) and closes.
    void TouchClose();
    /// Grants every reward twice in all after a rewarded video (an operation no control is bound to).
    void TouchWatchAds();

private:
    void InitViews();
    void HidePopup_Finished();
    void WatchAds_Finished();
    engine::Routine ShowTimeline();
    engine::Routine CloseAfter(float seconds);
    engine::TweenHandle lightTurn_;
    bool granted_ = false;
    bool credited_ = false;
};

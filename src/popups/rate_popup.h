#pragma once
// RatePopup: asks the player to rate the game. Like records that the player rated (the game
// screen's prompt after wins then stops for good) and opens the store page; close just closes.
// It lives in the menu (opened from the settings) and in the game screen (its prompt after wins
// and the pause popup's rate button).
#include "engine/handle.h"
#include "engine/tween.h"
#include "ui/layout.h"
#include "ui/layout_nodes.h"
#include "ui/popup.h"

class FKUIButton;
class FKUIView;
class PopupHost;

class RatePopup : public PopupBase<RatePopup> {
public:
    engine::WeakRef<FKUIView> popup;
    engine::WeakRef<FKUIButton> btnClose, btnLike;

    std::string_view PopupName() const override { return "RatePopup"; }
    void Bind(const Layout& layout) override;
    /// The nodes of the popup's layout, each named once with where it goes (ui/layout_nodes.h).
    static std::span<const NodeBind<RatePopup>> LayoutBinds();
    bool WantsUpdate() const override { return false; }
    void OnDestroy() override { timeline_.Kill(); }

    /// Store pages Like has opened in this process (tests).
    static int StorePageRequests();
    static void ResetStorePageRequests();

    void OpenRatePopup();
    void TouchClose();
    void TouchLike();

private:
    void InitViews();
    engine::SequenceHandle timeline_;
};

/// Builds the rate popup, closed, into a screen's popup host.
RatePopup* AddRatePopup(PopupHost& host);
/// Opens the rate popup of the screen now showing (the current popup host); false when that
/// screen has none. The game screen's rate prompt opens it this way.
bool OpenRatePopup();

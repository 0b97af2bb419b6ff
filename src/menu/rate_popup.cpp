/*
 * Asks the player to rate the game, with one button to accept and one to close. Bind connects both
 * buttons, and each opening hides them with the panel, then shows the panel first and the buttons
 * after it. Accepting calls Config::SetRate and opens the store page, while closing records
 * nothing.
 */
#include "menu/rate_popup.h"

#include "data/config.h"
#include "engine/tween_manager.h"
#include "menu/menu_ads.h"
#include "menu/menu_parts.h"
#include "ui/layout.h"
#include "ui/popup_host.h"

using menu_parts::Hide;
using menu_parts::NodeOf;
using menu_parts::OnClick;
using menu_parts::ShowPart;

RatePopup* AddRatePopup(PopupHost& host) { return host.Add<RatePopup>("Layout/rate_popup"); }

// Uses whichever host is current, so the caller needs no menu at hand; false means there is no
// host or no rate popup in it.
bool OpenRatePopup() {
    PopupHost* host = PopupHost::Current();
    RatePopup* rate = host ? host->Get<RatePopup>() : nullptr;
    if (!rate) return false;
    rate->OpenRatePopup();
    return true;
}

BoundNodes RatePopup::LayoutBinds() {
    static constexpr std::string_view kBinds[] = {
        "lockGroup", "popup", "btnClose", "btnLike"};
    return kBinds;
}

void RatePopup::Bind(const Layout& layout) {
    lockGroup = layout.Find("lockGroup");
    popup = layout.Get<FKUIView>("popup");
    btnClose = layout.Get<FKUIButton>("btnClose");
    btnLike = layout.Get<FKUIButton>("btnLike");
    const engine::TargetRef me = AsTarget();
    OnClick(btnClose, me, [this] { TouchClose(); });
    OnClick(btnLike, me, [this] { TouchLike(); });
}

void RatePopup::OpenRatePopup() {
    BeginOpen();
    InitViews();
}

void RatePopup::InitViews() {
    SetLocked(false);
    Hide(NodeOf(popup));
    Hide(NodeOf(btnClose));
    Hide(NodeOf(btnLike));
    timeline_.Kill();
    timeline_ = engine::Tweens().CreateSequence(AsTarget());
    timeline_.InsertCallback(0.01f, [this] { ShowPart(NodeOf(popup)); });
    timeline_.InsertCallback(0.4f, [this] { ShowPart(NodeOf(btnClose)); });
    timeline_.InsertCallback(0.5f, [this] { ShowPart(NodeOf(btnLike)); });
}

void RatePopup::TouchLike() {
    // Runs on the tap itself; nothing here learns whether a rating was really given.
    Config::SetRate();
    menu_ads::OpenRateGame();
    // This path skips ClosePanel and switches the popup off directly, so an entrance still running
    // is stopped first.
    timeline_.Kill();
    Deactivate();
}

void RatePopup::TouchClose() { ClosePanel(popup.Get(), nullptr); }

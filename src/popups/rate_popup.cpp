/*
 * Asks the player to rate the game. Other code opens it through the free OpenRatePopup, which
 * finds the popup in the current host; opening hides the three parts and a tween sequence shows
 * them one after another. Liking stores the rating, asks the platform for the store page and
 * removes the popup at once, while closing goes through the panel's close.
 */
#include "popups/rate_popup.h"

#include "ads/api.h"
#include "data/config.h"
#include "engine/tween_manager.h"
#include "ui/layout.h"
#include "ui/popup_host.h"
#include "ui/view_parts.h"

using view_parts::Hide;
using view_parts::NodeOf;
using view_parts::OnClick;
using view_parts::ShowPart;

namespace {
// One count for the whole program, not per popup: it rises with each tap on like and falls back to
// 0 only through ResetStorePageRequests.
int storePageRequests = 0;
}  // namespace

int RatePopup::StorePageRequests() { return storePageRequests; }
void RatePopup::ResetStorePageRequests() { storePageRequests = 0; }

RatePopup* AddRatePopup(PopupHost& host) { return host.Add<RatePopup>("Layout/rate_popup"); }

// Returns false, with nothing opened, when there is no current host or the host holds no rate
// popup.
bool OpenRatePopup() {
    PopupHost* host = PopupHost::Current();
    RatePopup* rate = host ? host->Get<RatePopup>() : nullptr;
    if (!rate) return false;
    rate->OpenRatePopup();
    return true;
}

std::span<const NodeBind<RatePopup>> RatePopup::LayoutBinds() {
    using P = RatePopup;
    static constexpr NodeBind<P> kNodes[] = {Blocker<P>("lockGroup"), Into<&P::popup>("popup"),
                                             Into<&P::btnClose>("btnClose"), Into<&P::btnLike>("btnLike")};
    return kNodes;
}

void RatePopup::Bind(const Layout&) {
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
    // A sequence of an earlier opening still holds callbacks that would show parts too soon, so it
    // goes before the new one is built.
    timeline_.Kill();
    timeline_ = engine::Tweens().CreateSequence(AsTarget());
    // The times are positions in the sequence, not gaps: the like button follows the close button
    // by 0.1 s (0.5 - 0.4).
    timeline_.InsertCallback(0.01f, [this] { ShowPart(NodeOf(popup)); });
    timeline_.InsertCallback(0.4f, [this] { ShowPart(NodeOf(btnClose)); });
    timeline_.InsertCallback(0.5f, [this] { ShowPart(NodeOf(btnLike)); });
}

void RatePopup::TouchLike() {
    Config::SetRate();
    // The store page of the game's own package, opened by the platform (never through a shell).
    ++storePageRequests;
    API::OpenRateGame();
    // Like can be tapped before the sequence has ended; killing it keeps a late callback from
    // showing parts of a popup that has gone.
    timeline_.Kill();
    Deactivate();
}

void RatePopup::TouchClose() { ClosePanel(popup.Get(), nullptr); }

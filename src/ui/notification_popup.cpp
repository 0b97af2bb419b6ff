/*
 * Raises toasts and runs their short life. AddNotification records the text in a process-wide
 * list, finds the active scene's host and has it clone its template. The clone is first moved
 * clear of open popups and then animated, in that order, because the placement may shorten the
 * rise that the animation reads. A tween sequence bound to the clone fades it, lifts it and
 * finally destroys it, so the host keeps no list of live toasts. Create builds the node tree that
 * the other methods rely on.
 */
#include "ui/notification_popup.h"


#include <algorithm>

#include "engine/app.h"
#include "engine/canvas.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/text_label.h"
#include "engine/tween_manager.h"
#include "engine/ui_image.h"
#include "ui/fk_ui_button.h"
#include "ui/popup_host.h"
#include "ui/toast_room.h"
#include "ui/ui_sounds.h"

namespace {

// Kept bounded: a windowed run without an automation driver never drains it.
constexpr size_t kMaxRecorded = 256;
// The name of a scene's toast host node, by which the scene finds it.
constexpr std::string_view kHostName = "NotificationPopup";

// One list shared by all hosts, built at the first call; it outlives scene changes, so texts
// raised in one scene can be drained in the next.
std::vector<std::string>& Raised() {
    static std::vector<std::string> raised;
    return raised;
}

}  // namespace

// ---------------------------------------------------------------- ItemNotification

void ItemNotification::OnCloned(const engine::CloneMap& map) {
    // The references must lead to the copy's own picture and label; otherwise the copy would fade
    // and move the template's parts.
    bg = map.Remap(bg);
    txtContent = map.Remap(txtContent);
    // The copy starts with an empty handle, so the Kill in AutoHideView cannot reach a sequence of
    // the source toast.
    sequence_ = {};
}

void ItemNotification::ShowNotification(std::string_view content) {
    if (engine::TextLabel* t = txtContent.Get()) t->SetText(content);
    AutoHideView();
}

void ItemNotification::AutoHideView() {
    engine::Node* self = GetNode();
    if (!self) return;
    auto& tw = engine::Tweens();
    const engine::TargetRef target = self->AsTarget();
    // A repeated call restarts the toast's clock instead of leaving two sequences working on one
    // node.
    sequence_.Kill();
    sequence_ = tw.CreateSequence(target);
    // The pictures are part of the toast, which the tweens are bound to: they die together.
    if (engine::Image* img = bg.Get()) {
        engine::Node* bgNode = img->GetNode();
        // InExpo holds the picture almost opaque at first: halfway through the fade, alpha has
        // lost about 3% (2^-5) of its starting value, and most of the drop comes at the end.
        sequence_.Insert(0.1f, tw.To(target, [img] { return img->color.a; }, [img](float a) { img->color.a = a; }, 0.f, 0.5f)
                                   .SetEase(engine::Ease::InExpo));
        // Relative, so the rise is added to wherever the background stands. OutQuad covers three
        // quarters of the way in half the time: 225 of 300 units after 0.25 s. The value of rise
        // is read here, so later changes to it do not affect this tween.
        sequence_.Insert(0.1f, tw.To(target, [bgNode] { return bgNode->LocalPosition(); },
                                     [bgNode](engine::Vec3 p) { bgNode->SetLocalPosition(p); },
                                     engine::Vec3{0, rise, 0}, 0.5f)
                                   .SetRelative(true)
                                   .SetEase(engine::Ease::OutQuad));
    }
    // The label has a colour of its own, so it needs its own fade; its movement comes from being a
    // child of the background.
    if (engine::TextLabel* txt = txtContent.Get())
        sequence_.Insert(0.1f, tw.To(target, [txt] { return txt->color.a; }, [txt](float a) { txt->color.a = a; }, 0.f, 0.5f)
                                   .SetEase(engine::Ease::InExpo));
    // A toast without pictures still lives its 0.6 s.
    sequence_.InsertCallback(0.6f, [] {});
    // Ends the node itself, so this must run on a copy: started on the template, it would leave
    // the host with nothing to clone.
    sequence_.OnComplete([self] { self->Destroy(); });
}

// ---------------------------------------------------------------- NotificationPopup

NotificationPopup* NotificationPopup::Current() {
    // Looked up afresh on each call, so no pointer to a host of an earlier scene is kept. A node
    // already marked as destroyed counts as no host.
    engine::Scene* scene = engine::App::Get().Scenes().Active();
    engine::Node* n = scene ? scene->Find(kHostName, false) : nullptr;
    return n && !n->IsDestroyed() ? n->GetComponent<NotificationPopup>() : nullptr;
}

void NotificationPopup::AddNotification(std::string_view content) {
    ui_sounds::PlayNotification();
    auto& raised = Raised();
    // The oldest text makes way: with 256 recorded, the first is dropped and the new one becomes
    // the 256th.
    if (raised.size() >= kMaxRecorded) raised.erase(raised.begin());
    raised.emplace_back(content);
    NotificationPopup* host = Current();
    if (!host) {
        engine::log::Info("NotificationPopup", "no toast host in this scene; not shown: {}", content);
        return;
    }
    host->ShowToast(content);
}

ItemNotification* NotificationPopup::ShowToast(std::string_view content) {
    ItemNotification* tmpl = itemTemplate.Get();
    if (!tmpl || !tmpl->GetNode()) {
        engine::log::Err("NotificationPopup", "the toast host has no template; not shown: {}", content);
        return nullptr;
    }
    engine::Node* copy = tmpl->GetNode()->Clone(GetNode());
    // The template is inactive, so its copy has to be switched on.
    copy->SetActive(true);
    ItemNotification* item = copy->GetComponent<ItemNotification>();
    if (item) {
        // Must come before ShowNotification, which builds the tween from the position and rise
        // settled here.
        KeepClearOfPopups(*item);
        item->ShowNotification(content);
    }
    return item;
}

namespace {

// A node's rectangle in an ancestor's space as the layout places it: at rest, with the scales and
// turns of the show animations left out, so that a panel still popping in counts at its final size.
bool RestRectIn(const engine::Node& node, const engine::Node& space, engine::Rect& out) {
    // Climbs from the node to the space, summing unscaled offsets.
    engine::Vec2 offset{};
    const engine::Node* n = &node;
    for (; n && n != &space; n = n->Parent()) {
        const engine::Vec3 p = n->LocalPosition();
        offset += engine::Vec2{p.x, p.y};
        // A local position counts from the node's anchor, so the anchor's distance from the
        // parent's pivot is added: anchor y 0 in a parent 1920 high with pivot 0.5 gives -960.
        if (const engine::Node* parent = n->Parent())
            offset += engine::Vec2{(n->Anchor().x - parent->Pivot().x) * parent->Size().x,
                                   (n->Anchor().y - parent->Pivot().y) * parent->Size().y};
    }
    // The climb ran out of parents without meeting the space, so there is no common frame to
    // measure in.
    if (!n) return false;
    const engine::Rect r = node.LocalRect();
    out = {r.x + offset.x, r.y + offset.y, r.w, r.h};
    // A rectangle without area is reported as a failure, which keeps empty nodes from blocking
    // room.
    return r.w > 0 && r.h > 0;
}

// Gathers the vertical spans, widened by the gap, of parts that share some of the x range with the
// toast. An inactive node ends its whole branch. Children of a matching node are visited too, so
// spans can overlap and come in no particular order.
void Collect(const engine::Node& n, bool buttons, const engine::Node& space, float x0, float x1, std::vector<toast_room::Span>& out) {
    if (!n.ActiveSelf()) return;
    engine::Rect r;
    // Touching edges do not count: for a toast from x -420 to 420, a part starting at 420 is
    // ignored.
    if ((n.GetComponent<ToastKeepClear>() || (buttons && n.GetComponent<FKUIButton>())) && RestRectIn(n, space, r) &&
        r.x + r.w > x0 && r.x < x1)
        out.push_back({r.y - NotificationPopup::KEEP_CLEAR_GAP, r.y + r.h + NotificationPopup::KEEP_CLEAR_GAP});
    for (const auto& c : n.Children()) Collect(*c, buttons, space, x0, x1, out);
}

}  // namespace

void NotificationPopup::KeepClearOfPopups(ItemNotification& toast) {
    PopupHost* popups = PopupHost::Current();
    engine::Node* toastNode = toast.GetNode();
    const engine::Canvas* canvas = engine::Canvas::RootOf(GetNode());
    // Each early return leaves the toast at the template's place with its rise unchanged.
    if (!popups || !popups->AnyOnScreen() || !canvas || !toastNode) return;
    // Everything in the screen canvas's space (reference pixels, origin centre, y up).
    const engine::Node& space = *canvas->GetNode();
    engine::Rect own;
    if (!RestRectIn(*toastNode, space, own)) return;
    std::vector<toast_room::Span> blocked;
    // The popups' buttons and marked parts, and the marked parts of the screen under them.
    for (const auto& root : space.Children())
        if (root.get() != popups->GetNode()) Collect(*root, false, space, own.x, own.x + own.w, blocked);
    // Buttons count inside the popups but not on the screen beneath, where just the marked parts
    // do.
    Collect(*popups->GetNode(), true, space, own.x, own.x + own.w, blocked);

    // With a canvas 1920 high, half is 960. With nothing reserved the room runs from -944 to 944;
    // a reserved height of 150 lifts its lower end to -794.
    const float half = 0.5f * canvas->CanvasSize().y;
    const float reserved = reservedBottom ? std::max(0.0f, reservedBottom()) : 0.0f;
    const toast_room::Span room{-half + reserved + KEEP_CLEAR_GAP, half - KEEP_CLEAR_GAP};
    const auto path = toast_room::PlaceToast(room, blocked, own.h, toast.rise, own.Center().y);
    if (!path) return;  // no gap holds a toast: it shows where it always does
    const engine::Vec3 at = toastNode->LocalPosition();
    // startY is in canvas space and the local position is not, so the difference is applied: a
    // centre at 0 and a startY of 200 move the node up by 200.
    toastNode->SetLocalPosition({at.x, at.y + path->startY - own.Center().y, at.z});
    // Set on the copy, so the template keeps its full rise for the next toast.
    toast.rise = path->rise;
}

void NotificationPopup::DrainRaisedTexts(std::vector<std::string>& out) {
    auto& raised = Raised();
    for (auto& s : raised) out.push_back(std::move(s));
    // The strings were moved out above, so the emptied entries must go before new texts are
    // recorded.
    raised.clear();
}

// This is the live list, not a snapshot: the next raise or drain changes it.
const std::vector<std::string>& NotificationPopup::RaisedTexts() { return Raised(); }

NotificationPopup* NotificationPopup::Create(engine::Node* parent, engine::Vec2 localPosition) {
    if (!parent) return nullptr;
    engine::Node* host = parent->AddChild(std::string(kHostName));
    host->SetLocalPosition({localPosition, 0});
    host->SetSize({840, 130});

    engine::Node* item = host->AddChild("ItemNotification");
    item->SetSize({840, 130});
    engine::Node* bgNode = item->AddChild("bg");
    bgNode->SetSize({840, 130});
    auto* bgImg = bgNode->AddComponent<engine::Image>("UI/Common/toast_bg");
    // The toast lets taps through to whatever lies under it.
    bgImg->raycastTarget = false;
    // Placed under the background so that the text rises with it.
    engine::Node* txtNode = bgNode->AddChild("txtContent");
    txtNode->SetSize({800, 110});
    auto* txt = txtNode->AddComponent<engine::TextLabel>();
    txt->SetFont("Font/Comfortaa-Bold");
    txt->SetFontSize(52);
    txt->color = engine::Color::White();
    auto* itemComp = item->AddComponent<ItemNotification>();
    itemComp->bg = bgImg;
    itemComp->txtContent = txt;
    // Kept inactive: the template is there to be cloned, not shown.
    item->SetActive(false);

    auto* popup = host->AddComponent<NotificationPopup>();
    popup->itemTemplate = itemComp;
    return popup;
}

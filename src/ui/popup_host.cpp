/*
 * Keeps a process-wide list of popup hosts and, within each host, the popups it knows and the
 * stack of open ones. Hosts enter the list in Awake and leave it in OnDestroy; popups report
 * through Push and Remove, which raise the first-opened and last-closed events. All these lists
 * hold weak references, so lookups test each entry before using it.
 */
#include "ui/popup_host.h"

#include <algorithm>

#include "engine/canvas.h"

namespace {

// Every live host, oldest first; the weak references let scenes unload freely.
std::vector<engine::WeakRef<PopupHost>>& Hosts() {
    static std::vector<engine::WeakRef<PopupHost>> hosts;
    return hosts;
}

template <class T>
void DropDead(std::vector<engine::WeakRef<T>>& refs) {
    refs.erase(std::remove_if(refs.begin(), refs.end(), [](const auto& r) { return !r.Get(); }), refs.end());
}

}  // namespace

PopupHost* PopupHost::Current() {
    auto& hosts = Hosts();
    DropDead(hosts);
    // Searched from the newest, so a screen created on top of another supplies the host.
    for (auto it = hosts.rbegin(); it != hosts.rend(); ++it)
        if (PopupHost* h = it->Get(); h && !h->GetNode()->IsDestroyed()) return h;
    return nullptr;
}

PopupHost* PopupHost::Create(engine::Node* canvas, std::string_view layer, int order) {
    engine::Node* n = canvas->AddChild("PopupHost");
    n->SetSize({1080, 1920});
    // Without a layer the node gets no canvas of its own, and the order argument is unused.
    if (!layer.empty()) {
        auto* c = n->AddComponent<engine::Canvas>();
        c->overrideSorting = true;
        c->SetSortingLayer(layer);
        c->SetSortingOrder(order);
    }
    return n->AddComponent<PopupHost>();
}

void PopupHost::Awake() { Hosts().push_back(engine::WeakRef<PopupHost>(this)); }

void PopupHost::OnDestroy() {
    auto& hosts = Hosts();
    // Also drops entries whose host is already gone.
    hosts.erase(std::remove_if(hosts.begin(), hosts.end(),
                               [this](const auto& r) { return !r.Get() || r.Get() == this; }),
                hosts.end());
}

Popup* PopupHost::Find(std::string_view popupName) const {
    for (const auto& p : popups_)
        if (Popup* popup = p.Get(); popup && popup->PopupName() == popupName) return popup;
    return nullptr;
}

void PopupHost::Push(Popup* popup) {
    // Taken off first, so a popup opened again moves to the top instead of being listed twice.
    Erase(popup);
    // Asked before the popup is stacked: its root is already active, so afterwards it would count
    // itself and the event would never be raised.
    const bool first = !AnyOnScreen();
    stack_.push_back(engine::WeakRef<Popup>(popup));
    // Add has already registered the popups it built; one that arrives by another way becomes
    // known to Find and Get here.
    if (std::none_of(popups_.begin(), popups_.end(), [popup](const auto& r) { return r.Get() == popup; }))
        popups_.push_back(engine::WeakRef<Popup>(popup));
    if (first) onFirstOpened.Emit();
}

void PopupHost::Remove(Popup* popup, bool closed) {
    // With A and B open, closing A raises nothing because B remains; closing B raises the event. A
    // popup that was not on the stack raises nothing either.
    if (Erase(popup) && closed && !AnyOnScreen()) onLastClosed.Emit();
}

bool PopupHost::Erase(Popup* popup) {
    // Noted before the removal, which also clears dead entries and so could not tell whether this
    // popup was listed.
    const bool listed = std::any_of(stack_.begin(), stack_.end(), [popup](const auto& r) { return r.Get() == popup; });
    stack_.erase(std::remove_if(stack_.begin(), stack_.end(),
                                [popup](const auto& r) { return !r.Get() || r.Get() == popup; }),
                 stack_.end());
    return listed;
}

std::vector<std::string> PopupHost::OnScreen() const {
    std::vector<std::string> names;
    for (const auto& r : stack_)
        if (Popup* p = r.Get(); p && p->IsOnScreen()) names.emplace_back(p->PopupName());
    return names;
}

bool PopupHost::AnyOnScreen() const {
    return std::any_of(stack_.begin(), stack_.end(), [](const auto& r) { return r.Get() && r.Get()->IsOnScreen(); });
}

bool PopupHost::IsOnScreen(std::string_view popupName) const {
    return std::any_of(stack_.begin(), stack_.end(), [popupName](const auto& r) {
        return r.Get() && r.Get()->IsOnScreen() && r.Get()->PopupName() == popupName;
    });
}

// Goes through the hosts oldest first and skips those whose node is inactive in the tree.
std::vector<std::string> PopupsOnScreen() {
    std::vector<std::string> names;
    auto& hosts = Hosts();
    DropDead(hosts);
    for (const auto& h : hosts)
        if (PopupHost* host = h.Get(); host && host->GetNode()->ActiveInHierarchy())
            for (auto& n : host->OnScreen()) names.push_back(std::move(n));
    return names;
}

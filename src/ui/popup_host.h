#pragma once
// PopupHost: the one place of a screen that holds its popups, stacks them and knows which are
// on screen. It sits on a full-screen canvas drawn on the "Popup" sorting layer; each popup's
// root is one of its children. Opening a popup brings its root to the front; the stack lists
// the popups whose roots are active, oldest first (what the automation state's "popups" key
// reads).
//
//   auto* host = PopupHost::Create(canvasNode);                  // once per screen
//   auto* win = host->Add<WinPopup2>("Layout/win_popup");        // built from its layout, closed
//   host->Get<WinPopup2>()->ShowPopup(level, star, coin);
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/node.h"
#include "ui/ui_event.h"
#include "ui/layout.h"
#include "ui/layout_nodes.h"
#include "ui/popup.h"

class PopupOwner;

class PopupHost : public engine::ComponentBase<PopupHost> {
public:
    /// The screen its popups talk to (popups/popup_owner.h), held while that screen lives.
    void SetOwner(PopupOwner* owner, engine::TargetRef ownerLife) {
        owner_ = owner;
        ownerLife_ = std::move(ownerLife);
    }
    /// The owner, or null when none was handed over or it is gone.
    PopupOwner* Owner() const { return ownerLife_.IsAlive() ? owner_ : nullptr; }

    /// The host of the screen now showing (the most recently created one that still exists).
    static PopupHost* Current();
    /// Makes the host's node under a screen's canvas: a canvas of its own on the sorting layer,
    /// or, with an empty layer, drawn in its parent's tree order.
    static PopupHost* Create(engine::Node* canvas, std::string_view layer = "Popup", int order = 0);

    /// Builds a popup from its layout under the host: the layout's first root becomes the
    /// popup's root, renamed to the popup's class name, with a T added and left inactive.
    /// The layout is checked against the names of the table T::LayoutBinds() gives
    /// (ui/layout_nodes.h); when it is usable the table binds the popup's parts and then the
    /// popup's Bind(layout) wires them (a damaged one is never bound, and its screen gives way to
    /// the damaged-files screen). Returns the popup.
    template <class T>
    T* Add(std::string_view layoutFile) {
        const std::span<const NodeBind<T>> nodes = T::LayoutBinds();
        const std::vector<std::string_view> names = NamesOf(nodes);
        Layout layout = BuildLayout(GetNode(), layoutFile, BoundNodes(names));
        engine::Node* root = layout.Root();
        T* popup = root->AddComponent<T>();
        root->SetName(std::string(popup->PopupName()));
        if (layout.Usable()) {
            BindNodes(*popup, layout, nodes);
            popup->Bind(layout);
        }
        root->SetActive(false);
        popups_.push_back(engine::WeakRef<Popup>(popup));
        return popup;
    }
    /// The popup of a type, or null when the host has none.
    template <class T>
    T* Get() const {
        for (const auto& p : popups_)
            if (auto* t = dynamic_cast<T*>(p.Get())) return t;
        return nullptr;
    }
    /// The popup of a class name, or null.
    Popup* Find(std::string_view popupName) const;

    /// The popups on screen, oldest first.
    std::vector<std::string> OnScreen() const;
    /// True when any popup is on screen.
    bool AnyOnScreen() const;
    /// True when the popup of that name is on screen.
    bool IsOnScreen(std::string_view popupName) const;

    /// Raised when a popup opens while no other is on screen.
    UIEvent onFirstOpened;
    /// Raised when the last popup on screen has closed (its root was switched off), however
    /// the popups closed and in whatever order; not when the screen itself is taken down.
    UIEvent onLastClosed;

    // Called by Popup: it opened; it left the screen (closed: its own root was switched off).
    void Push(Popup* popup);
    void Remove(Popup* popup, bool closed);

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

private:
    // Takes the popup off the stack; true when it was on it.
    bool Erase(Popup* popup);

    PopupOwner* owner_ = nullptr;
    engine::TargetRef ownerLife_;
    std::vector<engine::WeakRef<Popup>> popups_;
    std::vector<engine::WeakRef<Popup>> stack_;
};

/// Every popup on screen in any active scene (the host's stacks, oldest first); also finds
/// popups that live outside a host (the gallery's).
std::vector<std::string> PopupsOnScreen();

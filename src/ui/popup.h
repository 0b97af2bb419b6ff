#pragma once
// Popup: the base of every popup component (WinPopup2, LosePopup2, ...). A popup is the root of
// its own subtree under the screen's PopupHost, inactive while closed. Every popup follows one
// pattern:
//   open  = BeginOpen(): activate the root, raise its own full-screen blocker (lockGroup), put
//           it on top of the host's stack; then the popup resets its parts and shows its panel
//           with a timeline of timed steps, lowering the blocker (SetLocked(false)) when it waits
//           for input;
//   close = ClosePanel(panel, action): raise the blocker, hide the panel, and when the panel's
//           hide has completed perform the pending action and deactivate the root.
// A popup leaves the host's stack whenever its root goes inactive, however that happens.
#include <functional>
#include <string_view>

#include "engine/handle.h"
#include "engine/node.h"

class FKUIView;
class PopupHost;

class Popup : public engine::Component {
public:
    /// The popup's full-screen input blocker (the field's name in every popup).
    engine::WeakRef<engine::Node> lockGroup;

    /// The popup's class name, which its root carries ("WinPopup2").
    virtual std::string_view PopupName() const = 0;
    /// Finds the popup's parts in its layout (called once, when the host builds it).
    virtual void Bind(const class Layout& layout) { (void)layout; }
    /// True while the popup's root is active (from BeginOpen until its close has finished).
    bool IsOnScreen() const;
    /// True while the blocker is up.
    bool IsLocked() const;
    /// How many times the popup has been opened: an answer that arrives later (a rewarded
    /// video) can tell whether it still belongs to the opening that asked for it.
    int OpeningCount() const { return openingCount_; }

    void OnDisable() override;

protected:
    /// Activates the root, raises the blocker and stacks the popup on top of the others.
    void BeginOpen();
    /// Raises (true) or drops (false) the popup's blocker.
    void SetLocked(bool locked);
    /// Raises the blocker and hides the panel; once the hide has completed, runs the pending
    /// action (may be empty) and deactivates the root. Without a panel both happen at once.
    /// A second call while a close is under way changes nothing.
    void ClosePanel(FKUIView* panel, std::function<void()> pendingAction);
    /// Deactivates the root at once (no animation): the popup leaves the stack.
    void Deactivate();

private:
    bool closing_ = false;
    int openingCount_ = 0;
    std::function<void()> pendingAction_;
};

/// Copies of popups are not made; the node tree owns each popup once.
template <class T>
class PopupBase : public Popup {
public:
    std::unique_ptr<engine::Component> Clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

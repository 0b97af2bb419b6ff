#pragma once
// Toasts: short messages ("Not enough Coin!") that rise and fade over the current screen.
//
// NotificationPopup is the toast host of a scene, a node of the scene that built it, found
// through the scene showing (NotificationPopup::Current). Any screen
// raises a toast with NotificationPopup::AddNotification(text): the notification sound plays
// (silent while sound is off), a copy of the host's toast template is made under the host and
// shows the text. Each toast keeps its own clock: 0.1 s after it appears its background and
// text fade out and its background rises by 300 units over 0.5 s, then it destroys itself, so
// several toasts can be on screen at once, all starting from the template's place.
//
// While a popup is open a toast goes where its rise covers none of the popup's title, buttons,
// stars or coin counter (ui/toast_room.h): above or below the panel, or in a free strip of it,
// rising less when the strip is short.
//
// Every raised text is also recorded, in order, for the automation state's "toasts" key:
// DrainRaisedTexts hands them over and starts a new list.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/node.h"
#include "engine/tween.h"

namespace engine {
class Image;
class TextLabel;
}  // namespace engine

/// One toast.
class ItemNotification : public engine::ComponentBase<ItemNotification> {
public:
    /// Background picture; it carries the text and rises.
    engine::WeakRef<engine::Image> bg;
    /// Message text.
    engine::WeakRef<engine::TextLabel> txtContent;
    /// How far the background rises while it fades, in its parent's units.
    float rise = DEFAULT_RISE;
    static constexpr float DEFAULT_RISE = 300.0f;

    /// Sets the text (empty when there is none) and starts the rise and fade.
    void ShowNotification(std::string_view content);
    /// The rise and fade; the toast destroys its own object 0.6 s after it starts.
    void AutoHideView();

    void OnCloned(const engine::CloneMap& map) override;
    bool WantsUpdate() const override { return false; }

private:
    engine::SequenceHandle sequence_;
};

/// The toast host of a scene.
class NotificationPopup : public engine::ComponentBase<NotificationPopup> {
public:
    /// The host of the scene showing (the first of its nodes named "NotificationPopup" that
    /// carries one), or null when that scene has none.
    static NotificationPopup* Current();

    /// The toast template (an inactive child), copied for every toast.
    engine::WeakRef<ItemNotification> itemTemplate;
    /// The height at the screen's bottom edge (reference pixels) that is drawn over the toasts
    /// (the banner ad); none when unset.
    std::function<float()> reservedBottom;
    /// Space kept between a toast and the parts it keeps clear of, reference pixels.
    static constexpr float KEEP_CLEAR_GAP = 16.0f;

    /// Shows one toast with the text on the current scene's host. Without a host the sound
    /// still plays, the text is still recorded, and a log line says it was not shown.
    static void AddNotification(std::string_view content);
    /// This host's part: copies the template under the host and shows the text.
    ItemNotification* ShowToast(std::string_view content);

    /// Appends every text raised since the last drain, in order, to out; starts a new list.
    static void DrainRaisedTexts(std::vector<std::string>& out);
    /// The texts raised since the last drain.
    static const std::vector<std::string>& RaisedTexts();

    /// Builds a host with its template under a UI node: the toasts appear at localPosition
    /// (reference pixels) on toast_bg with white text.
    static NotificationPopup* Create(engine::Node* parent, engine::Vec2 localPosition = {0, 0});

    void OnCloned(const engine::CloneMap& map) override { itemTemplate = map.Remap(itemTemplate); }
    bool WantsUpdate() const override { return false; }

private:
    // Moves a new toast clear of the open popups' parts; nothing while no popup is open.
    void KeepClearOfPopups(ItemNotification& toast);
};

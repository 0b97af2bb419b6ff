#pragma once
// OfferWait: a free offer's button that says whether it can be taken now. While the offer
// waits (the day's free spin taken, the daily gift claimed) the button is not interactable,
// so it looks unavailable; the parts of the ready offer (its "Free" label, the video icon) hide
// and the parts of the wait show, one label reading the time left ("Free in 23:47:10"). The
// time is read from the stored stamp and the device clock at every refresh (every 0.1 s, at
// once after a jump), so time in the background counts. When the wait is over the button is
// usable again.
//
// A tap on the waiting button answers (RefusedTap): a shake and a toast with the wait.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/text_label.h"

class FKUIButton;

class OfferWait : public engine::ComponentBase<OfferWait> {
public:
    /// Whole seconds until the offer can be taken; 0 when it can.
    std::function<int64_t()> secondsLeft;
    engine::WeakRef<FKUIButton> button;
    /// Shown while the offer can be taken / while it waits.
    std::vector<engine::WeakRef<engine::Node>> readyParts;
    std::vector<engine::WeakRef<engine::Node>> waitParts;
    /// The label that reads the wait, and its text: "{}" stands for the time left (HH:MM:SS).
    engine::WeakRef<engine::TextLabel> waitLabel;
    std::string waitText = "{}";
    /// The button's picture while the offer waits (a grey one); empty: the button keeps its own.
    std::string waitPicture;
    /// The toast of a tap on the waiting button ("{}" the time left); empty: none.
    std::string refusedText;
    /// Called when the wait has run out while the offer is on screen.
    std::function<void()> onReady;

    /// Reads the wait now and shows it; binds the refused-tap answer the first time.
    void Refresh();
    /// True while the offer waits (as last refreshed).
    bool IsWaiting() const { return waiting_ == 1; }
    /// The text with "{}" replaced by the time left.
    static std::string WithTime(const std::string& text, int64_t seconds);

    void OnEnable() override;
    void Update(float dt) override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void Show(bool waiting, int64_t left);
    int waiting_ = -1;  // -1 not shown yet, 0 ready, 1 waiting
    int64_t shownLeft_ = -1;
    float sinceRefresh_ = 0;
    bool bound_ = false;
    int maxSize_ = 0;  // the wait label's own font size, the most it is fitted to
    engine::TextureHandle readyPicture_;  // the button's own picture, put back when ready
    bool hasReadyPicture_ = false;
};

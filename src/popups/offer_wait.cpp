/*
 * Keeps a free offer's button in step with the time left. Update gathers frame time and calls
 * Refresh about every 0.1 s; Refresh asks secondsLeft and passes the result to Show. Show switches
 * parts, button and picture only when the state changes, and rewrites the label only when the
 * second does. A waiting_ of -1 means nothing has been shown yet, which makes the next Update
 * refresh at once.
 */
#include "popups/offer_wait.h"

#include "engine/ui_image.h"
#include "popups/count_down_time_group.h"
#include "ui/fk_ui_button.h"
#include "ui/refused_tap.h"

namespace {
// Slightly under 0.1 s, so that frame times whose float sum falls just short of 0.1 do not cost
// one more frame.
constexpr float kRefreshSeconds = 0.1f - 1e-4f;

void SetActive(const std::vector<engine::WeakRef<engine::Node>>& parts, bool on) {
    for (const auto& p : parts)
        if (engine::Node* n = p.Get()) n->SetActive(on);
}

// The largest font size, from the label's own down, at which text fits the label's width: a
// wait never spills out of its button.
void FitWidth(engine::TextLabel& label, int maxSize, const std::string& widest) {
    // Measures with the sample text and puts the label's own text back. The size drops in steps of
    // 2 and stops once it is 12 or less, even if the text is still too wide.
    const float width = label.GetNode()->Size().x;
    const std::string keep = label.Text();
    label.SetText(widest);
    int size = maxSize;
    label.SetFontSize(size);
    while (size > 12 && label.PreferredSize().x > width) label.SetFontSize(size -= 2);
    label.SetText(keep);
}
}  // namespace

std::string OfferWait::WithTime(const std::string& text, int64_t seconds) {
    const std::string time = CountDownTimeGroup::FormatCountDown(double(seconds));
    std::string out = text;
    // Replaces the first "{}" only; a text without one is returned unchanged. "Free in {}" with
    // 85630 seconds gives "Free in 23:47:10".
    if (const size_t at = out.find("{}"); at != std::string::npos) out.replace(at, 2, time);
    return out;
}

void OfferWait::OnEnable() {
    // Forgetting the state makes the next Show apply everything again. A wait that ran out while
    // this was disabled therefore does not call onReady.
    waiting_ = -1;
    shownLeft_ = -1;
}

void OfferWait::Refresh() {
    if (!bound_) {
        bound_ = true;
        // The font size is read before the first Show, because FitWidth may shrink it.
        if (engine::TextLabel* t = waitLabel.Get()) maxSize_ = t->FontSize();
        // The button keeps this answer, so it holds a weak reference and returns an empty text
        // when the component is gone or the offer is ready.
        RefusedTap::Bind(button.Get(), [ref = engine::WeakRef<OfferWait>(this)]() -> std::string {
            OfferWait* self = ref.Get();
            if (!self || !self->IsWaiting() || self->refusedText.empty()) return {};
            return WithTime(self->refusedText, self->secondsLeft ? self->secondsLeft() : 0);
        });
    }
    sinceRefresh_ = 0;
    // Without a source the offer counts as ready.
    const int64_t left = secondsLeft ? secondsLeft() : 0;
    Show(left > 0, left);
}

void OfferWait::Show(bool waiting, int64_t left) {
    const int before = waiting_;
    if (before != int(waiting)) {
        waiting_ = waiting;
        SetActive(readyParts, !waiting);
        SetActive(waitParts, waiting);
        if (FKUIButton* b = button.Get()) {
            // Waiting: not usable. Back from a wait shown here: usable again. A first showing
            // that finds the offer ready leaves the button as its screen set it.
            if (waiting) b->SetInteractable(false);
            else if (before == 1) b->SetInteractable(true);
            if (engine::Image* img = b->GetNode()->GetComponent<engine::Image>(); img && !waitPicture.empty()) {
                // The button's own picture is saved once, before the first swap; read later, it
                // could be the waiting one.
                if (!hasReadyPicture_) {
                    readyPicture_ = img->GetTexture();
                    hasReadyPicture_ = true;
                }
                if (waiting) img->SetTexture(waitPicture);
                else img->SetTexture(readyPicture_);
            }
        }
        // Fitted once as a wait begins, with a sample of 322138 seconds (89:28:58), so the size
        // holds steady while the digits change.
        if (waiting)
            if (engine::TextLabel* t = waitLabel.Get()) FitWidth(*t, maxSize_, WithTime(waitText, 88 * 3600 + 88 * 60 + 58));
        // waiting_ already holds the new state, so a Refresh made inside onReady does not call it
        // again.
        if (!waiting && before == 1 && onReady) onReady();
    }
    // About ten refreshes fall within a second, but the text is set just once for it.
    if (waiting && left != shownLeft_)
        if (engine::TextLabel* t = waitLabel.Get()) t->SetText(WithTime(waitText, left));
    shownLeft_ = waiting ? left : -1;
}

void OfferWait::Update(float dt) {
    sinceRefresh_ += dt;
    if (waiting_ >= 0 && sinceRefresh_ < kRefreshSeconds) return;
    Refresh();
}

// Points the copy at its own nodes and clears what was shown or bound, so its first Refresh binds
// the copy's button and Show saves that button's picture.
void OfferWait::OnCloned(const engine::CloneMap& map) {
    button = map.Remap(button);
    for (auto& p : readyParts) p = map.Remap(p);
    for (auto& p : waitParts) p = map.Remap(p);
    waitLabel = map.Remap(waitLabel);
    onReady = nullptr;  // the copy's owner sets its own
    waiting_ = -1;
    shownLeft_ = -1;
    bound_ = false;
    hasReadyPicture_ = false;
    readyPicture_ = {};
}

/*
 * Drives an endless badge pulse made of a pause, a punch and a few linear swings, all on the
 * node's own scale. ShowAnimation draws the timings, resets the scale and builds the sequence
 * anew, so it can be called again at any time.
 */
#include "ui/icon_notification.h"

#include "engine/random.h"
#include "engine/tween_manager.h"
#include "engine/ui_image.h"

using engine::Vec3;

void IconNotification::Awake() { iconNotify = GetNode()->GetComponent<engine::Image>(); }

// The copy drops the sequence, so its own restart or destruction does not act on the original's
// pulse, and it records its own resting scale.
void IconNotification::OnCloned(const engine::CloneMap& map) {
    iconNotify = map.Remap(iconNotify);
    _sequence = {};
    restRecorded_ = false;
}

void IconNotification::ShowAnimation() {
    engine::Node* n = GetNode();
    if (!n) return;
    _sequence.Kill();
    // A restart begins from the badge's resting scale (taken at the first pulse), not from
    // wherever the stopped pulse left it.
    if (!restRecorded_) {
        restScale_ = n->LocalScale();
        restRecorded_ = true;
    }
    n->SetLocalScale(restScale_);
    a_ = engine::random::Range(0.2f, 2.0f);
    d_ = engine::random::Range(1.0f, 1.5f);
    n_ = engine::random::Range(3, 6);  // 3, 4 or 5 swings
    auto& tw = engine::Tweens();
    const engine::TargetRef target = n->AsTarget();
    auto get = [n] { return n->LocalScale(); };
    auto set = [n](Vec3 v) { n->SetLocalScale(v); };
    _sequence = tw.CreateSequence(target);
    // With a_ 0.5, d_ 1.2 and n_ 3, the punch runs from 0.5 to 1.7 and the swings from 1.7 to 2.3.
    _sequence.Insert(a_, tw.Punch(target, get, set, Vec3{0.2f, 0.2f, 0.2f}, d_, 10, 2.f));
    _sequence.Insert(a_ + d_, tw.To(target, get, set, Vec3{0.2f, 0.2f, 0.2f}, 0.2f)
                                  .SetRelative(true)
                                  .SetEase(engine::Ease::Linear)
                                  .SetLoops(n_, engine::LoopType::Yoyo));
    _sequence.SetLoops(-1, engine::LoopType::Restart);
}

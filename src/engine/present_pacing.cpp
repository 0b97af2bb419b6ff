#include "engine/present_pacing.h"

#include <algorithm>

namespace engine {

bool PresentPacing::Due(const Frame& f) {
    // A touch or a new scene keeps the screen lively for a while (a list coasting after a flick,
    // a scene's entrance, a loading bar).
    if (f.inputEvents != seenInputEvents_) {
        seenInputEvents_ = f.inputEvents;
        livelyUntilFrame_ = std::max(livelyUntilFrame_, f.number + kLivelySeconds * f.perSecond);
    }
    if (f.scene != seenScene_) {
        seenScene_ = f.scene;
        livelyUntilFrame_ = std::max(livelyUntilFrame_, f.number + kSceneLivelySeconds * f.perSecond);
    }
    // A tween that ends this frame has left the manager already: its last frame counts too.
    if (f.finiteTweens) livelyUntilFrame_ = std::max(livelyUntilFrame_, f.number + 2);
    const bool lively = f.force || f.number < livelyUntilFrame_;
    return lively || f.number >= lastPresentFrame_ + f.perSecond / kIdleRate;
}

void PresentPacing::Done(uint64_t frame, bool presented, bool hidden) {
    if (hidden) lastPresentFrame_ = frame;
    if (!presented) return;
    ++presented_;
    lastPresentFrame_ = frame;
}

void PresentPacing::EndOfFrame(uint64_t frame, uint64_t perSecond) {
    if (frame < secondStartFrame_ + perSecond) return;
    presentedLastSecond_ = int(presented_ - presentedAtSecond_);
    presentedAtSecond_ = presented_;
    secondStartFrame_ = frame;
}

}  // namespace engine

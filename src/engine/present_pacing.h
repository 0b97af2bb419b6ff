#pragma once
// When the windowed loop presents a stepped frame. A screen someone is using (a touch, a key, a
// scene loaded a moment ago, a tween with an end) is presented every frame it changes; a screen
// that only idles (endless loops such as a floating logo) at most kIdleRate times a second.
#include <cstdint>

namespace engine {

class PresentPacing {
public:
    static constexpr int kIdleRate = 6;
    static constexpr int kLivelySeconds = 2;
    static constexpr int kSceneLivelySeconds = 3;

    /// What the frame about to be presented is like.
    struct Frame {
        uint64_t number = 0;       ///< frames stepped since the start
        uint64_t perSecond = 60;   ///< frames stepped a second
        uint64_t inputEvents = 0;  ///< touches, keys and typed text since the start
        const void* scene = nullptr;  ///< the active scene
        bool finiteTweens = false; ///< a tween with an end runs (or ended this frame)
        bool force = false;        ///< the window asks for a frame whatever it shows
    };
    /// True when the frame should be drawn and presented if it changed.
    bool Due(const Frame& f);
    /// What came of a frame that was due: presented says it was, hidden that it changed only
    /// under what covers it (it then waits for the idle rate like one that shows).
    void Done(uint64_t frame, bool presented, bool hidden);
    /// Counts a second of frames when one ended, for PresentedLastSecond.
    void EndOfFrame(uint64_t frame, uint64_t perSecond);

    /// Frames presented since the start, and in the last whole second of frames stepped.
    uint64_t Presented() const { return presented_; }
    int PresentedLastSecond() const { return presentedLastSecond_; }

private:
    uint64_t presented_ = 0;
    uint64_t lastPresentFrame_ = 0;
    uint64_t livelyUntilFrame_ = 0;
    uint64_t seenInputEvents_ = 0;
    const void* seenScene_ = nullptr;
    uint64_t presentedAtSecond_ = 0;
    uint64_t secondStartFrame_ = 0;
    int presentedLastSecond_ = 0;
};

}  // namespace engine

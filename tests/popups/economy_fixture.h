#pragma once
// The game screen with its economy popups, a fresh player per test, and the toasts and sounds
// each step raised.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/device_clock.h"
#include "popups/buy_item_popup.h"
#include "popups/chest_popup.h"
#include "popups/free_item_popup.h"
#include "popups/reward_popup.h"
#include "popups/reward_video.h"
#include "popups/spin_popup.h"
#include "screen/play_fixture.h"
#include "shop/shop_popup2.h"
#include "ui/notification_popup.h"
#include "ui/popup_host.h"

namespace economy_test {

class EconomyFixture : public screen_test::PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        std::vector<std::string> drop;
        NotificationPopup::DrainRaisedTexts(drop);
    }
    void TearDown() override {
        reward_video::SetForTests(nullptr, nullptr);
        engine::device_clock::UseSystemClock();
        PlayFixture::TearDown();
    }
    /// The game screen on a level, with play started.
    GamePlayManager& Playing(int level = 8) {
        GamePlayManager& gpm = OpenLevel(level);
        StepUntilPlaying();
        return gpm;
    }
    static PopupHost& Host() { return *PopupHost::Current(); }
    template <class T>
    static T& Get() {
        T* p = Host().Get<T>();
        EXPECT_NE(p, nullptr);
        return *p;
    }
    static std::vector<std::string> Toasts() {
        std::vector<std::string> out;
        NotificationPopup::DrainRaisedTexts(out);
        return out;
    }
    static int CountSounds(const std::string& clip) {
        const auto sounds = engine::GetAudio().TakeRequestedSounds();
        return int(std::count(sounds.begin(), sounds.end(), clip));
    }
    static bool Shown(const engine::WeakRef<FKUIButton>& b) { return b && b->GetNode()->ActiveInHierarchy(); }
    /// Frames from now until pred holds, or -1.
    int FramesUntil(const std::function<bool()>& pred, int maxFrames = 900) { return StepUntil(pred, maxFrames); }
    /// A rewarded-video network the test answers for: videos are available while `videoLoaded`,
    /// each shown video waits in `pendingVideos` until Answer.
    void UseTestVideos() {
        reward_video::SetForTests([this] { return videoLoaded; },
                                  [this](reward_video::Callback cb) { pendingVideos.push_back(std::move(cb)); });
    }
    /// Answers the oldest shown video (the callback is kept, so it can be answered again).
    void Answer(bool watched, size_t which = 0) {
        ASSERT_LT(which, pendingVideos.size());
        pendingVideos[which](watched);
    }
    bool videoLoaded = true;
    std::vector<reward_video::Callback> pendingVideos;

    static void PinClock(const char* local) { engine::device_clock::SetLocal(*engine::device_clock::Parse(local)); }
};

}  // namespace economy_test

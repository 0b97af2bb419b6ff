#pragma once
// The level-end popups in a real game scene: a level in play, its popup host, and a rewarded
// video whose answers the test gives (watched, skipped, late, repeated, never).
#include <deque>
#include <string>
#include <vector>

#include "../screen/play_fixture.h"
#include "engine/audio.h"
#include "popups/lose_popup2.h"
#include "screen/level_flow.h"
#include "screen/top_bar.h"
#include "popups/pause_popup2.h"
#include "popups/reward_video.h"
#include "popups/win_popup2.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "ui/notification_popup.h"
#include "ui/popup_host.h"

namespace popups_test {

using screen_test::kFrame;

class EndFlowTest : public screen_test::PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        reward_video::SetForTests([this] { return videoAvailable; },
                                  [this](reward_video::Callback cb) {
                                      ++videoShows;
                                      pendingVideos.push_back(std::move(cb));
                                  });
    }
    void TearDown() override {
        pendingVideos.clear();
        PlayFixture::TearDown();
        reward_video::SetForTests(nullptr, nullptr);
    }

    /// Opens a level and steps until it plays.
    GamePlayManager& Play(int level) {
        GamePlayManager& gpm = OpenLevel(level);
        StepUntilPlaying();
        return gpm;
    }
    static WinPopup2& Win() { return *PopupHost::Current()->Get<WinPopup2>(); }
    static LosePopup2& Lose() { return *PopupHost::Current()->Get<LosePopup2>(); }
    static PausePopup2& Pause() { return *PopupHost::Current()->Get<PausePopup2>(); }

    /// Answers the oldest video still waiting (a copy stays for repeated answers).
    void AnswerVideo(bool watched) {
        ASSERT_FALSE(pendingVideos.empty()) << "no video is waiting for an answer";
        reward_video::Callback cb = pendingVideos.front();
        pendingVideos.pop_front();
        lastAnswered = cb;
        cb(watched);
    }

    template <class T>
    static bool Shown(const engine::WeakRef<T>& part) {
        return part && part->GetNode()->ActiveInHierarchy();
    }
    /// Frames until the part is active in the tree (checked after each frame), or -1.
    template <class T>
    int FramesUntilShown(const engine::WeakRef<T>& part, int maxFrames = 600) {
        return StepUntil([&] { return Shown(part); }, maxFrames);
    }
    /// A finger's tap on a popup's button: it reaches the button only while the popup's
    /// blocker is down and the button is on screen.
    static bool Tap(const Popup& popup, const engine::WeakRef<FKUIButton>& b) {
        if (popup.IsLocked() || !b || !b->GetNode()->ActiveInHierarchy()) return false;
        b->OnPointerClick();
        return true;
    }
    /// The sounds requested since the last call, by clip name.
    static std::vector<std::string> TakeSounds() { return engine::GetAudio().TakeRequestedSounds(); }
    static int Count(const std::vector<std::string>& v, const std::string& s) {
        int n = 0;
        for (const auto& x : v) n += x == s;
        return n;
    }
    static std::vector<std::string> Toasts() {
        std::vector<std::string> out;
        NotificationPopup::DrainRaisedTexts(out);
        return out;
    }

    bool videoAvailable = true;
    int videoShows = 0;
    std::deque<reward_video::Callback> pendingVideos;
    reward_video::Callback lastAnswered;
};

}  // namespace popups_test

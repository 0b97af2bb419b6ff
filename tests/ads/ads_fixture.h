#pragma once
// The ad facade over the simulated networks, stepped frame by frame: a fresh API object in the
// persistent scene per test, the device clock pinned (it advances with the frames), the
// network settings chosen by the test before the object starts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "../data/config_fixture.h"
#include "ads/admob_manager.h"
#include "ads/ads_clock.h"
#include "ads/api.h"
#include "ads/orbit_ads_manager.h"
#include "ads/simulated_admob_network.h"
#include "ads/simulated_ads.h"
#include "engine/app.h"
#include "engine/app_time.h"
#include "engine/device_clock.h"
#include "engine/input.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/tween_manager.h"

#include "support/frame_steps.h"

namespace ads_test {

constexpr float kFrame = 1.0f / 60.0f;

/// What a rewarded callback heard: how often, the last answer, on which thread.
struct Answers {
    int count = 0;
    bool last = false;
    std::thread::id thread;
    std::function<void(bool)> Callback() {
        return [this](bool ok) {
            ++count;
            last = ok;
            thread = std::this_thread::get_id();
        };
    }
};

class AdsFixture : public ConfigFixture {
protected:
    void SetUp() override {
        ConfigFixture::SetUp();
        engine::log::SetEnabled(false);
        engine::app_time::Reset();
        engine::Routines().Clear();
        engine::Tweens().Clear();
        engine::GetInput().Reset();
        API::ResetForTests();
        Flush();
        PinClock("2024-03-10T12:00:00");
        Config::currLevel = 6;
    }
    void TearDown() override {
        API::ResetForTests();
        Flush();
        engine::App::Get().Scenes().Persistent().Clear();
        engine::Routines().Clear();
        engine::Tweens().Clear();
        ConfigFixture::TearDown();
    }
    static void Flush() { engine::App::Get().Scenes().EndOfFrame(); }

    /// The shipped configuration with the given changes.
    static AdsConfig Shipped() {
        AdsConfig c = AdsConfig::Load();
        c.simulated.fill = true;
        c.simulated.rewardComplete = true;
        c.simulated.initDelaySeconds = 0.1f;
        c.simulated.loadDelaySeconds = 0.5f;
        c.simulated.rewardSeconds = 5;
        c.simulated.skipAfterSeconds = 1;
        c.simulated.interstitialCloseDelaySeconds = 2;
        return c;
    }

    /// Creates the API object and steps until both networks have their ads (or the seconds).
    void StartAds(const AdsConfig& config, float seconds = 1.0f) {
        API::UseConfigForTests(config);
        ASSERT_NE(API::CreatePersistent(), nullptr);
        StepSeconds(seconds);
    }
    void StartAds() { StartAds(Shipped()); }

    void Step(int frames = 1) { test_support::StepFrames(frames); }
    void StepSeconds(double s) { test_support::StepNearestSeconds(s); }
    int StepUntil(const std::function<bool()>& pred, int maxFrames) { return test_support::StepFramesUntil(pred, maxFrames); }

    static sim_ads::SimulatedAds& Sim() { return sim_ads::SimulatedAds::Get(); }
    static AdmobManager* Admob() { return API::Instance() ? API::Instance()->Admob() : nullptr; }
    static OrbitAdsManager* Orbit() { return API::Instance() ? API::Instance()->OrbitAds() : nullptr; }
    static int Shows(const std::string& key) {
        auto it = Sim().ShowCounts().find(key);
        return it == Sim().ShowCounts().end() ? 0 : it->second;
    }
    static int AllShows(const char* format) {
        return Shows(std::string("Admob.") + format) + Shows(std::string("OrbitAds.") + format);
    }

    /// Closes the full-screen ad as soon as its close button is offered and steps until the
    /// game has its focus back.
    void CloseFullScreen() {
        ASSERT_GT(StepUntil([] { return Sim().CanClose(); }, 600), 0) << "no close button";
        Sim().Close();
        Step(2);
    }
    /// Log lines (any tag) that contain the needle.
    int LogCount(std::string_view needle) const {
        int n = 0;
        for (const auto& [tag, message] : lines) n += message.find(needle) != std::string::npos;
        return n;
    }

    /// The application goes to the background and comes back.
    void BackgroundAndReturn() {
        API::OnWindowFocus(false);
        Step();
        API::OnWindowFocus(true);
        Step(2);
    }
};

}  // namespace ads_test

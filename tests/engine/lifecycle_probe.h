#pragma once
// Test helpers shared by the engine core tests: a probe component that records every
// lifecycle callback into a shared journal, a log capture, and a fixture that gives each
// test a fresh active scene in the app's scene manager.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app.h"
#include "engine/app_time.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "support/log_capture.h"

namespace engine::testing {

constexpr float kFrame = 1.0f / 60.0f;

/// Callback journal: entries are "tag:Event".
using Journal = std::vector<std::string>;

/// Records each lifecycle callback as "tag:Event". An optional hook runs inside every
/// callback so a test can change the tree in the middle of the frame.
class Probe : public ComponentBase<Probe> {
public:
    Probe(Journal* journal, std::string tag, bool startEnabled = true) : journal(journal), tag(std::move(tag)) {
        // Not attached yet: this only sets the flag, so the component arrives disabled.
        if (!startEnabled) SetEnabled(false);
    }

    Journal* journal;
    std::string tag;
    std::function<void(Probe& self, std::string_view event)> hook;
    int updates = 0;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update(float) override {
        ++updates;
        Note("Update");
    }
    void LateUpdate(float) override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(std::string_view event) {
        journal->push_back(tag + ":" + std::string(event));
        if (hook) hook(*this, event);
    }
};

using test_support::LogCapture;

/// Takes and clears the journal.
inline Journal Take(Journal& j) { return std::exchange(j, {}); }

/// Gives each test a fresh, empty active scene in the app's scene manager, a reset clock and
/// no routines; clears it again (and the persistent scene) before the journal goes away.
class AppSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::SetEnabled(false);  // errors are still written
        app_time::Reset();
        Routines().Clear();
        GetInput().Reset();
        auto& scenes = App::Get().Scenes();
        scenes.Register("Test", [](Scene&) {});
        scenes.LoadScene("Test");
        scenes.EndOfFrame();
        scene = scenes.Active();
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override {
        auto& scenes = App::Get().Scenes();
        scenes.Register("Empty", [](Scene&) {});
        scenes.LoadScene("Empty");
        scenes.EndOfFrame();
        scenes.Persistent().Clear();
        Routines().Clear();
        GetInput().Reset();
        journal.clear();
    }
    /// One frame of 1/60 s through the app's frame loop.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) App::Get().Step(kFrame);
    }

    Scene* scene = nullptr;
    Journal journal;
};

}  // namespace engine::testing

// The fade between scenes: the old scene's last picture lies over the new one and fades out in
// 0.3 s of real time, while the new scene starts at once, on the same frame as with no fade.
#include "engine/scene_fade.h"

#include <gtest/gtest.h>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/render_hooks.h"
#include "engine/renderer.h"
#include "engine/window.h"
#include "lifecycle_probe.h"

namespace engine {
namespace {

using testing::AppSceneTest;
using testing::Probe;

class SceneFadeTest : public AppSceneTest {
protected:
    void SetUp() override {
        AppSceneTest::SetUp();
        auto made = Window::Create(true);
        ASSERT_TRUE(made.window) << made.error;
        window = std::move(made.window);
        renderer = std::make_unique<Renderer>();
        auto& scenes = App::Get().Scenes();
        // Each scene is one camera clearing the frame to its colour, and a probe.
        for (auto [name, colour] : {std::pair{"Red", Color{1, 0, 0, 1}}, std::pair{"Blue", Color{0, 0, 1, 1}}}) {
            scenes.Register(name, [this, name, colour](Scene& s) {
                Node* root = s.CreateRoot(name);
                root->AddComponent<Camera>()->background = colour;
                root->AddComponent<Probe>(&journal, name);
            });
        }
    }
    void TearDown() override {
        InstallRenderHooks(App::Get(), GetInput(), nullptr, nullptr);
        AppSceneTest::TearDown();
        renderer.reset();
        window.reset();
    }
    void Hooks(bool on) {
        InstallRenderHooks(App::Get(), GetInput(), on ? window.get() : nullptr, on ? renderer.get() : nullptr);
    }
    // The frame the player would see now.
    SDL_Color Seen() {
        App::Get().draw();
        return renderer->ReadPixel(540, 960);
    }
    // Frames from a load of "Blue" until its probe's first Update.
    int FramesToFirstUpdate() {
        testing::Take(journal);
        App::Get().Scenes().LoadScene("Blue");
        for (int f = 1; f <= 10; ++f) {
            Step();
            for (const auto& line : journal)
                if (line == "Blue:Update") return f;
        }
        return -1;
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
};

TEST_F(SceneFadeTest, TheOldPictureFadesOutOverTheNewSceneInAFewTenthsOfASecond) {
    Hooks(true);
    App::Get().Scenes().LoadScene("Red");
    Step(19);
    EXPECT_FALSE(Fade().IsActive());
    App::Get().Scenes().LoadScene("Blue");
    Step();
    ASSERT_TRUE(Fade().IsActive());
    // The red picture covers the blue scene, then lets it through frame by frame.
    SDL_Color c = Seen();
    EXPECT_GT(c.r, 200) << "just after the change the old scene still shows";
    int lastRed = c.r;
    for (int f = 0; f < 17; ++f) {
        Step();
        c = Seen();
        EXPECT_LE(c.r, lastRed) << "frame " << f;
        EXPECT_GE(c.b, 255 - lastRed - 2) << "frame " << f;
        lastRed = c.r;
    }
    Step();
    EXPECT_FALSE(Fade().IsActive()) << "over after 0.3 s";
    c = Seen();
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.b, 255);
}

TEST_F(SceneFadeTest, TheNewSceneStartsOnTheSameFrameWithOrWithoutTheFade) {
    App::Get().Scenes().LoadScene("Red");
    Step();
    const int plain = FramesToFirstUpdate();
    Hooks(true);
    App::Get().Scenes().LoadScene("Red");
    Step();
    const int faded = FramesToFirstUpdate();
    EXPECT_TRUE(Fade().IsActive());
    EXPECT_GT(plain, 0);
    EXPECT_EQ(faded, plain);
}

TEST_F(SceneFadeTest, TheFadeRunsOnRealTimeAndItsPictureGoesWithTheRenderer) {
    Hooks(true);
    App::Get().Scenes().LoadScene("Red");
    Step();
    app_time::SetTimeScale(0.0f);  // the game paused: the fade still ends
    App::Get().Scenes().LoadScene("Blue");
    Step(19);
    EXPECT_FALSE(Fade().IsActive());
    app_time::SetTimeScale(1.0f);
    App::Get().Scenes().LoadScene("Red");
    Step();
    ASSERT_TRUE(Fade().IsActive());
    Hooks(false);  // the renderer goes: its picture goes first
    EXPECT_FALSE(Fade().IsActive());
}

}  // namespace
}  // namespace engine

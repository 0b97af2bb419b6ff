// The frame's digest decides whether a window draws at all: a change of anything a drawable
// draws from that leaves the digest as it was would stay off the screen. For every property of
// every kind of drawable, one change: the frame's pixels differ after it (so the case shows
// something), and so must the digest.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/particle_burst.h"
#include "engine/renderer.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "engine/window.h"
#include "support/made_pictures.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

using test_support::WritePng;

// Each test puts one kind of drawable into a small scene and hands a list of changes to
// ExpectEveryChangeEntersTheDigest, which takes a Frame() on both sides of each change and
// compares pixels and digests. Window and scene are built anew for every test, while the pictures
// are written once for the whole suite.
class LookDigest : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time from overwriting or removing
    // each other's pictures.
    static fs::path AssetDir() { return fs::path(::testing::TempDir()) / ("tiletrio_look_assets_" + std::to_string(getpid())); }

    static void SetUpTestSuite() {
        // Two pictures that differ everywhere, neither symmetric (a flip shows).
        WritePng(AssetDir() / "Pic/a.png", 64, 48, [](int x, int y) { return SDL_Color{Uint8(4 * x), Uint8(5 * y), 90, 255}; });
        // Alpha 180 against 255 in the first picture makes the two differ at every pixel, even
        // where a colour channel meets, such as red 200 at x 50. The gradients stay within a byte:
        // here the largest values are 3 * 63 = 189 and 5 * 47 = 235.
        WritePng(AssetDir() / "Pic/b.png", 64, 48, [](int x, int y) { return SDL_Color{200, Uint8(3 * x), Uint8(5 * y), 180}; });
    }
    static void TearDownTestSuite() { fs::remove_all(AssetDir()); }

    void SetUp() override {
        auto made = Window::Create(true);
        // A failure here ends SetUp and googletest skips the test body, but TearDown still runs,
        // so it has to cope with a scene and window that were never made.
        ASSERT_TRUE(made.window) << made.error;
        window = std::move(made.window);
        renderer.SetTarget(window->GetRenderer());
        renderer.SetFrameSurface(window->FrameSurface());
        Resources().SetAssetDir(AssetDir().string());
        scene = std::make_unique<Scene>("Look");
        scene->CreateRoot("Main Camera")->AddComponent<Camera>()->background = Color{0.1f, 0.1f, 0.2f, 1};
        canvas = scene->CreateRoot("Canvas");
        canvas->AddComponent<Canvas>()->Refresh();
    }
    void TearDown() override {
        // The window goes last because it supplies the SDL renderer: the scene and the loaded
        // resources are let go while that renderer still exists.
        scene.reset();
        Resources().Clear();
        window.reset();
    }

    // The digest and the pixels of the frame as it is now.
    std::pair<uint64_t, std::vector<uint8_t>> Frame() {
        Scene* s = scene.get();
        renderer.Collect(std::span<Scene* const>(&s, 1));
        // Taken between collecting and drawing, so the digest and the pixels describe the same
        // collected state.
        const uint64_t digest = renderer.LookSignature(false);
        renderer.DrawCollected();
        // SDL may queue draw commands; without the flush the surface could still hold the previous
        // frame's pixels when it is copied.
        SDL_RenderFlush(window->GetRenderer());
        const SDL_Surface* f = window->FrameSurface();
        // Whole rows of pitch bytes are copied, padding included. A copy is needed because the
        // next Frame() draws over the same surface.
        std::vector<uint8_t> px(size_t(f->pitch) * size_t(f->h));
        std::memcpy(px.data(), f->pixels, px.size());
        return {digest, std::move(px)};
    }

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // Changes pile up: nothing is undone between cases, so each one must show on top of all those
    // before it, and reordering a list can make a case show nothing. Such a case stops the list,
    // while a digest that stayed the same is reported and the remaining cases still run.
    void ExpectEveryChangeEntersTheDigest(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const auto before = Frame();
            c.change();
            const auto after = Frame();
            ASSERT_TRUE(before.second != after.second) << "the change shows nothing: the case tests nothing";
            EXPECT_NE(before.first, after.first) << "drawn differently with the same digest";
        }
    }

    std::unique_ptr<Window> window;
    Renderer renderer;
    std::unique_ptr<Scene> scene;
    // Owned by the scene, so it is valid only until TearDown resets that.
    Node* canvas = nullptr;
};

TEST_F(LookDigest, EverythingASpriteDrawsFromEntersIt) {
    auto* sprite = scene->CreateRoot("sprite")->AddComponent<SpriteRenderer>("Pic/a");
    sprite->SetSize({3, 2});
    ExpectEveryChangeEntersTheDigest({
        {"picture", [&] { sprite->SetTexture("Pic/b"); }},
        {"size", [&] { sprite->SetSize({2, 3}); }},
        {"tint", [&] { sprite->SetColor(Color{1, 0.5f, 0.2f, 1}); }},
        {"alpha", [&] { sprite->SetAlpha(0.4f); }},
        {"flipped across", [&] { sprite->flipX = true; }},
        {"flipped upside down", [&] { sprite->flipY = true; }},
    });
}

TEST_F(LookDigest, EverythingAnImageDrawsFromEntersIt) {
    Node* node = canvas->AddChild("image");
    node->SetSize({400, 300});
    auto* image = node->AddComponent<Image>("Pic/a");
    // The order matters. The picture is 64 by 48, the same 4:3 shape as the first 400 by 300
    // rectangle, where keeping the aspect would change nothing. Once the rectangle is 300 by 400,
    // a picture fitted inside it is 300 by 225, and the case shows.
    ExpectEveryChangeEntersTheDigest({
        {"picture", [&] { image->SetTexture("Pic/b"); }},
        {"rectangle", [&] { node->SetSize({300, 400}); }},
        {"tint", [&] { image->color = Color{0.3f, 1, 0.6f, 1}; }},
        {"alpha", [&] { image->SetAlpha(0.5f); }},
        {"aspect kept", [&] { image->preserveAspect = true; }},
        {"filled across", [&] {
             // A completely filled image looks the same whatever the method, so the method comes
             // together with an amount of one half. The origin, round, direction and upward cases
             // after it also rely on the fill staying partial.
             image->fillMethod = Image::FillMethod::Horizontal;
             image->SetFillAmount(0.5f);
         }},
        {"fill amount", [&] { image->SetFillAmount(0.25f); }},
        {"fill origin", [&] { image->fillOrigin = 1; }},
        {"filled round", [&] { image->fillMethod = Image::FillMethod::Radial360; }},
        {"fill direction", [&] { image->fillClockwise = false; }},
        {"filled upward", [&] { image->fillMethod = Image::FillMethod::Vertical; }},
        {"a plain colour", [&] { image->SetTexture(""); }},
    });
}

TEST_F(LookDigest, EverythingATextDrawsFromEntersIt) {
    Node* node = canvas->AddChild("text");
    node->SetSize({700, 400});
    auto* text = node->AddComponent<TextLabel>("Level 12");
    // The fonts come from the source tree by full path, as the test's own asset directory holds
    // only the two pictures.
    const std::string bold = (fs::path(TILETRIO_SOURCE_DIR) / "assets/Font/Comfortaa-Bold.ttf").string();
    text->SetFont(bold);
    text->SetFontSize(60);
    // The first change brings in a text of 54 characters, so that the wrapping case has a line too
    // long for the 700 wide node, and the narrower rectangle then has lines to break again.
    ExpectEveryChangeEntersTheDigest({
        {"text", [&] { text->SetText("Level 13, on the long and winding road that leads home"); }},
        {"font size", [&] { text->SetFontSize(44); }},
        {"wrapped", [&] { text->SetWrap(true); }},
        {"rectangle", [&] { node->SetSize({500, 400}); }},
        {"tint", [&] { text->color = Color{1, 0.8f, 0.1f, 1}; }},
        {"alpha", [&] { text->color.a = 0.5f; }},
        {"left", [&] { text->hAlign = TextLabel::HAlign::Left; }},
        {"top", [&] { text->vAlign = TextLabel::VAlign::Top; }},
        {"digits alone", [&] { text->SetText("12345"); }},
        {"font", [&] { text->SetFont((fs::path(TILETRIO_SOURCE_DIR) / "assets/Font/Comfortaa-Regular.ttf").string()); }},
    });
}

TEST_F(LookDigest, EverythingABurstDrawsFromEntersIt) {
    Node* node = scene->CreateRoot("burst");
    auto* burst = node->AddComponent<ParticleBurst>();
    burst->SetTexture("Pic/a");
    burst->playOnEnable = false;
    // The seed is set before Play so that every run starts from the same particles.
    burst->SetSeed(7);
    burst->count = 12;
    burst->startSizeMin = burst->startSizeMax = 1.0f;
    burst->Play();
    // One step moves the burst on from its start. No case steps it again, so only the case's own
    // change can alter the next frame.
    burst->Step(0.1f);
    // Particles as a still picture shows them (a paused game): each drawn property changed alone.
    auto particles = [&]() -> std::vector<ParticleBurst::Particle>& {
        // Particles() gives read-only access to the burst's own storage. Casting that away lets a
        // case write one property directly, with no setter or step touching the others.
        return const_cast<std::vector<ParticleBurst::Particle>&>(burst->Particles());
    };
    auto each = [&](const std::function<void(ParticleBurst::Particle&)>& f) {
        // The function is copied because the returned change runs after this call has ended, when
        // the parameter is gone. The particle list is looked up again each time the change runs.
        return [&, f] {
            for (ParticleBurst::Particle& p : particles()) f(p);
        };
    };
    ExpectEveryChangeEntersTheDigest({
        {"picture", [&] { burst->SetTexture("Pic/b"); }},
        {"places", each([](ParticleBurst::Particle& p) { p.position.x += 0.5f; })},
        {"ages", each([](ParticleBurst::Particle& p) { p.age += 0.2f; })},
        {"lifetimes", each([](ParticleBurst::Particle& p) { p.lifetime *= 2; })},
        {"sizes", each([](ParticleBurst::Particle& p) { p.startSize *= 1.5f; })},
        {"turns", each([](ParticleBurst::Particle& p) { p.rotation += 30; })},
        {"colours", each([](ParticleBurst::Particle& p) { p.color = Color{0.2f, 1, 0.4f, 1}; })},
        {"the size at the end", [&] { burst->endSizeFactor = 2.0f; }},
        {"one fewer", [&] { particles().pop_back(); }},
    });
}

}  // namespace
}  // namespace engine

// The kept frame: a window draws only what changed since its last present into a picture it
// keeps. Whatever changes, that picture must equal the whole frame drawn anew, pixel for pixel,
// while a small change draws a small part, a change under an opaque panel draws nothing, and
// anything that moves the drawing order, the camera or the screen draws everything.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/rect_mask.h"
#include "engine/renderer.h"
#include "engine/resources.h"
#include "engine/retained_frame.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "engine/window.h"
#include "support/made_pictures.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kW = 1080, kH = 1920;
constexpr int kTolerance = 2;  // per channel

using test_support::WritePng;

std::vector<Uint32> ReadPixels(SDL_Renderer* sdl, SDL_Texture* from) {
    std::vector<Uint32> px(size_t(kW) * kH);
    SDL_Texture* previous = SDL_GetRenderTarget(sdl);
    SDL_SetRenderTarget(sdl, from);
    EXPECT_EQ(SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kW * 4), 0) << SDL_GetError();
    SDL_SetRenderTarget(sdl, previous);
    for (Uint32& p : px) p |= 0xff000000u;  // the kept frame is copied opaque
    return px;
}

class RetainedFrameTest : public ::testing::Test {
protected:
    static fs::path AssetDir() {
        return fs::path(::testing::TempDir()) / ("tiletrio_kept_assets_" + std::to_string(getpid()));
    }

    static void SetUpTestSuite() {
        const fs::path dir = AssetDir();
        WritePng(dir / "Pic/gradient.png", 256, 256, [](int x, int y) {
            return SDL_Color{Uint8(x), Uint8(y), Uint8(255 - x / 2), 255};
        });
        // Opaque inside a soft transparent margin, as a popup panel is.
        WritePng(dir / "Pic/panel.png", 200, 200, [](int x, int y) {
            const int edge = std::min({x, y, 199 - x, 199 - y});
            return SDL_Color{240, 220, 180, Uint8(edge >= 20 ? 255 : edge * 12)};
        });
        WritePng(dir / "Pic/badge.png", 64, 64, [](int x, int y) {
            const int dx = x - 32, dy = y - 32;
            return SDL_Color{Uint8(4 * x), 60, Uint8(4 * y), Uint8(dx * dx + dy * dy < 900 ? 200 : 0)};
        });
        WritePng(dir / "Pic/white.png", 1, 1, [](int, int) { return SDL_Color{255, 255, 255, 255}; });
    }

    void SetUp() override {
        auto made = Window::Create(true);
        ASSERT_TRUE(made.window) << made.error;
        window = std::move(made.window);
        sdl = window->GetRenderer();
        renderer.SetTarget(sdl);
        renderer.SetFrameSurface(window->FrameSurface());
        Resources().SetAssetDir(AssetDir().string());
        scene = std::make_unique<Scene>("KeptFrame");
        camera = scene->CreateRoot("Main Camera")->AddComponent<Camera>();
        camera->background = Color{0.1f, 0.1f, 0.2f, 1};

        canvas = scene->CreateRoot("Canvas");
        canvas->AddComponent<Canvas>()->Refresh();
        Node* bg = canvas->AddChild("bg");
        bg->SetSize({1080, 1920});
        bg->AddComponent<Image>("Pic/gradient");
        // A world sprite drawn between the background's canvas and the popup's.
        hero = scene->CreateRoot("hero");
        auto* sr = hero->AddComponent<SpriteRenderer>("Pic/badge");
        sr->SetSize({2, 2});
        label = canvas->AddChild("label");
        label->SetSize({600, 160});
        label->SetLocalPosition({0, 700, 0});
        auto* text = label->AddComponent<TextLabel>("Level 12");
        text->SetFont((fs::path(TILETRIO_SOURCE_DIR) / "assets/Font/Comfortaa-Bold.ttf").string());
        text->SetFontSize(90);
        // A masked list whose content scrolls.
        Node* list = canvas->AddChild("list");
        list->SetSize({400, 300});
        list->SetLocalPosition({-200, -600, 0});
        list->AddComponent<RectMask>();
        content = list->AddChild("content");
        content->SetSize({380, 900});
        content->AddComponent<Image>("Pic/badge");

        popup = scene->CreateRoot("Popup");
        auto* pc = popup->AddComponent<Canvas>();
        pc->SetSortingOrder(10);
        pc->Refresh();
        Node* dim = popup->AddChild("dim");
        dim->SetSize({1080, 1920});
        dim->AddComponent<Image>("Pic/white")->color = Color{0, 0, 0, 0.4f};
        // Under the panel (drawn before it): hidden while inside its opaque middle.
        under = popup->AddChild("under");
        under->SetSize({120, 120});
        under->SetLocalPosition({300, 200, 0});
        under->AddComponent<Image>("Pic/badge");
        panel = popup->AddChild("panel");
        panel->SetSize({600, 600});
        panel->SetLocalPosition({300, 200, 0});
        panel->AddComponent<Image>("Pic/panel");
    }

    void TearDown() override {
        kept.Release();
        reference.Release();
        scene.reset();
        Resources().Clear();
        window.reset();
    }

    // Collects, brings the kept frame up to date, and compares it with the whole frame drawn
    // anew.
    RetainedFrame::Result UpdateAndCompare(const std::string& step, bool whole = false) {
        Scene* s = scene.get();
        renderer.Collect(std::span<Scene* const>(&s, 1));
        renderer.LookSignature();
        const RetainedFrame::Result r = kept.Update(renderer, sdl, kW, kH, whole);
        EXPECT_NE(r, RetainedFrame::Result::kUnavailable) << step;
        const std::vector<Uint32> got = ReadPixels(sdl, kept.Picture());
        // The same drawn whole into a picture of the same kind.
        EXPECT_EQ(reference.Update(renderer, sdl, kW, kH, true), RetainedFrame::Result::kDrawn);
        const std::vector<Uint32> want = ReadPixels(sdl, reference.Picture());
        // SDL's software renderer samples a scaled picture a little differently when clipped
        // (a unit in the last place); a part left undrawn or drawn wrong differs by far more.
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            int worst = 0;
            for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(int((got[i] >> shift) & 255) - int((want[i] >> shift) & 255)));
            if (worst > kTolerance && differ++ == 0) first = i;
        }
        EXPECT_EQ(differ, 0u) << step << ": first at (" << first % kW << ", " << first / kW << ")";
        return r;
    }

    std::unique_ptr<Window> window;
    SDL_Renderer* sdl = nullptr;
    Renderer renderer;
    RetainedFrame kept, reference;
    std::unique_ptr<Scene> scene;
    Camera* camera = nullptr;
    Node *canvas = nullptr, *hero = nullptr, *label = nullptr, *content = nullptr, *popup = nullptr,
         *under = nullptr, *panel = nullptr;
};

TEST_F(RetainedFrameTest, WhatIsKeptEqualsTheWholeFrameAfterEveryKindOfChange) {
    using Result = RetainedFrame::Result;
    ASSERT_EQ(UpdateAndCompare("first frame"), Result::kDrawn);
    EXPECT_TRUE(kept.LastWasWhole());
    const int64_t all = int64_t(kW) * kH;

    // How a change shows: a part of the frame drawn, nothing, or all of it.
    enum class Drawn { kPart, kNothing, kAll };
    struct Case {
        const char* step;
        std::function<void()> change;
        Drawn drawn;
    };
    Node* extra = nullptr;
    const Case cases[] = {
        {"nothing changed", [] {}, Drawn::kNothing},
        {"a sprite moves", [&] { hero->SetLocalPosition({0.37f, 1.2f, 0}); }, Drawn::kPart},
        {"a sprite turns", [&] { hero->SetLocalRotation(33); }, Drawn::kPart},
        {"a sprite fades", [&] { hero->GetComponent<SpriteRenderer>()->SetAlpha(0.5f); }, Drawn::kPart},
        {"a text changes", [&] { label->GetComponent<TextLabel>()->SetText("Level 123"); }, Drawn::kPart},
        {"a masked list scrolls", [&] { content->SetLocalPosition({0, 137.5f, 0}); }, Drawn::kPart},
        {"a picture moves under an opaque panel", [&] { under->SetLocalPosition({310, 190, 0}); }, Drawn::kNothing},
        // The panel's opaque middle starts at window x 604; the badge's circle 56 pixels left of
        // its centre, its clear corners 60.
        {"only its clear margin reaches past the panel's opaque middle", [&] { under->SetLocalPosition({124, 200, 0}); },
         Drawn::kNothing},
        {"back where it was", [&] { under->SetLocalPosition({310, 190, 0}); }, Drawn::kNothing},
        {"it grows out from under it", [&] { under->SetSize({800, 120}); }, Drawn::kPart},
        {"the panel turns see-through", [&] { panel->GetComponent<Image>()->color = Color{1, 1, 1, 0.7f}; }, Drawn::kPart},
        {"a picture is added", [&] {
             extra = canvas->AddChild("extra");
             extra->SetSize({100, 100});
             extra->AddComponent<Image>("Pic/badge");
         }, Drawn::kAll},
        {"it moves", [&] { extra->SetLocalPosition({-333.3f, 10, 0}); }, Drawn::kPart},
        {"it is hidden", [&] { extra->SetActive(false); }, Drawn::kAll},
        {"the camera moves", [&] { camera->GetNode()->SetLocalPosition({0.5f, 0, -10}); }, Drawn::kAll},
    };
    for (const Case& c : cases) {
        c.change();
        const Result r = UpdateAndCompare(c.step);
        switch (c.drawn) {
        case Drawn::kNothing: EXPECT_EQ(r, Result::kUnchanged) << c.step; break;
        case Drawn::kPart:
            EXPECT_EQ(r, Result::kDrawn) << c.step;
            EXPECT_FALSE(kept.LastWasWhole()) << c.step;
            EXPECT_LT(kept.LastDrawnPixels(), all / 4) << c.step;
            break;
        case Drawn::kAll:
            EXPECT_EQ(r, Result::kDrawn) << c.step;
            EXPECT_TRUE(kept.LastWasWhole()) << c.step;
            break;
        }
    }
}

TEST_F(RetainedFrameTest, AskedForTheWholeFrameOrAnotherSizeDrawsItAll) {
    UpdateAndCompare("first frame");
    UpdateAndCompare("asked for", /*whole=*/true);
    EXPECT_TRUE(kept.LastWasWhole());
    renderer.ForgetShown();
    hero->SetLocalPosition({1, 1, 0});
    UpdateAndCompare("after the shown frame was forgotten");
    EXPECT_TRUE(kept.LastWasWhole());
}

}  // namespace
}  // namespace engine

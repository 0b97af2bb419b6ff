// A window drawn in software: its frame is an RGBA32 picture in memory, drawn by the same drawing
// by hand as the headless frame, kept between presents, only its changed parts drawn and copied
// into the window. What the window shows must be what SDL's software renderer draws by itself
// after a whole frame and after frames drawn in parts.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/renderer.h"
#include "engine/resources.h"
#include "engine/retained_frame.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "engine/window.h"
#include "support/made_pictures.h"

namespace engine {
namespace {

namespace fs = std::filesystem;


using test_support::WritePng;

// The colours of a picture (any layout) as RGB bytes, w x h from its top left at (x0, y0).
std::vector<uint8_t> Rgb(SDL_Surface* s, int x0, int y0, int w, int h) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    std::vector<uint8_t> out;
    out.reserve(size_t(w) * size_t(h) * 3);
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint8_t* p = static_cast<const uint8_t*>(c->pixels) + size_t(y) * size_t(c->pitch) + size_t(x) * 4;
            out.insert(out.end(), p, p + 3);
        }
    SDL_FreeSurface(c);
    return out;
}

// The largest difference of a channel, and how many pixels differ at all, in rows [y0, y1).
struct Difference {
    int largest = 0;
    size_t pixels = 0;
};
Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int y0, int y1) {
    Difference d;
    for (size_t i = size_t(y0) * size_t(width) * 3; i < size_t(y1) * size_t(width) * 3 && i + 2 < a.size(); i += 3) {
        int worst = 0;
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(a[i + size_t(k)]) - int(b[i + size_t(k)])));
        d.largest = std::max(d.largest, worst);
        d.pixels += worst > 0;
    }
    return d;
}

class WindowFrame : public ::testing::Test {
protected:
    static fs::path AssetDir() { return fs::path(::testing::TempDir()) / ("tiletrio_window_assets_" + std::to_string(getpid())); }

    void SetUp() override {
        WritePng(AssetDir() / "Pic/bg.png", 1080, 1920, [](int x, int y) {
            return SDL_Color{Uint8(x * 255 / 1079), Uint8(y * 255 / 1919), Uint8((x + y) % 256), 255};
        });
        WritePng(AssetDir() / "Pic/panel.png", 200, 150, [](int x, int y) {
            const int edge = std::min({x, y, 199 - x, 149 - y});
            return SDL_Color{240, Uint8(200 + x % 50), 180, Uint8(edge >= 20 ? 255 : edge * 12)};
        });
        WritePng(AssetDir() / "Pic/badge.png", 64, 64, [](int x, int y) {
            const int dx = x - 32, dy = y - 32;
            return SDL_Color{Uint8(4 * x), 60, Uint8(4 * y), Uint8(dx * dx + dy * dy < 900 ? 200 : 0)};
        });
        // The game's choice of SDL's software renderer, on the offscreen display the tests use.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        auto made = Window::Create(false, "400 700\n");
        ASSERT_TRUE(made.window) << made.error;
        window = std::move(made.window);
        for (Uint32 id = 1; id < 64 && !sdlWindow; ++id) sdlWindow = SDL_GetWindowFromID(id);
        ASSERT_TRUE(sdlWindow);
        Resources().SetAssetDir(AssetDir().string());

        scene = std::make_unique<Scene>("WindowFrame");
        scene->CreateRoot("Main Camera")->AddComponent<Camera>()->background = Color{0.1f, 0.1f, 0.2f, 1};
        Node* canvas = scene->CreateRoot("Canvas");
        canvas->AddComponent<Canvas>()->Refresh();
        // A background painted for a phone, covering the window past its edges, smoothly shrunk.
        Node* bg = canvas->AddChild("bg");
        bg->SetSize({1440, 2560});
        bg->AddComponent<Image>("Pic/bg");
        Node* dim = canvas->AddChild("dim");
        dim->SetSize({1080, 1920});
        dim->AddComponent<Image>()->color = Color{0, 0, 0, 0.35f};
        text = canvas->AddChild("text");
        text->SetSize({900, 200});
        text->SetLocalPosition({0, 500, 0});
        auto* label = text->AddComponent<TextLabel>("Level 12");
        label->SetFont((fs::path(TILETRIO_SOURCE_DIR) / "assets/Font/Comfortaa-Bold.ttf").string());
        label->SetFontSize(120);
        badge = canvas->AddChild("badge");
        badge->SetSize({64, 64});
        badge->AddComponent<Image>("Pic/badge");
        Node* panel = canvas->AddChild("panel");
        panel->SetSize({200, 150});
        panel->SetLocalPosition({0, -400, 0});
        panel->AddComponent<Image>("Pic/panel");
    }

    void TearDown() override {
        scene.reset();
        Resources().Clear();
        window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);  // the window's display goes with it
        fs::remove_all(AssetDir());
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
    }

    // Brings the window's frame up to date as its loop does, and presents what it drew.
    RetainedFrame::Result Present(bool whole) {
        renderer.SetTarget(window->GetRenderer());
        renderer.SetFrameSurface(window->FrameSurface());
        Scene* s = scene.get();
        renderer.Collect(std::span<Scene* const>(&s, 1));
        renderer.LookSignature();
        const RetainedFrame::Result r = kept.UpdateInPlace(renderer, whole);
        if (r == RetainedFrame::Result::kDrawn)
            window->PresentParts(kept.LastWasWhole() ? std::span<const SDL_Rect>() : std::span<const SDL_Rect>(kept.Regions()));
        return r;
    }

    // The same scene drawn whole by SDL's software renderer alone, into a picture of the
    // window's frame's size.
    std::vector<uint8_t> DrawnBySdl() {
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, window->Width(), window->Height(), 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(frame);
        Renderer alone(sdl);  // no frame surface: SDL draws everything itself
        Scene* s = scene.get();
        alone.Collect(std::span<Scene* const>(&s, 1));
        alone.DrawCollected();
        SDL_RenderFlush(sdl);
        std::vector<uint8_t> out = Rgb(frame, 0, 0, frame->w, frame->h);
        Texture::ReleaseAllFor(sdl);
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(frame);
        return out;
    }

    std::vector<uint8_t> Shown() {
        int w = 0, h = 0;
        SDL_GetWindowSize(sdlWindow, &w, &h);
        SDL_Surface* out = SDL_GetWindowSurface(sdlWindow);
        // The game's area: the window's shape is within the game's, so it fills the window.
        EXPECT_EQ(out->w, window->Width());
        EXPECT_EQ(out->h, window->Height());
        return Rgb(out, 0, 0, window->Width(), window->Height());
    }

    std::unique_ptr<Window> window;
    SDL_Window* sdlWindow = nullptr;
    Renderer renderer;
    RetainedFrame kept;
    std::unique_ptr<Scene> scene;
    Node* text = nullptr;
    Node* badge = nullptr;
};

TEST_F(WindowFrame, ShowsWhatSdlDrawsWholeAndAfterAChangeDrawnInParts) {
    ASSERT_NE(window->FrameSurface(), nullptr) << "a window drawn in software keeps its frame in memory";
    EXPECT_EQ(window->FrameSurface()->format->format, SDL_PIXELFORMAT_RGBA32);
    // Everything drawn by hand is SDL's bytes (the background stretched smoothly past the
    // window's edges, the dim, the text); small pictures drawn smaller than they are come from
    // copies scaled in advance, smoothed within a few steps of SDL's own scaled blend.
    auto expectSdlsPixels = [&] {
        const std::vector<uint8_t> shown = Shown(), sdl = DrawnBySdl();
        ASSERT_EQ(shown.size(), sdl.size());
        EXPECT_LE(Compare(shown, sdl, window->Width(), 0, window->Height()).largest, 3);
        // The top rows show the background under the dim alone.
        EXPECT_EQ(Compare(shown, sdl, window->Width(), 0, 100).pixels, 0u);
    };
    ASSERT_EQ(Present(true), RetainedFrame::Result::kDrawn);
    EXPECT_GT(Texture::ScaledBytes(), size_t(window->Width()) * size_t(window->Height()) * 4)
        << "the background is drawn from its copy at the size it shows";
    expectSdlsPixels();

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a picture moves", [&] { badge->SetLocalPosition({130, 210, 0}); }},
        {"a text changes", [&] { text->GetComponent<TextLabel>()->SetText("Level 13"); }},
        {"a picture fades", [&] { badge->GetComponent<Image>()->SetAlpha(0.5f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        ASSERT_EQ(Present(false), RetainedFrame::Result::kDrawn);
        EXPECT_FALSE(kept.LastWasWhole()) << "a small change draws a part";
        EXPECT_LT(kept.LastDrawnPixels(), int64_t(window->Width()) * window->Height() / 4);
        expectSdlsPixels();
    }
    EXPECT_EQ(Present(false), RetainedFrame::Result::kUnchanged) << "nothing changed: nothing drawn";

    // A resized window makes its frame anew: whoever drew into the old one hears of it first.
    int lost = 0;
    window->OnRendererLost([&] {
        ++lost;
        renderer.SetTarget(nullptr);
        renderer.SetFrameSurface(nullptr);
        renderer.ForgetShown();
    });
    SDL_SetWindowSize(sdlWindow, 300, 533);
    window->PumpEvents({});
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(window->Width(), 300);
    ASSERT_EQ(Present(false), RetainedFrame::Result::kDrawn);
    EXPECT_TRUE(kept.LastWasWhole());
    expectSdlsPixels();
}

}  // namespace
}  // namespace engine

#include "engine/render_hooks.h"

#include <memory>
#include <optional>

#include "engine/app.h"
#include "engine/drawable.h"
#include "engine/input.h"
#include "engine/renderer.h"
#include "engine/retained_frame.h"
#include "engine/scene_fade.h"
#include "engine/window.h"

namespace engine {

void InstallRenderHooks(App& app, Input& input, Window* window, Renderer* renderer) {
    if (!window || !renderer) {
        Fade().Release();
        app.Scenes().beforeSwitch = nullptr;
        app.draw = nullptr;
        app.presentIfChanged = nullptr;
        app.screenshot = nullptr;
        app.nodeToScreen = nullptr;
        input.SetResolver({});
        return;
    }
    // A window drawn in software makes its frame and renderer anew when it is resized: the
    // drawing follows them, and the fade drawn into the old frame goes with it.
    auto follow = [window, renderer] {
        renderer->SetTarget(window->GetRenderer());
        renderer->SetFrameSurface(window->FrameSurface());
    };
    follow();
    window->OnRendererLost([renderer] {
        Fade().Release();
        renderer->SetTarget(nullptr);
        renderer->SetFrameSurface(nullptr);
        renderer->ForgetShown();
    });
    renderer->SetScenes(&app.Scenes());
    app.draw = [&app, window, renderer, follow] {
        follow();
        renderer->Draw(app.Scenes());
        Fade().DrawOver();
        renderer->ForgetShown();  // a frame kept in place now shows this whole drawing
        window->Present();
    };
    // Collecting and comparing costs a fraction of drawing: a frame that would look like the one
    // on screen is neither drawn nor presented. A window keeps its frame and draws only the
    // parts that changed; the headless frame is drawn whole (it is drawn for screenshots).
    auto shown = std::make_shared<std::optional<uint64_t>>();
    auto kept = window->IsHeadless() ? nullptr : std::make_shared<RetainedFrame>();
    auto fadedLast = std::make_shared<bool>(false);
    app.presentIfChanged = [&app, window, renderer, shown, kept, fadedLast, follow](bool force) -> App::PresentOutcome {
        follow();
        renderer->Collect(app.Scenes());
        uint64_t look = renderer->LookSignature(/*measure=*/kept != nullptr);
        if (Fade().IsActive()) {
            // The old scene's picture fading out over the new one changes every frame.
            LookHash fade;
            fade.Add(look);
            fade.Add(Fade().Alpha());
            look = fade.Value();
        }
        if (!force && *shown == look) return App::PresentOutcome::kSame;
        using Kept = RetainedFrame::Result;
        if (kept && window->FrameSurface()) {
            // The window's frame is in memory and stays: the changes are drawn into it by the
            // frame's own fast paths, and only they are copied to the window. A fade blends the
            // old scene into the frame itself, so a frame of the fade, and the one after it,
            // are drawn whole.
            const bool fading = Fade().IsActive();
            const Kept result = kept->UpdateInPlace(*renderer, force || fading || *fadedLast);
            *fadedLast = fading;
            *shown = look;
            if (result == Kept::kUnchanged) return App::PresentOutcome::kHidden;
            Fade().DrawOver();
            window->PresentParts(kept->LastWasWhole() ? std::span<const SDL_Rect>() : std::span<const SDL_Rect>(kept->Regions()));
            return App::PresentOutcome::kPresented;
        }
        const Kept result = kept ? kept->Update(*renderer, window->GetRenderer(), window->Width(), window->Height(), force)
                                 : Kept::kUnavailable;
        *shown = look;
        if (result == Kept::kUnchanged) {
            // Only what nothing shows of changed (a logo floating under an opaque panel).
            if (!Fade().IsActive()) return App::PresentOutcome::kHidden;
            kept->CopyTo(window->GetRenderer());
        } else if (result == Kept::kUnavailable) {
            renderer->DrawCollected();
            renderer->ForgetShown();
        }
        Fade().DrawOver();
        window->Present();
        return App::PresentOutcome::kPresented;
    };
    app.screenshot = [&app, renderer, follow](const std::string& path, std::string& error) {
        // Headless frames are drawn only when a picture is asked for.
        follow();
        renderer->Draw(app.Scenes());
        Fade().DrawOver();
        renderer->ForgetShown();
        return renderer->SavePng(path, &error);
    };
    // The old scene's last picture, for the fade into the new one.
    app.Scenes().beforeSwitch = [&app, window, renderer, follow] {
        follow();
        Fade().Capture(window->GetRenderer(), window->FrameSurface(), window->Width(), window->Height(),
                       [&] { renderer->Draw(app.Scenes()); });
        renderer->ForgetCollection();  // it lists the nodes of the scene about to go
        renderer->ForgetShown();        // a frame kept in place shows the old scene whole now
    };
    app.nodeToScreen = [](const Node& node, Vec2& screenRef) { return Renderer::NodeToReference(node, screenRef); };
    PickResolver resolver;
    resolver.toSpace = [](const Node& node, Vec2 screenRef, Vec2& p) { return Renderer::ScreenToSpace(node, screenRef, p); };
    resolver.rank = [renderer](const Node& node, int64_t& high, int64_t& low) { renderer->PickRank(node, high, low); };
    input.SetResolver(std::move(resolver));
}

}  // namespace engine

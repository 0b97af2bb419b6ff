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
    renderer->SetTarget(window->GetRenderer());
    renderer->SetFrameSurface(window->FrameSurface());
    renderer->SetScenes(&app.Scenes());
    app.draw = [&app, window, renderer] {
        renderer->Draw(app.Scenes());
        Fade().DrawOver();
        window->Present();
    };
    // Collecting and comparing costs a fraction of drawing: a frame that would look like the one
    // on screen is neither drawn nor presented. A window keeps its frame and draws only the
    // parts that changed; the headless frame is drawn whole (it is drawn for screenshots).
    auto shown = std::make_shared<std::optional<uint64_t>>();
    auto kept = window->IsHeadless() ? nullptr : std::make_shared<RetainedFrame>();
    app.presentIfChanged = [&app, window, renderer, shown, kept](bool force) -> App::PresentOutcome {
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
    app.screenshot = [&app, renderer](const std::string& path, std::string& error) {
        // Headless frames are drawn only when a picture is asked for.
        renderer->Draw(app.Scenes());
        Fade().DrawOver();
        return renderer->SavePng(path, &error);
    };
    // The old scene's last picture, for the fade into the new one.
    app.Scenes().beforeSwitch = [&app, window, renderer] {
        Fade().Capture(window->GetRenderer(), window->FrameSurface(), window->Width(), window->Height(),
                       [&] { renderer->Draw(app.Scenes()); });
        renderer->ForgetCollection();  // it lists the nodes of the scene about to go
    };
    app.nodeToScreen = [](const Node& node, Vec2& screenRef) { return Renderer::NodeToReference(node, screenRef); };
    PickResolver resolver;
    resolver.toSpace = [](const Node& node, Vec2 screenRef, Vec2& p) { return Renderer::ScreenToSpace(node, screenRef, p); };
    resolver.rank = [renderer](const Node& node, int64_t& high, int64_t& low) { renderer->PickRank(node, high, low); };
    input.SetResolver(std::move(resolver));
}

}  // namespace engine

#include "engine/render_hooks.h"

#include <memory>
#include <optional>

#include "engine/app.h"
#include "engine/drawable.h"
#include "engine/input.h"
#include "engine/renderer.h"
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
    // on screen is neither drawn nor presented.
    auto shown = std::make_shared<std::optional<uint64_t>>();
    app.presentIfChanged = [&app, window, renderer, shown](bool force) {
        renderer->Collect(app.Scenes());
        uint64_t look = renderer->LookSignature();
        if (Fade().IsActive()) {
            // The old scene's picture fading out over the new one changes every frame.
            LookHash fade;
            fade.Add(look);
            fade.Add(Fade().Alpha());
            look = fade.Value();
        }
        if (!force && *shown == look) return false;
        renderer->DrawCollected();
        Fade().DrawOver();
        window->Present();
        *shown = look;
        return true;
    };
    app.screenshot = [&app, renderer](const std::string& path, std::string& error) {
        // Headless frames are drawn only when a picture is asked for.
        renderer->Draw(app.Scenes());
        Fade().DrawOver();
        return renderer->SavePng(path, &error);
    };
    // The old scene's last picture, for the fade into the new one.
    app.Scenes().beforeSwitch = [&app, window, renderer] {
        Fade().Capture(window->GetRenderer(), window->Width(), window->Height(), [&] { renderer->Draw(app.Scenes()); });
        renderer->ForgetCollection();  // it lists the nodes of the scene about to go
    };
    app.nodeToScreen = [](const Node& node, Vec2& screenRef) { return Renderer::NodeToReference(node, screenRef); };
    PickResolver resolver;
    resolver.toSpace = [](const Node& node, Vec2 screenRef, Vec2& p) { return Renderer::ScreenToSpace(node, screenRef, p); };
    resolver.rank = [renderer](const Node& node, int64_t& high, int64_t& low) { renderer->PickRank(node, high, low); };
    input.SetResolver(std::move(resolver));
}

}  // namespace engine

#include "engine/render_hooks.h"

#include <memory>
#include <optional>

#include "engine/app.h"
#include "engine/input.h"
#include "engine/renderer.h"
#include "engine/window.h"

namespace engine {

void InstallRenderHooks(App& app, Input& input, Window* window, Renderer* renderer) {
    if (!window || !renderer) {
        app.draw = nullptr;
        app.presentIfChanged = nullptr;
        app.screenshot = nullptr;
        app.nodeToScreen = nullptr;
        input.SetResolver({});
        return;
    }
    renderer->SetTarget(window->GetRenderer());
    renderer->SetScenes(&app.Scenes());
    app.draw = [&app, window, renderer] {
        renderer->Draw(app.Scenes());
        window->Present();
    };
    // Collecting and comparing costs a fraction of drawing: a frame that would look like the one
    // on screen is neither drawn nor presented.
    auto shown = std::make_shared<std::optional<uint64_t>>();
    app.presentIfChanged = [&app, window, renderer, shown](bool force) {
        renderer->Collect(app.Scenes());
        const uint64_t look = renderer->LookSignature();
        if (!force && *shown == look) return false;
        renderer->DrawCollected();
        window->Present();
        *shown = look;
        return true;
    };
    app.screenshot = [&app, renderer](const std::string& path, std::string& error) {
        // Headless frames are drawn only when a picture is asked for.
        renderer->Draw(app.Scenes());
        return renderer->SavePng(path, &error);
    };
    app.nodeToScreen = [](const Node& node, Vec2& screenRef) { return Renderer::NodeToReference(node, screenRef); };
    PickResolver resolver;
    resolver.toSpace = [](const Node& node, Vec2 screenRef, Vec2& p) { return Renderer::ScreenToSpace(node, screenRef, p); };
    resolver.rank = [renderer](const Node& node, int64_t& high, int64_t& low) { renderer->PickRank(node, high, low); };
    input.SetResolver(std::move(resolver));
}

}  // namespace engine

#include "engine/app.h"

#include <nlohmann/json.hpp>
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "engine/app_time.h"
#include "engine/audio.h"
#include "engine/render_hooks.h"
#include "engine/renderer.h"
#include "engine/resources.h"
#include "engine/scene_fade.h"
#include "engine/window.h"
#include "engine/automation.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/overlap_area.h"
#include "engine/tween_manager.h"
#include "engine/pref_store.h"
#include "engine/random.h"
#include "engine/routine.h"

#ifdef __EMSCRIPTEN__
#include "engine/web/web_platform.h"
#endif

namespace engine {

namespace {
constexpr const char* kNoDisplay =
    "No display found. To see the game without one, run scripts/demo.sh: it plays the opening of the game "
    "headless and writes screenshots into demo_shots/.";
}  // namespace

App& App::Get() {
    static App app;
    return app;
}

App::App() { frameComponents_.reserve(4096); }
App::~App() = default;

bool App::Init(const AppOptions& options, std::string& error) {
    options_ = options;
    log::SetForcedOn(options.forceLog);
    if (options.seed) random::Seed(*options.seed);
    if (options.clock) device_clock::SetLocal(*options.clock);
    if (options.headless) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    std::string dir = options.dataDir;
    if (dir.empty()) {
        if (char* p = SDL_GetPrefPath(options.organisation.c_str(), options.application.c_str())) {
            dir = p;
            SDL_free(p);
        } else {
            dir = "." + (options.application.empty() ? std::string("app") : options.application) + "-data";
        }
    }
    // Test-only: the kill tests make the game stop dead right after its Nth save.
    if (const char* die = std::getenv("TILETRIO_DIE_AFTER_WRITES")) {
        int n = 0;
        const std::string_view text(die);
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec == std::errc() && end == text.data() + text.size() && n > 0) Prefs().DieAfterWrite(n);
        else log::Err("App", "TILETRIO_DIE_AFTER_WRITES=\"{}\" is no positive count; ignored", text);
    }
    if (!Prefs().Open(dir)) {
        error = "cannot use the data folder " + dir;
        return false;
    }

    // On a Linux desktop with neither X nor Wayland there is no display to find: say so before
    // SDL tries its drivers one by one and prints their own complaints.
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    if (!options.headless && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER")) {
        error = kNoDisplay;
        Prefs().Close();
        return false;
    }
#endif
    dataDir_ = dir;
    auto created = options.headless ? Window::Create(true)
                                    : Window::Create(false, ReadRememberedWindowSize(dir), dir);
    if (!created.window) {
        // One line a player can act on, not SDL's own words alone.
        error = options.headless ? "cannot start the headless renderer: " + created.error
                                 : std::string(kNoDisplay) + " (" + created.error + ")";
        Prefs().Close();
        return false;
    }
    window_ = std::move(created.window);
    window_->SetTitle(options.title);
    renderer_ = std::make_unique<Renderer>();
    InstallRenderHooks(*this, GetInput(), window_.get(), renderer_.get());
    // The audio device (a sound server's round trips) is not needed to show the splash.
    if (!SplashFirst()) GetAudio().Init(options.headless);
#ifdef __EMSCRIPTEN__
    // Browsers let a page make sound only once the player touched it: the music waits for that.
    GetAudio().HoldMusicUntilGesture();
    web::WatchPage();
    web::AwaitLateAssets();
#endif
    windowLoop = [this] { return WindowLoop(); };
    initialised_ = true;
    return true;
}

void App::Shutdown() {
    if (!initialised_) return;
    Routines().Clear();
    Tweens().Clear();
    // The scenes go before the window: their pictures may hold GPU textures of its renderer.
    scenes_.Shutdown();
    InstallRenderHooks(*this, GetInput(), nullptr, nullptr);
    renderer_.reset();
    // The next launch opens the window at the size the player gave it.
    if (auto size = window_->RestorableSize()) RememberWindowSize(dataDir_, *size);
    window_.reset();
    GetAudio().Shutdown();
    Prefs().Flush();
    initialised_ = false;
}

void App::SetFocus(bool gained) {
    if (!gained) {
        GetInput().Reset();
        // A phone may end a game in the background without warning: put every save on disk now.
        Prefs().Flush();
    }
    if (hooks_.onFocus) hooks_.onFocus(gained);
}

bool App::OpenUrl(const std::string& url) {
    // Only web and store addresses leave the game, and always through the platform call.
    const bool allowed = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0 || url.rfind("market://", 0) == 0;
    if (!allowed || url.find_first_of(" \n\r\t\"'`") != std::string::npos) {
        log::Err("App", "refusing to open address '{}'", url);
        return false;
    }
    log::Info("App", "open {}", url);
    if (options_.headless) return true;
    return SDL_OpenURL(url.c_str()) == 0;
}

void App::CollectComponents(std::vector<Component*>& out) {
    out.clear();
    // Walk the active trees; the list is taken before anything runs, so changes made by
    // handlers (new nodes, re-parenting) take effect from the next frame on.
    std::vector<Node*>& stack = scratchNodes_;
    scenes_.ForEachScene([&](Scene& scene) {
        stack.clear();
        for (size_t i = scene.Roots().size(); i-- > 0;) stack.push_back(scene.Roots()[i].get());
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            if (!n->ActiveSelf() || n->IsDestroyed()) continue;
            for (auto& c : n->Components())
                if (c->IsEnabled()) out.push_back(c.get());
            for (size_t i = n->Children().size(); i-- > 0;) stack.push_back(n->Children()[i].get());
        }
    });
}

void App::RunComponents(float dt) {
    CollectComponents(frameComponents_);
    for (Component* c : frameComponents_)
        if (!c->started_ && c->IsActiveAndEnabled() && c->awoken_) {
            c->started_ = true;
            c->Start();
        }
    OverlapArea::StepAll();
    if (!pendingEvents_.empty()) {
        for (const SDL_Event& e : pendingEvents_) HandleEvent(e);
        pendingEvents_.clear();
    }
    for (Component* c : frameComponents_)
        if (c->started_ && c->WantsUpdate() && c->IsActiveAndEnabled()) c->Update(dt);
}

void App::Frame() {
    const float dt = app_time::DeltaTime();
    RunComponents(dt);
    Routines().Tick();
    Tweens().Update(app_time::DeltaTime(), app_time::UnscaledDeltaTime());
    for (Component* c : frameComponents_)
        if (c->started_ && c->WantsUpdate() && c->IsActiveAndEnabled()) c->LateUpdate(dt);
    GetInput().Refresh();
    Fade().Advance(app_time::UnscaledDeltaTime());
    const Scene* before = scenes_.Active();
    scenes_.EndOfFrame();
    // The scene that went took its pictures' only users with it: their memory goes too.
    if (scenes_.Active() != before) Resources().ReleaseUnusedTextures();
}

void App::Step(float dt) {
    app_time::Advance(dt);
    device_clock::Advance(double(dt));
    Frame();
}

int App::Run(const GameHooks& hooks) {
    hooks_ = hooks;
    if (hooks_.setup) hooks_.setup();
    if (!SplashFirst() && hooks_.lateSetup) hooks_.lateSetup();
    std::string first = hooks_.firstScene ? hooks_.firstScene(options_) : std::string();
    if (!first.empty()) {
        if (!scenes_.IsRegistered(first)) {
            // A mistyped scene is a script error, not a black screen.
            std::cerr << "no scene named '" << first << "'" << std::endl;
            return AutomationDriver::kExitScriptError;
        }
        scenes_.LoadScene(first, hooks_.firstSceneArguments ? hooks_.firstSceneArguments(options_) : SceneArguments{});
        scenes_.EndOfFrame();
        // The first scene may already have ended the run (damaged files, headless).
        if (quit_ && options_.headless) return exitCode_;
    }
    int code = 0;
    if (!options_.script.empty()) {
        AutomationDriver driver;
        if (options_.script == "-") {
            code = driver.Run(std::cin, std::cout, std::cerr);
        } else {
            std::istringstream f(options_.scriptText);  // read when the flags were parsed
            code = driver.Run(f, std::cout, std::cerr);
        }
        if (options_.headless || code != 0 || quit_) return code;
    }
    if (options_.headless) return 0;
    if (windowLoop) code = windowLoop();
    return quit_ ? exitCode_ : code;
}

}  // namespace engine

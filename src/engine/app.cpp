#include "engine/app.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include "engine/app_time.h"
#include "engine/automation.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/overlap_area.h"
#include "engine/tween_manager.h"
#include "engine/pref_store.h"
#include "engine/random.h"
#include "engine/routine.h"

namespace engine {

std::optional<AppOptions> ParseAppOptions(int argc, char** argv, std::string& error) {
    AppOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* flag) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(flag) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--log") {
            o.forceLog = true;
        } else if (a == "--data-dir") {
            const char* v = value("--data-dir");
            if (!v) return std::nullopt;
            o.dataDir = v;
        } else if (a == "--seed") {
            const char* v = value("--seed");
            if (!v) return std::nullopt;
            char* end = nullptr;
            unsigned long long s = std::strtoull(v, &end, 10);
            if (!*v || *end) {
                error = "--seed takes a non-negative integer";
                return std::nullopt;
            }
            o.seed = s;
        } else if (a == "--clock") {
            const char* v = value("--clock");
            if (!v) return std::nullopt;
            o.clock = device_clock::Parse(v);
            if (!o.clock) {
                error = "--clock takes YYYY-MM-DDTHH:MM:SS";
                return std::nullopt;
            }
        } else if (a == "--scene") {
            const char* v = value("--scene");
            if (!v) return std::nullopt;
            o.scene = v;
        } else if (a == "--level") {
            const char* v = value("--level");
            if (!v) return std::nullopt;
            char* end = nullptr;
            long n = std::strtol(v, &end, 10);
            if (!*v || *end) {
                error = "--level takes a level number";
                return std::nullopt;
            }
            o.level = int(n);
        } else if (a == "--script") {
            const char* v = value("--script");
            if (!v) return std::nullopt;
            o.script = v;
        } else if (a == "--help" || a == "-h") {
            error =
                "usage: tiletrio [--headless] [--data-dir DIR] [--seed N] [--clock YYYY-MM-DDTHH:MM:SS] "
                "[--scene NAME] [--level N] [--log] [--script FILE|-]";
            return std::nullopt;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    return o;
}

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
            dir = ".tiletrio-data";
        }
    }
    if (!Prefs().Open(dir)) {
        error = "cannot use the data folder " + dir;
        return false;
    }
    initialised_ = true;
    return true;
}

void App::Shutdown() {
    if (!initialised_) return;
    Routines().Clear();
    Prefs().Flush();
    initialised_ = false;
}

void App::SetFocus(bool gained) {
    if (!gained) GetInput().Reset();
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
    scenes_.EndOfFrame();
}

void App::Step(float dt) {
    app_time::Advance(dt);
    device_clock::Advance(double(dt));
    Frame();
}

int App::Run(const GameHooks& hooks) {
    hooks_ = hooks;
    if (hooks_.setup) hooks_.setup();
    std::string first = hooks_.firstScene ? hooks_.firstScene(options_) : std::string();
    if (!first.empty()) {
        scenes_.LoadScene(first);
        scenes_.EndOfFrame();
    }
    int code = 0;
    if (!options_.script.empty()) {
        AutomationDriver driver;
        if (options_.script == "-") {
            code = driver.Run(std::cin, std::cout, std::cerr);
        } else {
            std::ifstream f(options_.script);
            if (!f) {
                std::cerr << "cannot read script " << options_.script << std::endl;
                return AutomationDriver::kExitScriptError;
            }
            code = driver.Run(f, std::cout, std::cerr);
        }
        if (options_.headless || code != 0) return code;
    }
    if (options_.headless) return 0;
    if (windowLoop) code = windowLoop();
    return quit_ ? exitCode_ : code;
}

}  // namespace engine

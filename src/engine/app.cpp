#include "engine/app.h"

#include "engine/civil_date.h"
#include "engine/text_entry.h"

#include <nlohmann/json.hpp>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string_view>

#include "engine/app_time.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/render_hooks.h"
#include "engine/renderer.h"
#include "engine/resources.h"
#include "engine/scene_fade.h"
#include "engine/window.h"
#include "engine/automation.h"
#include "engine/file_read.h"
#include "engine/input.h"
#include "engine/late_assets.h"
#include "engine/log.h"
#include "engine/overlap_area.h"
#include "engine/tween_manager.h"
#include "engine/pref_store.h"
#include "engine/random.h"
#include "engine/routine.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/web/web_platform.h"
#endif

namespace engine {

namespace {

// A whole decimal number made of digits only: no sign, blank, base prefix or anything after.
template <typename T>
bool ParseDecimal(const char* text, T& out) {
    const std::string_view s(text);
    if (s.empty() || s.front() < '0' || s.front() > '9') return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Scripts are small; anything this large is not one.
constexpr size_t kMaxScriptBytes = 16u << 20;

}  // namespace

std::optional<AppOptions> ParseAppOptions(int argc, char** argv, std::string& error) {
    AppOptions o;
    std::string program = argc > 0 && argv[0] ? argv[0] : "app";
    if (auto slash = program.rfind('/'); slash != std::string::npos) program.erase(0, slash + 1);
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
        } else if (a == "--fps") {
            o.showFps = true;
        } else if (a == "--data-dir") {
            const char* v = value("--data-dir");
            if (!v) return std::nullopt;
            if (!*v) {
                error = "--data-dir takes a folder";
                return std::nullopt;
            }
            o.dataDir = v;
        } else if (a == "--seed") {
            const char* v = value("--seed");
            if (!v) return std::nullopt;
            uint64_t s = 0;
            if (!ParseDecimal(v, s)) {
                error = "--seed takes a whole number from 0 to 18446744073709551615, not '" + std::string(v) + "'";
                return std::nullopt;
            }
            o.seed = s;
        } else if (a == "--clock") {
            const char* v = value("--clock");
            if (!v) return std::nullopt;
            o.clock = device_clock::Parse(v);
            if (!o.clock) {
                error = "--clock takes a local time YYYY-MM-DDTHH:MM:SS, not '" + std::string(v) + "'";
                return std::nullopt;
            }
        } else if (a == "--scene") {
            const char* v = value("--scene");
            if (!v) return std::nullopt;
            o.scene = v;
        } else if (a == "--level") {
            const char* v = value("--level");
            if (!v) return std::nullopt;
            int n = 0;
            if (!ParseDecimal(v, n) || n < 1) {
                error = "--level takes a level number, not '" + std::string(v) + "'";
                return std::nullopt;
            }
            o.level = n;
        } else if (a == "--daily") {
            const char* v = value("--daily");
            if (!v) return std::nullopt;
            o.daily = ParseCivilDate(v);
            if (!o.daily) {
                error = "--daily takes a date YYYY-MM-DD, not '" + std::string(v) + "'";
                return std::nullopt;
            }
        } else if (a == "--script") {
            const char* v = value("--script");
            if (!v) return std::nullopt;
            o.script = v;
            if (o.script.empty()) {
                error = "--script takes a file or -";
                return std::nullopt;
            }
            // Read whole before anything starts: a folder, a FIFO or a missing file is a bad flag.
            if (o.script != "-") {
                const FileReadResult read = ReadRegularFile(o.script, kMaxScriptBytes, o.scriptText);
                if (!read.Ok()) {
                    error = "--script: cannot read " + o.script + ": " + read.error;
                    return std::nullopt;
                }
            }
        } else if (a == "--help" || a == "-h") {
            error =
                "usage: " + program + " [--headless] [--data-dir DIR] [--seed N] [--clock YYYY-MM-DDTHH:MM:SS] "
                "[--scene NAME] [--level N] [--daily YYYY-MM-DD] [--log] [--fps] [--script FILE|-]";
            return std::nullopt;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    return o;
}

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

void App::HandleEvent(const SDL_Event& e) {
    auto toRef = [this](float x, float y) {
        window_->WindowPointToGame(x, y);
        return WindowToReference(Vec2{x, y});
    };
#ifdef __EMSCRIPTEN__
    if (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP || e.type == SDL_MOUSEBUTTONDOWN ||
        e.type == SDL_MOUSEBUTTONUP || e.type == SDL_KEYDOWN)
        web::UserGesture();
#endif
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                GetInput().Press(toRef(float(e.button.x), float(e.button.y)), -1);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) GetInput().Move(toRef(float(e.motion.x), float(e.motion.y)), -1);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                GetInput().Release(toRef(float(e.button.x), float(e.button.y)), -1);
            break;
        case SDL_MOUSEWHEEL: {
            // Lists scroll under the pointer; "flipped" wheels report the other way round.
            float notches = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches != 0) GetInput().Wheel(GetInput().PointerPosition(), notches);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL's renderer hands touches over normalised to its viewport, the game's area
            // (a touch on a bar beside it is held at the area's edge), not to the whole window:
            // they are game-area points already, with no bar to take off as for the mouse.
            const Vec2 game{e.tfinger.x * float(window_->Width()), e.tfinger.y * float(window_->Height())};
            const Vec2 ref = WindowToReference(game);
            const int id = int(e.tfinger.fingerId & 0x7fffffff);
            if (e.type == SDL_FINGERDOWN) GetInput().Press(ref, id);
            if (e.type == SDL_FINGERMOTION) GetInput().Move(ref, id);
            if (e.type == SDL_FINGERUP) GetInput().Release(ref, id);
            break;
        }
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_BACKSPACE && text_entry::Active()) text_entry::Backspace();
            else if (!e.key.repeat && hooks_.onKey) hooks_.onKey(int(e.key.keysym.sym));
            break;
        case SDL_TEXTINPUT: text_entry::Feed(e.text.text); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                if (auto change = focusChanges_.On(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)) SetFocus(*change);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            if (auto change = focusChanges_.On(e.type == SDL_APP_DIDENTERFOREGROUND)) SetFocus(*change);
            break;
        default: break;
    }
}

void App::FirstPresented() {
    // For start-up measurements (tools/perf/first_frame.py): the moment of the first present on
    // the monotonic clock, then the run ends.
    const char* measure = std::getenv("TILETRIO_QUIT_AFTER_FIRST_PRESENT");
    if (!measure || std::string_view(measure) != "1") return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "first present %.6f\n", double(now.tv_sec) + double(now.tv_nsec) * 1e-9);
    Quit(0);
}

bool App::PresentFrame(bool force) {
    const uint64_t frame = app_time::FrameCount();
    const uint64_t perSecond = uint64_t(app_time::TargetFrameRate() > 0 ? app_time::TargetFrameRate() : 60);
    // A touch or a new scene keeps the screen lively for a while (a list coasting after a flick,
    // a scene's entrance, a loading bar).
    if (GetInput().EventCount() + keyEvents_ != seenInputEvents_) {
        seenInputEvents_ = GetInput().EventCount() + keyEvents_;
        livelyUntilFrame_ = std::max(livelyUntilFrame_, frame + kLivelySeconds * perSecond);
    }
    if (scenes_.Active() != seenScene_) {
        seenScene_ = scenes_.Active();
        livelyUntilFrame_ = std::max(livelyUntilFrame_, frame + kSceneLivelySeconds * perSecond);
    }
    // A tween that ends this frame has left the manager already: its last frame counts too.
    if (Tweens().CountFinite() > 0) livelyUntilFrame_ = std::max(livelyUntilFrame_, frame + 2);
    const bool lively = force || frame < livelyUntilFrame_;
    const bool due = lively || frame >= lastPresentFrame_ + perSecond / kIdlePresentRate;
    const PresentOutcome outcome = due && presentIfChanged ? presentIfChanged(force) : PresentOutcome::kSame;
    // A change nothing shows of waits for the idle rate like one that shows.
    if (outcome == PresentOutcome::kHidden) lastPresentFrame_ = frame;
    const bool drew = outcome == PresentOutcome::kPresented;
    if (drew) {
        ++presented_;
        lastPresentFrame_ = frame;
        if (presented_ == 1) FirstPresented();
    }
    // Presents counted per second of frames, for the frame-time line.
    if (frame >= secondStartFrame_ + perSecond) {
        presentedLastSecond_ = int(presented_ - presentedAtSecond_);
        presentedAtSecond_ = presented_;
        secondStartFrame_ = frame;
    }
    return drew;
}

void App::RunLateSetupOnceAssetsArrived() {
    if (!lateSetupPending_ || !late_assets::Arrived(late_assets::Part::kGame)) return;
    lateSetupPending_ = false;
    hooks_.lateSetup();
}

void App::SettleBeforeStop(float seconds) {
    if (!window_ || quit_) return;
    window_->PumpEvents([this](const SDL_Event& e) { pendingEvents_.push_back(e); });
    const double step = 1.0 / double(app_time::TargetFrameRate());
    for (int i = 0; i < int(std::ceil(seconds / step)) && !quit_; ++i) Step(float(step));
}

bool App::LoopPass(bool& drew, bool pump) {
    drew = false;
    if (quit_) return false;
    // Pointer events wait for the next frame's overlap step, as touches are handled after
    // the physics step on a phone: a tile that came back to the board this frame has heard
    // of the tiles covering it before a finger can reach it.
    const bool running = !pump || window_->PumpEvents([this](const SDL_Event& e) {
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
             e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
             e.window.event == SDL_WINDOWEVENT_RESIZED))
            exposed_ = true;
        // The graphics driver lost what it held (the kept frame among it): draw everything anew.
        if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) exposed_ = true;
        // Keys and typed text are someone at the screen too (pointer events count in Input).
        if (e.type == SDL_KEYDOWN || e.type == SDL_TEXTINPUT) ++keyEvents_;
        pendingEvents_.push_back(e);
    });
    if (!running) return false;
    // Fixed steps of the target frame time; slow frames are caught up so that game time follows
    // real time, up to the pacer's limit (a stall or a hidden tab never turns into a burst).
    const Uint64 now = SDL_GetPerformanceCounter();
    const double elapsed = double(now - loopLast_) / double(SDL_GetPerformanceFrequency());
    loopLast_ = now;
    pacer_.SetStep(1.0 / double(app_time::TargetFrameRate()));
    const int steps = pacer_.Take(elapsed);
    if (steps > 0) RunLateSetupOnceAssetsArrived();
    for (int i = 0; i < steps; ++i) Step(float(pacer_.Step()));
    // A frame is drawn only when it shows something new; the game steps all the same.
    if (steps > 0) {
        drew = PresentFrame(exposed_);
        exposed_ = false;
    }
    return true;
}

int App::WindowLoop() {
    // The splash first: the start scene is built, so it is presented before anything it does not
    // need is made.
    if (SplashFirst()) {
        window_->PumpEvents([this](const SDL_Event& e) { pendingEvents_.push_back(e); });
        PresentFrame(true);
#ifdef __EMSCRIPTEN__
        // The page shows this frame as soon as this call returns to it.
        web::FrameDrawn();
#endif
        GetAudio().Init(options_.headless);
        // What the first frame does not show may read assets that are still on their way (the
        // browser's page downloads them after this frame): it waits for them, frames step meanwhile.
        lateSetupPending_ = hooks_.lateSetup != nullptr;
        RunLateSetupOnceAssetsArrived();
    }
    loopLast_ = SDL_GetPerformanceCounter();
    pacer_.Reset();
    exposed_ = true;
#ifdef __EMSCRIPTEN__
    // The browser calls one pass per animation frame and draws the page in between, so the loop
    // never blocks it. This call does not return: the page owns the loop from here on.
    emscripten_set_main_loop_arg(
        [](void* self) {
            App& app = *static_cast<App*>(self);
            bool drew = false;
            if (!app.LoopPass(drew, true)) {
                emscripten_cancel_main_loop();
                Prefs().Flush();
            } else if (drew) {
                web::FrameDrawn();
            }
        },
        this, 0, 1);
#else
    // Between passes the loop sleeps until the next step is due or an event comes in. A wait
    // that ran out found the queue empty when it began and nothing came during it: the next
    // pass has no events to take (asking the display again costs more than the step).
    bool drew = false;
    bool pump = true;
    while (LoopPass(drew, pump)) {
        // Whole milliseconds, rounded up: a step due in less than one is waited for, not spun on.
        const int ms = int(std::ceil(pacer_.UntilNextStep() * 1000.0));
        pump = ms <= 0 || SDL_WaitEventTimeout(nullptr, ms) != 0;
    }
#endif
    return exitCode_;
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
        scenes_.LoadScene(first, hooks_.firstSceneArguments ? hooks_.firstSceneArguments(options_) : std::any{});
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

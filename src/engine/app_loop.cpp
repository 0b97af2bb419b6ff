// The windowed loop: the window's events, the fixed steps real time asks for, and the frames
// presented when they changed.
#include "engine/app.h"

#include <SDL.h>

#include <cmath>

#include "engine/app_time.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/late_assets.h"
#include "engine/pref_store.h"
#include "engine/startup_measure.h"
#include "engine/text_entry.h"
#include "engine/tween_manager.h"
#include "engine/window.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/web/web_platform.h"
#endif

namespace engine {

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

bool App::PresentFrame(bool force) {
    PresentPacing::Frame f;
    f.number = app_time::FrameCount();
    f.perSecond = uint64_t(app_time::TargetFrameRate() > 0 ? app_time::TargetFrameRate() : 60);
    f.inputEvents = GetInput().EventCount() + keyEvents_;
    f.scene = scenes_.Active();
    f.finiteTweens = Tweens().CountFinite() > 0;
    f.force = force;
    const PresentOutcome outcome = pacing_.Due(f) && presentIfChanged ? presentIfChanged(force) : PresentOutcome::kSame;
    const bool drew = outcome == PresentOutcome::kPresented;
    pacing_.Done(f.number, drew, outcome == PresentOutcome::kHidden);
    if (drew && pacing_.Presented() == 1 && MeasuredFirstPresent()) Quit(0);
    pacing_.EndOfFrame(f.number, f.perSecond);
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

}  // namespace engine

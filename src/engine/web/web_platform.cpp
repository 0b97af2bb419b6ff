#include "engine/web/web_platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/app.h"
#include "engine/audio.h"
#include "engine/screen.h"

namespace engine::web {
namespace {

bool gestureSeen = false;

// The sound would play on in a hidden tab while the game's clock stands still, so the page's
// sound context sleeps while the tab is away; it wakes only once the player has touched the page.
EM_JS(void, SetSoundAwake, (int awake, int touched), {
    var context = Module.SDL2 && Module.SDL2.audioContext;
    if (!context) return;
    if (!awake) context.suspend();
    else if (touched) context.resume();
});

// Browsers count a page as touched only once a finger is lifted (or a click, a key): a touch that
// has just begun does not yet allow sound.
EM_JS(int, PageActivated, (), {
    return !navigator.userActivation || navigator.userActivation.hasBeenActive ? 1 : 0;
});

// The page's safe-area inset at the top (a phone's status bar and notch under viewport-fit=cover),
// in the canvas's drawing pixels: a hidden probe sized by env(safe-area-inset-top) measures it.
EM_JS(int, SafeTopPixels, (), {
    var probe = document.getElementById('tiletrio-safe-top');
    if (!probe) {
        probe = document.createElement('div');
        probe.id = 'tiletrio-safe-top';
        probe.style.cssText = 'position:fixed;top:0;left:0;width:0;visibility:hidden;pointer-events:none;' +
                              'height:env(safe-area-inset-top, 0px)';
        document.body.appendChild(probe);
    }
    var canvas = Module.canvas;
    var ratio = canvas && canvas.clientHeight > 0 ? canvas.height / canvas.clientHeight : (window.devicePixelRatio || 1);
    return Math.round((probe.getBoundingClientRect().height || 0) * ratio);
});

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
    screen::SetSafeTop(SafeTopPixels());
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    // A hidden tab gets no more animation frames, and a phone may end it without warning: the
    // focus change runs here, in the page's event, not in a frame that may never come.
    App::Get().SetFocus(!e->hidden);
    SetSoundAwake(!e->hidden, gestureSeen);
    return EM_FALSE;
}

}  // namespace

void WatchPage() {
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    // A phone turned round moves its notch: the inset is read again with every resize.
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnResize);
    screen::SetSafeTop(SafeTopPixels());
}

void PersistFiles() {
    EM_ASM({
        if (Module.tiletrioPersist) Module.tiletrioPersist();
    });
}

void FrameDrawn() {
    static bool first = true;
    if (!first) return;
    first = false;
    // The page's loading screen stays until the game has something to show.
    EM_ASM({
        if (Module.tiletrioTimes && !Module.tiletrioTimes.firstFrame) Module.tiletrioTimes.firstFrame = performance.now();
        if (Module.tiletrioPage && Module.tiletrioPage.firstFrame) Module.tiletrioPage.firstFrame();
    });
}

void UserGesture() {
    if (gestureSeen || !PageActivated()) return;
    gestureSeen = true;
    SetSoundAwake(1, 1);
    GetAudio().ReleaseGestureHold();
}

}  // namespace engine::web

extern "C" {

/// Another tab of the page takes the game over (web/tab.js), or the page switches to a new
/// version: a move under way lands first (a second of the game's time), every save goes to the
/// storage now, and this tab's game stops for good (its loop, its sound); the page shows why.
EMSCRIPTEN_KEEPALIVE void tiletrio_hand_over() {
    engine::App::Get().SettleBeforeStop(1.0f);
    engine::App::Get().SetFocus(false);
    engine::web::SetSoundAwake(0, 0);
    emscripten_pause_main_loop();
}

}  // extern "C"

#include "engine/web/web_platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/app.h"
#include "engine/audio.h"

namespace engine::web {
namespace {

bool gestureSeen = false;

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    // A hidden tab gets no more animation frames, and a phone may end it without warning: the
    // focus change runs here, in the page's event, not in a frame that may never come.
    App::Get().SetFocus(!e->hidden);
    return EM_FALSE;
}

}  // namespace

void WatchPage() { emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility); }

void PersistFiles() {
    EM_ASM({
        if (Module.tiletrioPersist) Module.tiletrioPersist();
    });
}

void FrameDrawn() {
    EM_ASM({
        if (Module.tiletrioTimes && !Module.tiletrioTimes.firstFrame) Module.tiletrioTimes.firstFrame = performance.now();
    });
}

void UserGesture() {
    if (gestureSeen) return;
    gestureSeen = true;
    // SDL resumes its audio context in the page's own gesture handler; this covers a context
    // that a browser left suspended all the same.
    EM_ASM({
        if (Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state == 'suspended') Module.SDL2.audioContext.resume();
    });
    GetAudio().ReleaseGestureHold();
}

}  // namespace engine::web

#include "engine/screen.h"

namespace engine::screen {
namespace {
// Until a window exists the screen is the reference frame, so layout done before the window
// (and in tests without one) matches the headless frame.
int gWidth = 1080;
int gHeight = 1920;
int gVersion = 0;
int gSafeTop = 0;
}  // namespace

void SetSize(int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0) return;
    if (widthPx == gWidth && heightPx == gHeight) return;
    gWidth = widthPx;
    gHeight = heightPx;
    ++gVersion;
}
int Width() { return gWidth; }
int Height() { return gHeight; }
Vec2 Size() { return {float(gWidth), float(gHeight)}; }
float Aspect() { return float(gWidth) / float(gHeight); }
int SizeVersion() { return gVersion; }

void SetSafeTop(int px) {
    px = px < 0 ? 0 : px;
    if (px == gSafeTop) return;
    gSafeTop = px;
    ++gVersion;
}
int SafeTop() { return gSafeTop; }

}  // namespace engine::screen

#pragma once
// Connects a window and a renderer to the app: drawing, screenshots, node positions for the
// automation driver, and the input's picking (which area is under a finger and on top).
namespace engine {

class App;
class Input;
class Renderer;
class Window;

/// Installs app.draw, app.screenshot, app.nodeToScreen and the input's PickResolver. The
/// window and renderer must outlive the app's use of them (uninstall by calling with nullptrs).
void InstallRenderHooks(App& app, Input& input, Window* window, Renderer* renderer);

}  // namespace engine

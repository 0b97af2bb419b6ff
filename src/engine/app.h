#pragma once
// The application: options from the command line, the frame loop, and the services every
// part of the game reaches (scenes, input, routines, tweens, overlap areas, audio, store).
//
// One frame, in order:
//   1. the clock advances (game time scaled, real time not; a pinned device clock follows)
//   2. Start for every component enabled since the previous frame
//   3. overlap areas follow their nodes and report begins and ends; the window's pointer
//      events since the previous frame are delivered
//   4. Update, in tree order (the persistent scene first)
//   5. routines whose waits are over resume
//   6. tweens advance
//   7. LateUpdate
//   8. pointer enter/leave re-checked for fingers that stayed still
//   9. deferred destruction, then a pending scene load
// Drawing happens after the frame and never changes state.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <string>
#include <vector>

#include <SDL_events.h>
#include <nlohmann/json_fwd.hpp>

#include "engine/focus_changes.h"
#include "engine/app_options.h"
#include "engine/frame_pacer.h"
#include "engine/math_types.h"
#include "engine/present_pacing.h"
#include "engine/scene.h"

namespace engine {

/// Hooks the game fills so the engine can run it without knowing it.
struct GameHooks {
    /// Called once after the services are up: register scenes, create persistent objects.
    std::function<void()> setup;
    /// Creates what the first frame does not show (the ad networks and their screens). In a
    /// window started on the start scene it runs once the splash is presented, before the first
    /// frame steps (in the browser, once the game's assets that come after the first frame are
    /// in: engine/late_assets.h); otherwise right after setup.
    std::function<void()> lateSetup;
    /// The first scene to load (the start scene, or the override of --scene).
    std::function<std::string(const AppOptions&)> firstScene;
    // What the load of that first scene carries (Scene::Arguments); none when not set.
    std::function<SceneArguments(const AppOptions&)> firstSceneArguments;
    /// Adds the game's keys to the automation state object.
    std::function<void(nlohmann::json& state)> writeState;
    /// Called after the `state` command printed the state object (not after the checks of
    /// `expect` and `until`): the game starts its "since the previous state" lists anew.
    std::function<void()> stateShown;
    /// Handles a game-level automation command (e.g. "ads fill"); returns false when unknown.
    std::function<bool(const std::vector<std::string>& words, std::string& error)> command;
    /// A key went down in the window (an SDL key code); desktop debug keys.
    std::function<void(int key)> onKey;
    /// Window focus changed (true: gained).
    std::function<void(bool)> onFocus;
};

class Window;
class Renderer;

class App {
public:
    static App& Get();

    /// Starts the services (store, audio, window or headless surface, resources). A window
    /// that starts on the splash opens the audio device once the splash is presented.
    /// Returns false with a message when it cannot run.
    bool Init(const AppOptions& options, std::string& error);
    /// Runs the windowed loop (or the script) until quit. Returns the process exit code.
    int Run(const GameHooks& hooks);
    void Shutdown();

    /// Advances exactly one frame of dt seconds (headless, tests).
    void Step(float dt);
    /// Lets a move under way end before the game stops for good (the browser's tab hands the
    /// game to another): the window's waiting events are taken in, then `seconds` of frames run
    /// at once, so that a touch already made and the tile it sent flying land, and are saved.
    void SettleBeforeStop(float seconds);
    /// Runs one frame's logic without advancing the clock (used by Step).
    void Frame();
    /// Asks the loop to end after this frame.
    void Quit(int code = 0) { quit_ = true; exitCode_ = code; }
    bool QuitRequested() const { return quit_; }
    /// The exit code asked for with Quit.
    int ExitCode() const { return exitCode_; }

    SceneManager& Scenes() { return scenes_; }
    const AppOptions& Options() const { return options_; }
    bool IsHeadless() const { return options_.headless; }
    const GameHooks& Hooks() const { return hooks_; }
    /// The application's package identifier (a setting), used for the store page.
    const std::string& PackageId() const { return packageId_; }
    void SetPackageId(std::string id) { packageId_ = std::move(id); }
    /// Opens an address with the platform (never through a shell). Only http(s) and market: addresses.
    bool OpenUrl(const std::string& url);
    /// Delivers a focus change as the window would.
    void SetFocus(bool gained);

    /// Maps a node's centre to reference screen pixels (installed by the renderer).
    std::function<bool(const Node& node, Vec2& screenRef)> nodeToScreen;
    /// Writes the current frame as a PNG (installed by the renderer); false with the reason.
    std::function<bool(const std::string& path, std::string& error)> screenshot;
    /// Draws one frame (installed by the renderer).
    std::function<void()> draw;
    /// What presentIfChanged did.
    enum class PresentOutcome {
        kSame,       ///< the frame would look as the one on screen: nothing done
        kHidden,     ///< something changed, but only under what covers it: nothing presented
        kPresented,  ///< drawn and presented
    };
    /// Draws and presents the frame when it would look different from the one presented last,
    /// or in any case with force (installed by the renderer).
    std::function<PresentOutcome(bool force)> presentIfChanged;
    /// What the windowed loop does after each stepped frame: presents it if it changed (or the
    /// window was exposed or resized since: force), as often as PresentPacing says. Counts the
    /// frames presented.
    bool PresentFrame(bool force);
    static constexpr int kIdlePresentRate = PresentPacing::kIdleRate;
    /// Frames presented since the start, and in the last whole second of frames stepped.
    uint64_t PresentedFrames() const { return pacing_.Presented(); }
    int PresentedLastSecond() const { return pacing_.PresentedLastSecond(); }
    /// The windowed loop (installed by the window back end); returns the exit code.
    std::function<int()> windowLoop;

    Window* GetWindow() const { return window_.get(); }
    Renderer* GetRenderer() const { return renderer_.get(); }

    /// Every component of the active trees, reused each frame (no allocation in steady play).
    void CollectComponents(std::vector<Component*>& out);

private:
    App();
    ~App();
    void RunComponents(float dt);
    int WindowLoop();
    bool SplashFirst() const { return StartsOnSplash(options_); }
    /// One pass of the windowed loop: events, the fixed steps real time asks for, a drawing.
    /// Returns false once the loop should end; drew tells whether a frame was presented.
    /// pump: take the window's events first (false when the loop knows there are none).
    bool LoopPass(bool& drew, bool pump);
    void HandleEvent(const SDL_Event& e);
    /// Runs the late setup if it still waits and the game's assets are in (engine/late_assets.h).
    void RunLateSetupOnceAssetsArrived();

    AppOptions options_;
    GameHooks hooks_;
    SceneManager scenes_;
    std::string packageId_;
    std::vector<Component*> frameComponents_;
    std::vector<Node*> scratchNodes_;
    std::vector<SDL_Event> pendingEvents_;  // window events of the coming frame
    bool quit_ = false;
    int exitCode_ = 0;
    bool initialised_ = false;
    uint64_t loopLast_ = 0;      // performance counter at the previous loop pass
    FramePacer pacer_{1.0 / 60.0};
    bool lateSetupPending_ = false;  // the late setup waits for the game's late assets
    bool exposed_ = true;        // the window needs a frame whatever it shows (first, exposed, resized)
    FocusChanges focusChanges_;  // which focus events of the window are changes
    PresentPacing pacing_;
    uint64_t keyEvents_ = 0;
    std::unique_ptr<Window> window_;
    std::string dataDir_;  // the data folder (the window remembers its size there)
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace engine

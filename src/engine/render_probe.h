#pragma once
// Asking a display whether its OpenGL is drawn by a graphics chip or by the CPU (Mesa's llvmpipe
// or softpipe, SwiftShader, Windows' GDI one). The only way to know is to make an OpenGL renderer
// and read its name, and a GL driver once loaded stays in the process for good (llvmpipe keeps
// LLVM mapped: some 60 MB resident in a window that never draws with it). So a program that
// answers the question itself (the game: AnswerRenderProbe at the top of main) asks it in a
// short-lived copy of itself, which makes the renderer in a hidden window and ends; any other
// program (a test) asks in its own process.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/render_choice.h"

namespace engine {

/// At the top of main: when the arguments are the probe's own, asks the display and returns the
/// exit code to end with; otherwise notes that this program answers the probe and returns nullopt.
std::optional<int> AnswerRenderProbe(int argc, char** argv);

/// One question to the display. A first launch starts it before SDL's video (Start), so that the
/// copy asks while the game connects to the display itself; Answer takes the reply.
class RenderProbe {
public:
    RenderProbe() = default;
    ~RenderProbe();  // a copy still asking is ended
    RenderProbe(const RenderProbe&) = delete;
    RenderProbe& operator=(const RenderProbe&) = delete;

    /// Starts the question in a copy of this program, when it answers the probe, on the video
    /// driver SDL picks from the environment; SDL's video need not have started.
    void Start();
    /// What the current display's OpenGL is drawn by, SDL's video started with `driver`: the
    /// answer of the copy started (or of one started now) when this program answers the probe,
    /// else asked here in a hidden window that is gone again on return. nullopt when the copy
    /// gave no answer (it could not start, failed or hung). glName gets the rasteriser's name
    /// when it is the CPU's and was asked here.
    std::optional<RenderChoice> Answer(const std::string& driver, std::string& glName);

    /// True while a copy started by Start has not been heard from (Over).
    bool Asking() const;
    /// Whether the copy started by Start is done: false while it still asks (wait: waits for it
    /// up to its time first); true once it answered (answer set), failed or ran out of time
    /// (answer nullopt; a copy past its time is ended). True with nullopt when none was asking.
    bool Over(bool wait, std::optional<RenderChoice>& answer);

private:
    int copy_ = 0;  // the asking copy's process id, 0 for none
    uint32_t startedMs_ = 0;  // SDL's ticks when it started
};

}  // namespace engine

#include "engine/render_probe.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;
#define TILETRIO_PROBE_IN_A_COPY 1
#endif

#include "engine/log.h"

namespace engine {
namespace {

constexpr std::string_view kProbeFlag = "--probe-display-renderer";
// The copy's exit codes.
constexpr int kProbeAccelerated = 0;
constexpr int kProbeSoftware = 1;
constexpr int kProbeFailed = 2;
bool answersProbe = false;

// The name of the OpenGL renderer behind an SDL renderer when it is a CPU rasteriser; empty for a
// graphics chip and for any other kind of renderer.
std::string SoftwareGlName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::string_view(info.name).rfind("opengl", 0) != 0)
        return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString && SDL_GL_GetCurrentContext() ? getString(kGlRenderer) : nullptr;
    if (!name) return {};
    const std::string gl(reinterpret_cast<const char*>(name));
    for (std::string_view cpu : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer", "GDI Generic"})
        if (gl.find(cpu) != std::string::npos) return gl;
    return {};
}

// Makes an accelerated renderer in a hidden window, reads what draws it and lets both go.
RenderChoice ProbeHere(std::string& glName) {
    SDL_Window* w = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                     SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!w) return RenderChoice::Software;
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
    RenderChoice choice = RenderChoice::Software;
    if (r) {
        glName = SoftwareGlName(r);
        if (glName.empty()) choice = RenderChoice::Accelerated;
        SDL_DestroyRenderer(r);
    }
    SDL_DestroyWindow(w);
    return choice;
}

#ifdef TILETRIO_PROBE_IN_A_COPY
// A GL driver that hangs is not waited for longer than this; the game then draws in software.
constexpr Uint32 kProbeTimeoutMs = 5000;

// Starts the probe in a copy of this program, with SDL_VIDEODRIVER set to driver when one is
// given; 0 when it cannot start.
pid_t StartCopy(const std::string& driver) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (driver.empty() || std::string_view(*e).rfind("SDL_VIDEODRIVER=", 0) != 0) env.emplace_back(*e);
    if (!driver.empty()) env.push_back("SDL_VIDEODRIVER=" + driver);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = "tiletrio", flag(kProbeFlag);
    char* argv[] = {program.data(), flag.data(), nullptr};
    pid_t pid = 0;
    return posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) == 0 ? pid : 0;
}

// What a copy that ended with status answered; nullopt when it failed.
std::optional<RenderChoice> CopysAnswer(pid_t done, int status) {
    if (done < 0 || !WIFEXITED(status)) return std::nullopt;
    if (WEXITSTATUS(status) == kProbeAccelerated) return RenderChoice::Accelerated;
    if (WEXITSTATUS(status) == kProbeSoftware) return RenderChoice::Software;
    return std::nullopt;
}

// Waits for the copy started at startedMs, at most until its time is up (waitMs 0: only looks);
// true when it is over: answered, failed, or past its time (ended then).
bool AwaitCopy(pid_t pid, Uint32 startedMs, Uint32 waitMs, std::optional<RenderChoice>& answer) {
    const Uint32 until = std::min<Uint32>(waitMs, kProbeTimeoutMs);
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && SDL_GetTicks() - startedMs < until) SDL_Delay(1);
    if (done != 0) {
        answer = CopysAnswer(done, status);
        return true;
    }
    if (SDL_GetTicks() - startedMs < kProbeTimeoutMs) return false;
    log::Err("Render", "the display's OpenGL gave no answer in {} ms", kProbeTimeoutMs);
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    answer = std::nullopt;
    return true;
}
#endif

}  // namespace

std::optional<int> AnswerRenderProbe(int argc, char** argv) {
    if (argc == 2 && argv[1] && argv[1] == kProbeFlag) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return kProbeFailed;
        std::string glName;
        const RenderChoice choice = ProbeHere(glName);
        // What the GL driver keeps goes with the process, unwound by nobody: neither SDL_Quit
        // nor the program's exit handlers (nor a leak checker's) have anything to do here.
        std::_Exit(choice == RenderChoice::Accelerated ? kProbeAccelerated : kProbeSoftware);
    }
    answersProbe = true;
    return std::nullopt;
}

RenderProbe::~RenderProbe() {
#ifdef TILETRIO_PROBE_IN_A_COPY
    if (copy_ > 0) {
        kill(copy_, SIGKILL);
        waitpid(copy_, nullptr, 0);
    }
#endif
}

void RenderProbe::Start() {
#ifdef TILETRIO_PROBE_IN_A_COPY
    if (answersProbe && copy_ == 0) {
        copy_ = StartCopy({});
        startedMs_ = SDL_GetTicks();
    }
#endif
}

bool RenderProbe::Asking() const { return copy_ > 0; }

bool RenderProbe::Over(bool wait, std::optional<RenderChoice>& answer) {
#ifdef TILETRIO_PROBE_IN_A_COPY
    if (copy_ > 0) {
        if (!AwaitCopy(copy_, startedMs_, wait ? kProbeTimeoutMs : 0, answer)) return false;
        copy_ = 0;
        return true;
    }
#else
    (void)wait;
#endif
    answer = std::nullopt;
    return true;
}

std::optional<RenderChoice> RenderProbe::Answer(const std::string& driver, std::string& glName) {
#ifdef TILETRIO_PROBE_IN_A_COPY
    if (answersProbe) {
        if (copy_ == 0) {
            copy_ = StartCopy(driver);
            startedMs_ = SDL_GetTicks();
        }
        std::optional<RenderChoice> answer;
        if (copy_ > 0) Over(true, answer);
        return answer;
    }
#else
    (void)driver;
#endif
    return ProbeHere(glName);
}

}  // namespace engine

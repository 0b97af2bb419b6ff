// The automation interface in the browser: the page's tiletrio.run(command) (web/pre.js) hands
// each command line to the same driver the command line's --script uses and gets the same answers.
#include <emscripten.h>

#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/app.h"
#include "engine/automation.h"
#include "engine/camera.h"
#include "engine/window.h"

namespace {
engine::AutomationDriver driver;
int lineNumber = 0;
std::string answer;  // kept until the next call: JavaScript copies it out first
}  // namespace

extern "C" {

/// Runs one automation command line. Returns {"status":S,"out":TEXT,"err":TEXT}: S is -1 when
/// the run goes on, else the exit status the command line would end with (0, 1, 2).
EMSCRIPTEN_KEEPALIVE const char* tiletrio_command(const char* line) {
    std::ostringstream out, err;
    const int status = driver.RunLine(line ? line : "", ++lineNumber, out, err);
    const nlohmann::json reply = {{"status", status}, {"out", out.str()}, {"err", err.str()}};
    answer = reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return answer.c_str();
}

/// Maps a point in reference screen pixels (as the state's x, y) to the canvas's own CSS pixels
/// from its top left corner. Returns {"x":X,"y":Y}, or {} before the window exists.
EMSCRIPTEN_KEEPALIVE const char* tiletrio_reference_to_page(float x, float y) {
    engine::Window* window = engine::App::Get().GetWindow();
    if (!window) return "{}";
    const engine::Vec2 game = engine::ReferenceToWindow(engine::Vec2{x, y});
    float wx = game.x, wy = game.y;
    window->GamePointToWindow(wx, wy);
    answer = nlohmann::json{{"x", wx}, {"y", wy}}.dump();
    return answer.c_str();
}

}  // extern "C"

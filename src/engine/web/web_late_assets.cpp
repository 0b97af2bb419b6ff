// The assets the page downloads after the first frame (web/tiletrio.html): the parts still on
// their way when the game starts are awaited, and the page says when each one's files are in.
#include <emscripten.h>

#include "engine/late_assets.h"
#include "engine/web/web_platform.h"

namespace engine::web {
namespace {

// Module.tiletrioLate: {game: true, music: true} for the parts whose files are not in yet.
EM_JS(int, LatePartOnItsWay, (int part), {
    var late = Module.tiletrioLate || {};
    return late[part === 0 ? 'game' : 'music'] ? 1 : 0;
});

}  // namespace

late_assets::Part LatePart(int part) { return part == 0 ? late_assets::Part::kGame : late_assets::Part::kMusic; }

void AwaitLateAssets() {
    for (int part : {0, 1})
        if (LatePartOnItsWay(part)) late_assets::Await(LatePart(part));
}

}  // namespace engine::web

extern "C" {

/// The page has put a late part's files into the asset folder: 0 the game's, 1 the music.
EMSCRIPTEN_KEEPALIVE void tiletrio_assets_arrived(int part) {
    engine::late_assets::Arrive(engine::web::LatePart(part));
}

}  // extern "C"

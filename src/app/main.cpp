// Tile Trio: wires the game's scenes into the engine and starts the app.
#include <cstdio>
#include <string>

#include "engine/app.h"
#include "engine/render_probe.h"
#include "app/game_layers.h"
#include "app/game_options.h"
#include "app/game_setup.h"
#include "engine/resources.h"
#include "menu/load_scene.h"
#include "ui/layout.h"

int main(int argc, char** argv) {
    // A short-lived copy of the game asking the display what draws its OpenGL ends here.
    if (auto probed = engine::AnswerRenderProbe(argc, argv)) return *probed;
    std::string error;
    auto options = engine::ParseAppOptions(argc, argv, error, game::kGameFlags);
    if (!options) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return error.rfind("usage:", 0) == 0 ? 0 : 2;
    }
    // The engine knows numbers; which levels exist is the game's to say, before anything starts.
    const auto gameOptions = game::ParseGameOptions(*options, error);
    if (!gameOptions) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    options->organisation = "TileTrio";
    options->application = "TileTrio";
    options->title = "Tile Trio";
    game::RegisterSortingLayers();
    // The splash's pictures are read on worker threads while the window opens, so its first frame
    // only has to draw them.
    if (engine::StartsOnSplash(*options)) engine::Resources().ReadPicturesAhead(LayoutPictures(load_scene::kLayout));
    auto& app = engine::App::Get();
    if (!app.Init(*options, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 3;
    }
    app.SetPackageId("com.tiletrio.game");
    int code = app.Run(game::MakeGameHooks(*gameOptions));
    app.Shutdown();
    return code;
}

// libFuzzer target for the layout reader: any bytes must build a layout (a placeholder root when
// the file is unusable) and be logged, never crash, hang or throw; the nodes it made can be
// found, stepped through a frame and destroyed. Build with clang and -DTILETRIO_FUZZ=ON
// (docs/layouts.md); run with -close_fd_mask=2, the builder logs every problem.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "ui/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::Scene* scene = [] {
        engine::log::SetEnabled(false);
        auto& scenes = engine::App::Get().Scenes();
        scenes.Register("Fuzz", [](engine::Scene&) {});
        scenes.LoadScene("Fuzz");
        scenes.EndOfFrame();
        return scenes.Active();
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        const Layout layout = BuildLayoutFromText(nullptr, scene, text, "Layout/fuzz");
        if (!layout.Root() && layout.Problems().empty()) std::abort();  // nothing made must be said
        for (const engine::Node* root : layout.Roots())
            if (!root || !layout.Find(root->Name())) std::abort();
        (void)layout.Find("no/such/node");
        engine::App::Get().Step(1.0f / 60.0f);
    }
    scene->Clear();
    return 0;
}

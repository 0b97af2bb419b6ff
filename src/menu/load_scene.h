#pragma once
// The loading scene "LoadScene": the logo and a progress bar while the player's data is read
// into memory and the music starts; 2 s after it started, the menu loads (in the browser, once
// the menu's assets have arrived as well). It is entered once
// per launch, from the start scene, which shows the same splash from the launch's first frame.
#include "engine/handle.h"
#include "engine/node.h"
#include "engine/routine.h"
#include "engine/scene.h"

namespace engine {
class Image;
}

namespace load_scene {
/// The scene's name.
inline constexpr const char* kName = "LoadScene";
/// The splash's layout (logo, bar), shared with the start scene.
inline constexpr const char* kLayout = "Layout/load_scene";
/// Seconds from the scene's start to the menu's load.
inline constexpr float kLoadTime = 2.0f;
/// Builds the scene: the splash and its controller.
void Build(engine::Scene& scene);
}  // namespace load_scene

class LoadSceneManager : public engine::ComponentBase<LoadSceneManager> {
public:
    /// The controller of a loading scene, held by its node; null in another scene.
    static LoadSceneManager* Of(const engine::Scene& scene);

    /// The menu load has been started.
    bool isLoadMenu = false;
    /// The bar's fill, 0 to 1 over the loading time.
    engine::WeakRef<engine::Image> imgProgress;

    void Start() override;
    void Update(float dt) override;

    /// Starts loading the menu, once.
    void LoadMenuScene();
    /// Seconds since the scene started.
    float Elapsed() const { return elapsed_; }

private:
    engine::Routine LoadMenuAfterWait();
    float elapsed_ = 0;
};

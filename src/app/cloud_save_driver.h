#pragma once
// Keeps the cloud save going across scene loads: lets it run every frame and, when the cloud's
// progress has replaced this device's, shows the menu again so that it shows the new progress.
#include <cstdint>

#include "engine/handle.h"
#include "engine/node.h"

class MenuManager;

class CloudSaveDriver : public engine::ComponentBase<CloudSaveDriver> {
public:
    /// Creates the driver in the persistent scene (once).
    static CloudSaveDriver* CreatePersistent();
    void Update(float dt) override;

private:
    std::uint64_t replacedSeen_ = 0;
    const engine::Scene* menuScene_ = nullptr;  // the scene menu_ was looked up in
    engine::WeakRef<MenuManager> menu_;
};

#pragma once
// What a benchmark changes in the process and must give back, so that one run of the whole
// program measures what each filtered run measures: the asset folder, the log switch, the frame
// rate and the game's shared flags. A benchmark keeps one of these for its whole body; its end
// puts everything back and leaves an empty scene active.
#include <string>

#include "data/config.h"
#include "engine/app.h"
#include "engine/app_time.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/tween_manager.h"

class BenchProcessState {
public:
    BenchProcessState()
        : assetDir_(engine::Resources().AssetDir()),
          logOn_(engine::log::IsEnabled()),
          frameRate_(engine::app_time::TargetFrameRate()),
          hackMode_(Config::isHackMode) {}
    BenchProcessState(const BenchProcessState&) = delete;
    BenchProcessState& operator=(const BenchProcessState&) = delete;
    ~BenchProcessState() {
        engine::log::SetEnabled(false);
        auto& scenes = engine::App::Get().Scenes();
        scenes.Register("BenchEmpty", [](engine::Scene&) {});
        scenes.LoadScene("BenchEmpty");
        scenes.EndOfFrame();
        engine::Routines().Clear();
        engine::Tweens().Clear();
        if (engine::Resources().AssetDir() != assetDir_) engine::Resources().SetAssetDir(assetDir_);
        engine::log::SetEnabled(logOn_);
        engine::app_time::SetTargetFrameRate(frameRate_);
        Config::isHackMode = hackMode_;
    }

private:
    std::string assetDir_;
    bool logOn_;
    int frameRate_;
    bool hackMode_;
};

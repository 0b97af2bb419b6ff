#include "ui/damaged_files_screen.h"

#include <fmt/format.h>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/resources.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "ui/layout.h"
#include "ui/pixel_text.h"
#include "ui/screen_fitting.h"

namespace damaged_files_screen {
namespace {

constexpr const char* kFont = "Font/Comfortaa-Bold";
constexpr int kFontSize = 64;
constexpr engine::Vec2 kPanelSize{920, 600};
constexpr engine::Vec2 kTextSize{820, 520};
// The pixel face: characters a line, reference pixels per font pixel.
constexpr int kPixelLineChars = 22;
constexpr float kPixelScale = 6;

}  // namespace

std::string Message(std::string_view file) {
#ifdef __EMSCRIPTEN__
    // A page is fetched anew by a reload; there is nothing to install.
    return fmt::format("The game's files are damaged: {}. Please reload the page.", file);
#else
    return fmt::format("The game's files are damaged: {}. Please reinstall.", file);
#endif
}

void Build(engine::Scene& scene, std::string_view file) {
    engine::Node* cameraNode = scene.CreateRoot("Main Camera");
    auto* camera = cameraNode->AddComponent<engine::Camera>();
    camera->background = engine::Color{0.13f, 0.15f, 0.22f, 1};
    cameraNode->AddComponent<CameraFitWidth>();

    engine::Node* canvasNode = scene.CreateRoot("Canvas");
    auto* canvas = canvasNode->AddComponent<engine::Canvas>();
    canvas->SetSortingLayer("Default");
    canvasNode->AddComponent<FKCanvasScaler>();

    engine::Node* panel = canvasNode->AddChild("panel");
    panel->SetSize(kPanelSize);
    auto* panelImage = panel->AddComponent<engine::Image>();
    panelImage->color = engine::Color{0.24f, 0.27f, 0.38f, 1};
    panelImage->raycastTarget = false;

    engine::Node* message = panel->AddChild(kMessageNode);
    const std::string text = Message(file);
    if (engine::Resources().LoadFont(kFont, kFontSize)->Get()) {
        message->SetSize(kTextSize);
        auto* label = message->AddComponent<engine::TextLabel>(text);
        label->SetFont(kFont);
        label->SetFontSize(kFontSize);
        label->SetWrap(true);
    } else {
        // No font file to draw with: the face built into the game.
        auto picture = pixel_text::Render(pixel_text::Wrap(text, kPixelLineChars));
        message->SetSize({float(picture->Width()) * kPixelScale, float(picture->Height()) * kPixelScale});
        auto* image = message->AddComponent<engine::Image>();
        image->SetTexture(std::move(picture));
        image->raycastTarget = false;
    }

    // Nothing can be played: a scripted or test run ends here.
    if (engine::App::Get().IsHeadless()) engine::App::Get().Quit(kExitDamaged);
}

engine::SceneManager::Builder Checked(engine::SceneManager::Builder build) {
    return [build = std::move(build)](engine::Scene& scene) {
        TakeDamagedLayouts();  // what an earlier screen met is not this one's concern
        build(scene);
        const std::vector<std::string> damaged = TakeDamagedLayouts();
        if (damaged.empty()) return;
        // Each damaged file has said what is wrong in the log; nothing of the scene is kept.
        scene.Clear();
        Build(scene, damaged.front());
    };
}

}  // namespace damaged_files_screen

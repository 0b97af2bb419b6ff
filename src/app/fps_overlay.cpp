#include "app/fps_overlay.h"

#include <SDL_keycode.h>
#include <fmt/format.h>

#include "engine/app.h"
#include "engine/app_time.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/text_label.h"
#include "ui/screen_fitting.h"

int FpsOverlay::ToggleKey() { return SDLK_F3; }

namespace {
// The overlay's root in the persistent scene.
constexpr const char* kRootName = "FPSDisplay";
}  // namespace

FpsOverlay* FpsOverlay::Find() {
    const engine::Node* root = engine::App::Get().Scenes().Persistent().Find(kRootName);
    return root ? root->GetComponent<FpsOverlay>() : nullptr;
}

FpsOverlay* FpsOverlay::CreatePersistent() {
    if (FpsOverlay* existing = Find()) return existing;
    auto& scenes = engine::App::Get().Scenes();
    engine::Node* root = scenes.Persistent().CreateRoot(kRootName);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->SetSortingLayer("Top");
    canvas->SetSortingOrder(1000);
    root->AddComponent<FKCanvasScaler>();
    // The top strip: the full width, 2% of the screen's height.
    engine::Node* line = root->AddChild("txtFps");
    const float h = fennik::FPSDisplay::LabelRect(1080, 1920).h;
    line->SetAnchor({0.5f, 1.f});
    line->SetSize({1060, h});
    line->SetLocalPosition({0, -h * 0.5f, 0});
    auto* text = line->AddComponent<engine::TextLabel>();
    text->SetFont("Font/Comfortaa-Bold");
    text->SetFontSize(fennik::FPSDisplay::FontSize(1920));
    text->color = fennik::FPSDisplay::TextColor();
    text->hAlign = engine::TextLabel::HAlign::Left;
    text->vAlign = engine::TextLabel::VAlign::Top;
    auto* overlay = root->AddComponent<FpsOverlay>();
    overlay->label = text;
    overlay->SetShown(false);
    return overlay;
}

void FpsOverlay::SetShown(bool shown) {
    if (engine::TextLabel* t = label.Get()) t->GetNode()->SetActive(shown);
}

bool FpsOverlay::IsShown() const {
    const engine::TextLabel* t = label.Get();
    return t && t->GetNode()->ActiveSelf();
}

void FpsOverlay::Update(float) {
    // Comes before the early return so that the smoothed time is current when the line is switched
    // on.
    display.Update(engine::app_time::UnscaledDeltaTime());
    engine::TextLabel* t = label.Get();
    if (!t || !t->GetNode()->ActiveSelf()) return;
    // The frames the loop drew in the last second beside the frame time: a still screen draws
    // none (the line itself changes once a second at most, when the count does).
    const std::string_view time = display.Text();
    // Writes at most 79 characters; r.out marks the end of what was written, so the length holds
    // for cut text too.
    const auto r = fmt::format_to_n(text_, sizeof text_ - 1, "{}, drawn {}/s", time,
                                    engine::App::Get().PresentedLastSecond());
    t->SetText(std::string_view(text_, size_t(r.out - text_)));
}

/*
 * Ties the system cursor's visibility to the component being enabled. hidCursor_ records that this
 * object did the hiding, so OnDisable shows the cursor again only in that case.
 */
#include "ui/mouse_custom.h"

#include <SDL.h>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/sprite_renderer.h"

void MouseCustom::Start() {
    mouse = GetNode()->GetComponent<engine::SpriteRenderer>();
    started_ = true;
    HideCursor();
}

void MouseCustom::OnEnable() {
    // An enable that comes before Start is left to Start; this covers later ones.
    if (started_) HideCursor();
}

void MouseCustom::HideCursor() {
    if (hidCursor_ || engine::App::Get().IsHeadless() || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_ShowCursor(SDL_DISABLE);
    hidCursor_ = true;
}

void MouseCustom::Update(float) {
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    const engine::Vec3 w = cam->ReferenceToWorldPoint(engine::GetInput().PointerPosition());
    GetNode()->SetWorldPosition({w.x + 0.4f, w.y - 0.4f, 0.f});
}

void MouseCustom::OnDisable() {
    if (hidCursor_ && SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_ENABLE);
    hidCursor_ = false;
}

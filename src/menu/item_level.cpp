/*
 * Draws one level of the map in a cell and answers taps on it. SetInitItemLevel stores the level
 * and ShowInfoLevel works out its look from Config::currLevel; the padlock, numbers, stars,
 * picture and glow follow from that look. A tap on an open cell goes through btnLevel to onPick,
 * while a locked cell answers through OnPointerClick. Cells are cloned from a template and reused
 * for other levels, so tweens and references need care at both moments.
 */
#include "menu/item_level.h"

#include <algorithm>

#include <fmt/format.h>

#include "audio/sound_manager.h"
#include "data/config.h"
#include "engine/node_tweens.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "ui/fk_ui_button.h"
#include "ui/notification_popup.h"

void ItemLevel::Start() {
    if (FKUIButton* b = btnLevel.Get(); b && !bound_) {
        bound_ = true;
        b->OnPointerClickCallBack_Completed.AddListener(AsTarget(), [this] { TouchLevel(); });
    }
}

void ItemLevel::OnCloned(const engine::CloneMap& map) {
    imgCell = map.Remap(imgCell);
    txtLevel = map.Remap(txtLevel);
    iconLock = map.Remap(iconLock);
    txtLockLevel = map.Remap(txtLockLevel);
    objCurrent = map.Remap(objCurrent);
    // Emptied without a Kill, since a copied handle would name the tween of the cell this one was
    // cloned from.
    pulse_ = {};
    shake_ = {};
    for (auto& s : listStars) s = map.Remap(s);
    btnLevel = map.Remap(btnLevel);
    // Lets Start give the clone's own button its listener.
    bound_ = false;
}

void ItemLevel::OnDestroy() {
    pulse_.Kill();
    shake_.Kill();
}

void ItemLevel::SetInitItemLevel(InfoLevel info) {
    // A recycled cell shows a new level: a shake of the level it showed before ends here.
    if (shake_.IsActive()) {
        shake_.Kill();
        GetNode()->SetLocalPosition({0, 0, 0});
    }
    infoLevel = info;
    ShowInfoLevel();
}

void ItemLevel::ShowInfoLevel() {
    const int c = Config::currLevel;
    const int L = infoLevel.level;
    // With currLevel 37, level 36 is Won, 37 is Current and 38 is Locked, or Hack in hack mode.
    if (L < c) look_ = Look::Won;
    else if (L == c) look_ = Look::Current;
    else if (Config::isHackMode) look_ = Look::Hack;
    else look_ = Look::Locked;

    if (look_ == Look::Won || look_ == Look::Hack) infoLevel.star = std::min(infoLevel.star, 3);
    const bool open = look_ != Look::Locked;
    if (FKUIButton* b = btnLevel.Get()) b->SetInteractable(open);
    if (engine::Image* lock = iconLock.Get()) lock->GetNode()->SetActive(!open);
    char text[12];
    // An int takes at most 11 characters, which leaves the twelfth byte for the terminator that
    // format_to_n does not write.
    auto r = fmt::format_to_n(text, sizeof text - 1, "{}", L);
    *r.out = '\0';
    if (engine::TextLabel* t = txtLevel.Get()) {
        t->SetText(text);
        t->GetNode()->SetActive(open);
    }
    if (engine::TextLabel* t = txtLockLevel.Get()) t->SetText(text);
    ResolvePictures();
    if (engine::Image* cell = imgCell.Get()) cell->SetTexture(look_ == Look::Current ? texCellCurrent_ : texCell_);
    SetPulse(look_ == Look::Current);
    lit_ = 0;
    // The current level shows its stars unlit even when its record holds some.
    const int star = (look_ == Look::Won || look_ == Look::Hack) ? infoLevel.star : 0;
    for (size_t i = 0; i < listStars.size(); ++i) {
        engine::Image* img = listStars[i].Get();
        if (!img) continue;
        img->GetNode()->SetActive(open);
        const bool on = int(i) < star;
        img->SetTexture(on ? texStarOn_ : texStarOff_);
        lit_ += on && open ? 1 : 0;
    }
}

void ItemLevel::ResolvePictures() {
    if (resolved_) return;
    resolved_ = true;
    // An empty path shows a plain colour, as Image::SetTexture(path) does.
    auto load = [](const std::string& path) {
        return path.empty() ? engine::TextureHandle{} : engine::Resources().LoadTexture(path);
    };
    texCell_ = load(spriteCell);
    texCellCurrent_ = load(spriteCell_Current);
    texStarOn_ = load(spriteStar_On);
    texStarOff_ = load(spriteStar_Off);
}

void ItemLevel::SetPulse(bool on) {
    engine::Node* glow = objCurrent.Get();
    if (!glow) return;
    glow->SetActive(on);
    if (!on) {
        pulse_.Kill();
        glow->SetLocalScale({1, 1, 1});
        return;
    }
    // Redrawing the current level lets a running pulse go on instead of restarting it.
    if (pulse_.IsActive()) return;
    glow->SetLocalScale({1, 1, 1});
    pulse_ = engine::DOScale(glow, kPulseScale, kPulseSeconds)
                 .SetEase(engine::Ease::InOutSine)
                 .SetLoops(-1, engine::LoopType::Yoyo);
}

void ItemLevel::OnPointerClick(engine::Vec2) {
    if (look_ == Look::Locked) TouchLocked();
}

// The toast names the level to finish, not the one tapped: with currLevel 37, a tap on level 40
// says "Finish level 37 first".
void ItemLevel::TouchLocked() {
    if (SoundManager::instance) SoundManager::instance->PlaySound_Locked();
    // The shake says no; the toast says what opens the level.
    NotificationPopup::AddNotification(fmt::format("Finish level {} first", Config::currLevel));
    // A second tap during a shake returns the cell to its rest position first, so the offsets
    // cannot add up.
    shake_.Kill();
    GetNode()->SetLocalPosition({0, 0, 0});
    shake_ = engine::DOPunchPosition(GetNode(), {kShakePixels, 0, 0}, kShakeSeconds, 12, 0.6f);
}

void ItemLevel::TouchLevel() {
    if (onPick) onPick(infoLevel);
}

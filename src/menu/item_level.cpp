#include "menu/item_level.h"

#include <algorithm>

#include <fmt/format.h>

#include "data/config.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "ui/fk_ui_button.h"

void ItemLevel::Start() {
    if (FKUIButton* b = btnLevel.Get(); b && !bound_) {
        bound_ = true;
        b->OnPointerClickCallBack_Completed.AddListener(AsTarget(), [this] { TouchLevel(); });
    }
}

void ItemLevel::OnCloned(const engine::CloneMap& map) {
    txtLevel = map.Remap(txtLevel);
    iconLock = map.Remap(iconLock);
    for (auto& s : listStars) s = map.Remap(s);
    btnLevel = map.Remap(btnLevel);
    bound_ = false;
}

void ItemLevel::SetInitItemLevel(InfoLevel info) {
    infoLevel = info;
    ShowInfoLevel();
}

void ItemLevel::ShowInfoLevel() {
    const int c = Config::currLevel;
    const int L = infoLevel.level;
    if (L < c) look_ = Look::Won;
    else if (L == c) look_ = Look::Current;
    else if (Config::isHackMode) look_ = Look::Hack;
    else look_ = Look::Locked;

    if (look_ == Look::Won || look_ == Look::Hack) infoLevel.star = std::min(infoLevel.star, 3);
    const bool open = look_ != Look::Locked;
    if (FKUIButton* b = btnLevel.Get()) b->SetInteractable(open);
    if (engine::Image* lock = iconLock.Get()) lock->GetNode()->SetActive(!open);
    if (engine::TextLabel* t = txtLevel.Get()) {
        char text[12];
        auto r = fmt::format_to_n(text, sizeof text - 1, "{}", L);
        *r.out = '\0';
        t->SetText(text);
        t->GetNode()->SetActive(open);
    }
    lit_ = 0;
    const int star = (look_ == Look::Won || look_ == Look::Hack) ? infoLevel.star : 0;
    for (size_t i = 0; i < listStars.size(); ++i) {
        engine::Image* img = listStars[i].Get();
        if (!img) continue;
        img->GetNode()->SetActive(open);
        const bool on = int(i) < star;
        img->SetTexture(on ? spriteStar_On : spriteStar_Off);
        lit_ += on && open ? 1 : 0;
    }
}

void ItemLevel::TouchLevel() {
    if (onPick) onPick(infoLevel);
}

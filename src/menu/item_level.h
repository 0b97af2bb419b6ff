#pragma once
// One cell of the level select: a level's number, its padlock and its three stars, drawn from
// the level's record by whether it is won, the current one, open by hack mode, or locked.
#include <array>
#include <functional>
#include <string>

#include "engine/handle.h"
#include "engine/node.h"

namespace engine {
class TextLabel;
class Image;
}  // namespace engine
class FKUIButton;

/// A level and its best stars (0 when it has no record).
struct InfoLevel {
    int level = 0;
    int star = 0;
};

class ItemLevel : public engine::ComponentBase<ItemLevel> {
public:
    engine::WeakRef<engine::TextLabel> txtLevel;
    engine::WeakRef<engine::Image> iconLock;
    std::array<engine::WeakRef<engine::Image>, 3> listStars;
    std::string spriteStar_On = "UI/Menu/level_star_on";
    std::string spriteStar_Off = "UI/Menu/level_star_off";
    engine::WeakRef<FKUIButton> btnLevel;
    InfoLevel infoLevel;
    // Where a tap on the cell goes: the list the cell belongs to (handed to the cell template,
    // so every cell cloned from it reports there).
    std::function<void(InfoLevel)> onPick;

    /// How a cell is drawn (the automation state and tests read it).
    enum class Look { Won, Current, Hack, Locked };

    void Start() override;
    void OnCloned(const engine::CloneMap& map) override;
    bool WantsUpdate() const override { return false; }

    void SetInitItemLevel(InfoLevel info);
    void ShowInfoLevel();
    void TouchLevel();

    Look CurrentLook() const { return look_; }
    /// The stars lit now.
    int LitStars() const { return lit_; }

private:
    Look look_ = Look::Locked;
    int lit_ = 0;
    bool bound_ = false;
};

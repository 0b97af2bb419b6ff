/*
 * Fills the automation state with what the menu shows at the moment of the call, read from the
 * live widgets and with nothing kept between calls. The audio part is written each time, the menu
 * part needs an active scene with a MenuManager, and the level grid also needs the level popup on
 * screen. Labels and buttons are tested before they are read, so an absent one gives an empty
 * string or false.
 */
#include "app/menu_state_keys.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "audio/music_manager.h"
#include "data/config.h"
#include "engine/app.h"
#include "engine/audio.h"
#include "engine/scene.h"
#include "engine/text_label.h"
#include "menu/item_level.h"
#include "menu/level_popup.h"
#include "menu/menu_manager.h"
#include "menu/star_chest_button.h"
#include "popups/chest_popup.h"
#include "popups/reward_item.h"
#include "ui/fk_ui_button.h"
#include "ui/popup_host.h"
#include "ui/scroll_view.h"

namespace game {
namespace {

// The return after the switch serves a value outside the listed looks, so the caller gets a usable
// string in that case too.
const char* LookName(ItemLevel::Look look) {
    switch (look) {
        case ItemLevel::Look::Won: return "won";
        case ItemLevel::Look::Current: return "current";
        case ItemLevel::Look::Hack: return "hack";
        case ItemLevel::Look::Locked: return "locked";
    }
    return "locked";
}

}  // namespace

void WriteMenuState(nlohmann::json& s) {
    // The playing flag comes from the audio engine and the track from the manager, so a track
    // still waiting for its file is already named here.
    s["audio"] = {{"sound", Config::isSound},
                  {"music", Config::isMusic},
                  {"musicPlaying", engine::GetAudio().IsMusicPlaying()},
                  {"track", MusicManager::instance ? MusicManager::instance->CurrentClip() : std::string()}};
    // Each lookup rests on the one before it; a null passes down the chain, and the parts that
    // need it are left out.
    engine::Scene* scene = engine::App::Get().Scenes().Active();
    MenuManager* menu = scene ? MenuManager::Of(*scene) : nullptr;
    PopupHost* popups = menu ? menu->popupHost.Get() : nullptr;
    if (menu) {
        nlohmann::json m;
        m["levelText"] = menu->txtLevel ? menu->txtLevel->Text() : std::string();
        m["hackMode"] = Config::isHackMode;
        m["countHack"] = menu->countHack;
        if (StarChestButton* chest = menu->starChest.Get()) {
            m["chest"] = {{"text", chest->txtChest ? chest->txtChest->Text() : std::string()},
                          {"tappable", chest->btnChest && chest->btnChest->Interactable()},
                          {"pulsing", chest->Pulse().IsActive()}};
        }
        // The reward entries the open chest shows: their kind and their label.
        ChestPopup* chestPopup = popups ? popups->Get<ChestPopup>() : nullptr;
        // The rewards go inside the chest object. Without the contains test, m["chest"] would
        // create a chest holding nothing but rewards.
        if (chestPopup && chestPopup->IsOnScreen() && m.contains("chest")) {
            nlohmann::json rewards = nlohmann::json::array();
            if (engine::Node* content = chestPopup->contentReward.Get())
                for (const auto& c : content->Children())
                    if (!c->IsDestroyed())
                        if (const RewardItem* item = c->GetComponent<RewardItem>())
                            rewards.push_back({{"kind", std::string(EnumName(item->configItemShopData.shopItemType))},
                                               {"text", item->txtCountItem ? item->txtCountItem->Text() : std::string()}});
            m["chest"]["rewards"] = std::move(rewards);
        }
        s["menu"] = std::move(m);
    }
    LevelPopup* popup = popups ? popups->Get<LevelPopup>() : nullptr;
    // Leaving here keeps levelSelect absent, which differs from a popup that is open with an empty
    // cells list.
    if (!popup || !popup->IsOnScreen()) return;
    nlohmann::json l;
    l["stars"] = popup->txtCounStar ? popup->txtCounStar->Text() : std::string();
    BasicGridAdapter* adapter = popup->adapter.Get();
    l["built"] = adapter && adapter->IsBuilt();
    nlohmann::json cells = nlohmann::json::array();
    if (ScrollView* grid = popup->Grid()) {
        // One decimal is kept: 12.34 becomes 123.4, rounds to 123 and is written as 12.3.
        l["position"] = std::round(double(grid->Position()) * 10) / 10;
        l["maxPosition"] = std::round(double(grid->MaxPosition()) * 10) / 10;
        // Grid items count from 0 and the output from 1, so item 0 is written as 1.
        l["first"] = grid->FirstVisibleItem() + 1;
        l["last"] = grid->LastVisibleItem() + 1;
        l["cellCount"] = grid->CellCount();
        // The i >= 0 test keeps a negative first item from being looked up.
        for (int i = grid->FirstVisibleItem(); i >= 0 && i <= grid->LastVisibleItem(); ++i) {
            engine::Node* cell = grid->CellOfItem(i);
            engine::Node* view = cell ? cell->Find("itemLevelView") : nullptr;
            const ItemLevel* item = view ? view->GetComponent<ItemLevel>() : nullptr;
            // An item without a cell or level view is skipped, so cells can be shorter than the
            // range from first to last.
            if (!item) continue;
            cells.push_back({{"name", cell->Name()},
                             {"level", item->infoLevel.level},
                             {"look", LookName(item->CurrentLook())},
                             {"stars", item->LitStars()},
                             {"glow", item->IsPulsing()},
                             {"shaking", item->IsShaking()}});
        }
    }
    l["cells"] = std::move(cells);
    s["levelSelect"] = std::move(l);
}

}  // namespace game

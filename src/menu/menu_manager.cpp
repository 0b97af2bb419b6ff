/*
 * Runs the main menu: its entrance, its buttons, its popups and the way into play. Start binds the
 * buttons, InitViews hides the parts, and the entrance_ sequence brings them in over one second.
 * Popups are looked up in popupHost when asked for, and a missing host or popup means that nothing
 * opens. Both TouchPlay and SelectLevel leave through HideView, which locks the menu before
 * loading the play scene.
 */
#include "screen/play_scene.h"
#include "menu/menu_manager.h"

#include <algorithm>

#include <fmt/format.h>

#include "audio/sound_manager.h"
#include "data/config.h"
#include "engine/app.h"
#include "engine/log.h"
#include "engine/node_tweens.h"
#include "engine/text_label.h"
#include "engine/tween_manager.h"
#include "data/daily_records.h"
#include "engine/scene.h"
#include "menu/daily_popup.h"
#include "menu/level_popup.h"
#include "menu/menu_ads.h"
#include "menu/menu_economy.h"
#include "data/cloud_save.h"
#include "menu/cloud_choice_popup.h"
#include "menu/cloud_popup.h"
#include "popups/rate_popup.h"
#include "menu/setting_popup.h"
#include "menu/star_chest_button.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "ui/popup_host.h"

namespace {
constexpr std::string_view kTag = "MenuManager";

void Bind(engine::WeakRef<FKUIButton>& button, MenuManager* menu, void (MenuManager::*touch)()) {
    if (FKUIButton* b = button.Get())
        b->OnPointerClickCallBack_Completed.AddListener(menu->AsTarget(), [menu, touch] { (menu->*touch)(); });
}

// Activates a part and pops it in by its view.
void ShowPart(engine::Node* n) {
    if (!n) return;
    // The node is activated before its view animates; a node without an FKUIView simply appears.
    n->SetActive(true);
    if (auto* v = n->GetComponent<FKUIView>()) v->ShowView();
}
engine::Node* NodeOf(const engine::WeakRef<FKUIButton>& b) { return b ? b->GetNode() : nullptr; }
}  // namespace

MenuManager* MenuManager::Of(const engine::Scene& scene) {
    engine::Node* n = scene.Find("MenuManager", false);
    return n && !n->IsDestroyed() ? n->GetComponent<MenuManager>() : nullptr;
}

void MenuManager::OnDestroy() {
    // The logo's float and the daily button's pulse loop without end, so they have to be stopped
    // here.
    entrance_.Kill();
    logoFloat_.Kill();
    dailyPulse_.Kill();
}

std::string MenuManager::LevelText(int currLevel) {
    // Once every level is won currLevel can lie past the last one: with 1000 levels, 1001 still
    // reads "Level: 1000".
    return fmt::format("Level: {}", std::clamp(currLevel, 1, Config::MAX_LEVEL));
}

void MenuManager::Start() {
    Bind(btnSetting, this, &MenuManager::TouchSetting);
    Bind(btnShop, this, &MenuManager::TouchShop);
    Bind(btnPlay, this, &MenuManager::TouchPlay);
    Bind(btnParty, this, &MenuManager::TouchParty);
    Bind(btnLevel, this, &MenuManager::TouchLevel);
    Bind(btnAddCoin, this, &MenuManager::OpenShopCoin);
    Bind(btnDaily, this, &MenuManager::TouchDaily);
    if (engine::TextLabel* t = txtLevel.Get()) t->SetText(LevelText(Config::currLevel));
    InitViews();
    menu_ads::ShowBanner();
    // Back from a daily win: the calendar opens over the menu.
    const engine::Scene* scene = GetNode()->GetScene();
    // The scene's arguments carry this request, so an ordinary entry to the menu leaves the
    // calendar closed.
    if (scene && scene->Arguments().Get<daily::ShowCalendar>()) OpenDailyPopup();
}

void MenuManager::InitViews() {
    if (engine::Node* lock = lockGroup.Get()) lock->SetActive(false);
    // A part added to this list stays hidden unless a step of InitViews_ShowView shows it again.
    for (engine::Node* n : {NodeOf(btnSetting), NodeOf(btnShop), coinGroup.Get(), NodeOf(btnPlay), NodeOf(btnParty),
                            NodeOf(btnLevel), NodeOf(btnChest), NodeOf(btnDaily), logo.Get()})
        if (n) n->SetActive(false);
    InitViews_ShowView();
}

void MenuManager::InitViews_ShowView() {
    // A sequence still running from an earlier call would show the parts a second time.
    entrance_.Kill();
    entrance_ = engine::Tweens().CreateSequence(AsTarget());
    entrance_.InsertCallback(0.1f, [this] {
        if (SoundManager::instance) SoundManager::instance->PlaySound_ShowView();
        ShowPart(NodeOf(btnSetting));
        ShowPart(coinGroup.Get());
    });
    entrance_.InsertCallback(0.3f, [this] {
        ShowPart(NodeOf(btnShop));
        ShowPart(NodeOf(btnChest));
    });
    entrance_.InsertCallback(0.45f, [this] { ShowPart(logo.Get()); });
    entrance_.InsertCallback(0.5f, [this] {
        ShowPart(NodeOf(btnLevel));
        ShowPart(NodeOf(btnDaily));
        // Comes after the button is shown, and fills in the day number, the check and the pulse.
        ShowDailyButton();
    });
    entrance_.InsertCallback(0.75f, [this] { ShowPart(NodeOf(btnPlay)); });
    entrance_.InsertCallback(1.0f, [this] {
        if (StarChestButton* chest = starChest.Get()) chest->SetAnimation();
    });
    entrance_.InsertCallback(1.0f, [this] {
        engine::Node* n = logo.Get();
        if (!n) return;
        // The target is taken from where the logo stands now, 0.55 s after it was shown. It drifts
        // 30 down in one second and back up in the next.
        logoFloat_ = engine::DOLocalMoveY(n, n->LocalPosition().y - 30, 1.0f)
                         .SetEase(engine::Ease::Linear)
                         .SetLoops(-1, engine::LoopType::Yoyo);
    });
}

void MenuManager::TouchSetting() { OpenSettingPopup(); }

void MenuManager::OpenSettingPopup() {
    if (PopupHost* host = popupHost.Get())
        if (auto* p = host->Get<SettingPopup>()) p->OpenSettingPopup();
}

void MenuManager::TouchShop() { OpenShopCoin(); }

void MenuManager::OpenShopCoin() {
    if (PopupHost* host = popupHost.Get()) menu_economy::OpenShop(*host);
}

void MenuManager::TouchLevel() { OpenPopupLevel(); }

void MenuManager::OpenPopupLevel() {
    engine::log::Info(kTag, "OpenPopupLevel");
    if (PopupHost* host = popupHost.Get())
        if (auto* p = host->Get<LevelPopup>()) p->ShowLevelPopup();
}

// Names no level, unlike SelectLevel, which hands its level to the play scene as an argument.
void MenuManager::TouchPlay() { HideView(); }

void MenuManager::HideView(engine::SceneArguments playArguments) {
    if (SoundManager::instance) SoundManager::instance->PlaySound_HideView();
    // The load is asynchronous and the menu stays up meanwhile, so the lock goes on first to keep
    // further taps from starting anything else.
    if (engine::Node* lock = lockGroup.Get()) lock->SetActive(true);
    engine::App::Get().Scenes().LoadSceneAsync(play_scene::kName, std::move(playArguments));
}

void MenuManager::SelectLevel(int levelSelect) { HideView(play_scene::Arguments{levelSelect}); }

void MenuManager::TouchDaily() { OpenDailyPopup(); }

void MenuManager::OpenDailyPopup() {
    if (PopupHost* host = popupHost.Get())
        if (auto* p = host->Get<DailyPopup>()) p->OpenDailyPopup();
}

// Reads the records afresh on each call, so calling it again brings the button up to date after a
// board is solved.
void MenuManager::ShowDailyButton() {
    const engine::CivilDate today = daily::Today();
    const bool solved = daily::Solved(daily::Load(), today);
    if (engine::TextLabel* t = txtDailyDay.Get()) t->SetText(std::to_string(today.day));
    if (engine::Node* check = dailyCheck.Get()) check->SetActive(solved);
    // Killed before the solved test, so a day solved since the last call loses its pulse.
    // Otherwise the button restarts from scale 1 and swells to 1.06 and back, 0.9 s each way.
    dailyPulse_.Kill();
    engine::Node* n = NodeOf(btnDaily);
    if (!n || solved) return;
    // A slow breath of the whole button while today's board waits.
    n->SetLocalScale({1, 1, 1});
    dailyPulse_ = engine::DOScale(n, 1.06f, 0.9f).SetEase(engine::Ease::InOutSine).SetLoops(-1, engine::LoopType::Yoyo).SetDelay(0.4f);
}

void MenuManager::TouchParty() {
    ++countHack;
    // Equality makes the switch and its log line happen on one tap only; later taps just raise the
    // count. Level cells read the mode when they are filled, so those already drawn keep their
    // look until then.
    if (countHack == COUNT_HACK_TAPS) {
        Config::isHackMode = true;
        engine::log::Info(kTag, "hack mode on");
    }
}

// The menu has nothing to show rewards with, so the call only logs how many there were.
void MenuManager::OpenRewardPopup(const std::vector<ConfigItemShopData>& rewards, bool, bool) {
    engine::log::Info(kTag, "no reward popup in the menu; {} rewards not shown", rewards.size());
}

// This and the next two act on a level in play, and the menu has none, so they only log.
void MenuManager::Revive() { engine::log::Info(kTag, "no level in the menu to revive"); }
void MenuManager::SetNextGame() { engine::log::Info(kTag, "no level in the menu to follow"); }
void MenuManager::SetReplayGame() { engine::log::Info(kTag, "no level in the menu to play again"); }

void MenuManager::OpenRatePopup() {
    if (PopupHost* host = popupHost.Get())
        if (auto* p = host->Get<RatePopup>()) p->OpenRatePopup();
}

void MenuManager::OpenCloudPopup() {
    if (PopupHost* host = popupHost.Get())
        if (auto* p = host->Get<CloudPopup>()) p->OpenCloudPopup();
}

// Can be called again at any time: each early return leaves the pending choice as it was, to be
// offered by a later call.
void MenuManager::OpenCloudChoiceIfDue() {
    PopupHost* host = popupHost.Get();
    if (!host || CloudSave::PendingChoice() == CloudSave::CHOICE::NONE) return;
    auto* choice = host->Get<CloudChoicePopup>();
    if (!choice || choice->IsOnScreen()) return;
    // Over the cloud popup (where a code was just claimed) but over nothing else.
    for (const std::string& name : host->OnScreen())
        if (name != "CloudPopup") return;
    // Reached only with an empty screen or with CloudPopup alone on it.
    choice->OpenCloudChoicePopup();
}

void MenuManager::OpenChestPopup(bool isFullStar) {
    PopupHost* host = popupHost.Get();
    // The callback may run after the menu's button is gone, so it holds a weak reference of its
    // own instead of the menu.
    engine::WeakRef<StarChestButton> chest = starChest;
    const bool opened = host && menu_economy::OpenChest(*host, isFullStar, [chest](bool) {
        if (StarChestButton* c = chest.Get()) c->ChestClosed();
    });
    // Nothing opened: the chest stays as it was, full and tappable.
    if (!opened)
        if (StarChestButton* c = chest.Get()) c->ChestClosed();
}

void MenuManager::TouchResetScene() {
    auto& scenes = engine::App::Get().Scenes();
    // Reloads whichever scene is active by its name, passing no arguments.
    scenes.LoadScene(scenes.ActiveName());
}

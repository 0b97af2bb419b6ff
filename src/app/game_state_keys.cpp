#include "app/game_state_keys.h"
#include "app/menu_state_keys.h"
#include "app/daily_state_keys.h"

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "ads/api.h"
#include "ads/ads_state.h"
#include "board/board_state.h"
#include "data/cloud_save.h"
#include "engine/text_entry.h"
#include "data/config.h"
#include "data/trusted_clock.h"
#include "engine/app.h"
#include "engine/audio.h"
#include "engine/pref_store.h"
#include "popups/count_down_time_group.h"
#include "popups/spin_button_manager.h"
#include "board/game_level_manager.h"
#include "screen/game_play_manager.h"
#include "screen/level_flow.h"
#include "screen/top_bar.h"
#include "ui/fk_ui_button.h"
#include "screen/star_group.h"
#include "ui/notification_popup.h"
#include "ui/popup_host.h"

namespace game {
namespace {

// The answers to "ads video" requests, for the state's ads.video key.
struct VideoProbe {
    int asked = 0;
    int answers = 0;
    std::optional<bool> last;
} videoProbe;

}  // namespace

void WriteGameState(nlohmann::json& s) {
    // The game screen of the scene being played, when it is the game scene: its play state,
    // board and top bar. Elsewhere play has not started (START) and the level is the stored one.
    const GamePlayManager* screen = GamePlayManager::Of(engine::App::Get().Scenes().Active());
    s["gameState"] = std::string(EnumName(screen ? screen->Play().gameState : GAME_STATE::START));
    s["level"] = screen ? screen->Play().level : Config::currLevel;
    s["coins"] = Config::currCoin;
    s["cloud"] = CloudSave::StateJson();
    // What the code field holds while it takes text (null while it does not).
    s["cloud"]["entry"] = engine::text_entry::Active() ? nlohmann::json(engine::text_entry::Text()) : nlohmann::json();
    s["boosters"] = {{"UNDO", Config::GetCount_ItemHelp(ITEMHELP_TYPE::UNDO)},
                     {"SUGGEST", Config::GetCount_ItemHelp(ITEMHELP_TYPE::SUGGEST)},
                     {"SHUFFLE", Config::GetCount_ItemHelp(ITEMHELP_TYPE::SHUFFLE)}};
    // The preference store as it stands, and how many saves went to disk so far.
    nlohmann::json stored = nlohmann::json::object();
    for (const auto& [key, value] : engine::Prefs().Values())
        if (key != CloudSave::TOKEN_KEY)  // the device's secret for the cloud is never shown
            std::visit([&, &k = key](const auto& v) { stored[k] = v; }, value);
    s["prefs"] = {{"writes", engine::Prefs().WriteCount()}, {"values", std::move(stored)}};
    WriteBoardState(s, screen ? screen->Flow().Board() : nullptr);
    if (const StarGroup* stars = screen ? screen->Top().starGroup : nullptr) {
        const StarGroup& g = *stars;
        s["stars"] = {{"score", std::round(double(g.score) * 100.0) / 100.0}, {"currStar", g.currStar}};
    }

    // Popups on screen in stacking order, from every screen's popup host.
    s["popups"] = PopupsOnScreen();

    // The free offers' waits, from the stored stamps and the rewards' clock (the cloud save
    // service's time once it answered, else the device clock), and what the spin button's
    // countdown shows (null while the free spin is due).
    nlohmann::json spin = {{"waitLeft", Config::GetSpinWaitLeft()}, {"countdown", nullptr}};
    if (screen)
        if (FKUIButton* b = screen->Top().btnWatchVideo.Get())
            if (auto* button = b->GetNode()->GetComponent<SpinButtonManager>())
                if (CountDownTimeGroup* c = button->countDownTimeGroup.Get(); c && c->GetNode()->ActiveInHierarchy())
                    if (engine::TextLabel* t = c->timeTxt.Get()) spin["countdown"] = t->Text();
    s["offers"] = {{"spin", std::move(spin)},
                   {"dailyGift", {{"waitLeft", Config::GetDaily_FreeCoin_WaitLeft()}}},
                   {"trustedClock", trusted_clock::IsKnown()}};

    // What happened since the previous `state` print; `expect` and `until` look without taking.
    s["toasts"] = NotificationPopup::RaisedTexts();
    s["sounds"] = engine::GetAudio().RequestedSounds();
    nlohmann::json events = nlohmann::json::array();
    for (const API::LoggedEvent& e : API::LoggedEvents()) {
        nlohmann::json data = nlohmann::json::object();
        nlohmann::json keys = nlohmann::json::array();  // the table's order, which "data" loses
        for (const auto& [k, v] : e.data) {
            data[k] = v;
            keys.push_back(k);
        }
        events.push_back({{"name", e.name}, {"data", std::move(data)}, {"keys", std::move(keys)}});
    }
    s["events"] = std::move(events);

    ads_state::Write(s);
    nlohmann::json probe = nlohmann::json::object();
    probe["asked"] = videoProbe.asked;
    probe["answers"] = videoProbe.answers;
    probe["last"] = videoProbe.last ? nlohmann::json(*videoProbe.last) : nlohmann::json(nullptr);
    s["ads"]["video"] = std::move(probe);
    WriteMenuState(s);
    WriteDailyState(s);
}

void StartNewStateLists() {
    std::vector<std::string> drop;
    NotificationPopup::DrainRaisedTexts(drop);
    engine::GetAudio().TakeRequestedSounds();
    API::TakeLoggedEvents();
}

bool RunGameCommand(const std::vector<std::string>& words, std::string& error) {
    if (!words.empty() && words[0] == "type") {
        // Typing into the field that asks for text, as a keyboard would.
        if (words.size() < 2) {
            error = "type takes the text to type";
            return false;
        }
        if (!engine::text_entry::Active()) {
            error = "no field is taking text";
            return false;
        }
        std::string text = words[1];
        for (std::size_t i = 2; i < words.size(); ++i) text += " " + words[i];
        engine::text_entry::Feed(text);
        return true;
    }
    if (words.empty() || words[0] != "ads") return false;
    if (ads_state::RunCommand(words, error)) return true;
    if (words.size() == 2 && words[1] == "video") {
        // What every watch-video button does before its own reward: no video, a toast; else the
        // video, with its answer kept for the state.
        if (!API::IsRewardVideoAvailable()) {
            NotificationPopup::AddNotification("No Video Available!");
            return true;
        }
        videoProbe.asked++;
        API::ShowRewardVideo([](bool ok) {
            videoProbe.answers++;
            videoProbe.last = ok;
        });
        return true;
    }
    if (words.size() == 2 && words[1] == "interstitial") {
        API::ShowInterstitial();
        return true;
    }
    error = "ads takes fill, none, reward complete, reward skip, video or interstitial";
    return false;
}

}  // namespace game

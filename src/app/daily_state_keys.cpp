/*
 * Gathers the daily puzzle's stored records, the date, the game screen's flow and the daily
 * popup's selection into one JSON object, which is built locally and stored in the state last.
 */
#include "app/daily_state_keys.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "data/daily_cloud.h"
#include "data/daily_records.h"
#include "engine/app.h"
#include "menu/daily_popup.h"
#include "screen/game_play_manager.h"
#include "screen/level_flow.h"
#include "ui/popup_host.h"

namespace game {

void WriteDailyState(nlohmann::json& s) {
    const daily::Records records = daily::Load();
    // Read once, so the date, streak, solved flag and fallback figures all refer to the same day
    // even if midnight passes meanwhile.
    const engine::CivilDate today = daily::Today();
    nlohmann::json solved = nlohmann::json::array();
    for (const auto& [date, result] : records.days) solved.push_back(engine::FormatCivilDate(date));
    // Each inner pair starts with a string, so the library builds an object here, not an array of
    // arrays.
    nlohmann::json todayJson = {{"solved", false}, {"seconds", nullptr}};
    if (auto it = records.days.find(today); it != records.days.end()) todayJson = {{"solved", true}, {"seconds", it->second.seconds}};
    nlohmann::json playing = false;
    // The game screen of the scene being played, if it is the game scene.
    const GamePlayManager* screen = GamePlayManager::Of(engine::App::Get().Scenes().Active());
    if (screen)
        if (const auto& d = screen->Flow().daily) playing = engine::FormatCivilDate(d->date);
    // The moves empty solved and todayJson, so neither may be read below; the null figures are
    // replaced in either branch.
    nlohmann::json out = {{"date", engine::FormatCivilDate(today)}, {"playing", playing}, {"solved", std::move(solved)},
                          {"streak", daily::StreakOn(records, today)}, {"today", std::move(todayJson)},
                          {"figures", nullptr}, {"pending", daily_cloud::PendingCount()}};
    // The figures of the day being played, else of today.
    if (screen && screen->Flow().daily)
        out["figures"] = daily_cloud::FiguresJson(screen->Flow().daily->date);
    else
        out["figures"] = daily_cloud::FiguresJson(today);
    // Without a popup on screen the key is absent, not null. Year 2025, month 3 gives "2025-03".
    if (PopupHost* host = PopupHost::Current())
        if (DailyPopup* p = host->Get<DailyPopup>(); p && p->IsOnScreen())
            out["calendar"] = {{"month", fmt::format("{:04}-{:02}", p->ShownMonth().year, p->ShownMonth().month)},
                               {"chosen", engine::FormatCivilDate(p->Chosen())}};
    s["daily"] = std::move(out);
}

}  // namespace game

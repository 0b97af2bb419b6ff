#pragma once
// The daily puzzle with the cloud save on: the day's result goes to the service, and the day's
// figures (how many solved it, the median time, how this player did) come back for the calendar
// and the daily win popup. Figures only, no names: the service keeps nothing of a player but the
// result.
//
// A result waits in the store under "cloudDaily" (a cloud key: it never travels with the save)
// until the service has answered it, so a win made offline goes up when the service answers.
// Only a day's first solve on that day is sent; the service refuses a second result of a day
// (409: the first stands) and a date more than a day from its own (400).
//
//   POST /v1/daily/YYYY-MM-DD {"seconds": s, "boosters": n}   -> 201 | 409 | 400
//   GET  /v1/daily/YYYY-MM-DD  -> {"players": n, "medianSeconds": m, "you": {"seconds": s, "fasterThan": 0.64} | null}
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/civil_date.h"

namespace daily_cloud {

inline constexpr std::string_view PENDING_KEY = "cloudDaily";
inline constexpr float RETRY_FIRST = 2;
inline constexpr float RETRY_MAX = 300;

struct You {
    int seconds = 0;
    double fasterThan = 0;  // the share of the other players slower than this one (0 .. 1)
};

struct Figures {
    int players = 0;
    int medianSeconds = 0;
    std::optional<You> you;
};

/// Keeps a day's first solve on its day for the service (nothing when the cloud save is off).
/// Call inside the win's store transaction.
void Submit(const engine::CivilDate& day, int seconds, int boosters);
/// Sends what waits and asks for what was asked (main thread, every frame; real seconds).
void Update(float realDt);
/// Asks the service for the day's figures (once at a time); FiguresOf gives them when they came.
void AskFigures(const engine::CivilDate& day);
std::optional<Figures> FiguresOf(const engine::CivilDate& day);
/// Results still waiting to go up.
int PendingCount();
/// "1,234 players solved it · you were faster than 64 %"; "" for no figures.
std::string FiguresText(const Figures& figures);
/// The state's daily.figures: the figures of day, or null.
nlohmann::json FiguresJson(const engine::CivilDate& day);
/// Forgets everything in memory (tests, a new process).
void ResetMemory();

}  // namespace daily_cloud

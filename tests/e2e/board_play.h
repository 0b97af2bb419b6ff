#pragma once
// Playing a board through the automation interface as a person does: the free tiles of a state,
// a tile that best completes a triple, and a level played out by tapping such tiles.
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game_process.h"

namespace e2e::board_play {

using nlohmann::json;

inline std::vector<json> FreeTiles(const json& s) {
    std::vector<json> out;
    for (const json& t : s["board"]["tiles"])
        if (t["touchable"].get<bool>() && !t["covered"].get<bool>()) out.push_back(t);
    return out;
}
inline std::map<int, int> TrayKinds(const json& s) {
    std::map<int, int> n;
    for (const json& t : s["tray"]) ++n[t["kind"].get<int>()];
    return n;
}
// A free tile that best completes a triple: the kind most present in the tray, then the
// kind with the most free tiles.
inline std::string PickForTriple(const json& s) {
    const auto tray = TrayKinds(s);
    std::map<int, int> free;
    const auto tiles = FreeTiles(s);
    for (const json& t : tiles) ++free[t["kind"].get<int>()];
    std::string best;
    int bestScore = -1;
    for (const json& t : tiles) {
        const int k = t["kind"].get<int>();
        const int inTray = tray.count(k) ? tray.at(k) : 0;
        const int score = inTray * 100 + (inTray + free[k] >= 3 ? 50 : 0) + free[k];
        if (score > bestScore) {
            bestScore = score;
            best = t["name"].get<std::string>();
        }
    }
    return best;
}
inline bool Contains(const json& list, const std::string& value) {
    for (const json& v : list)
        if (v == value) return true;
    return false;
}
inline const json* FindEvent(const std::vector<json>& events, const std::string& name) {
    for (const json& e : events)
        if (e["name"] == name) return &e;
    return nullptr;
}
// Plays the level to its end by taking free tiles; returns the final game state name and
// collects every event seen on the way.
inline std::string PlayOut(GameProcess& game, std::vector<json>& events, int maxTaps = 400) {
    for (int i = 0; i < maxTaps; ++i) {
        json s = game.State();
        if (s.is_discarded()) return "<no answer>";
        for (const json& e : s["events"]) events.push_back(e);
        const std::string state = s["gameState"];
        if (state == "WIN" || state == "LOSE") return state;
        const std::string tile = PickForTriple(s);
        if (tile.empty()) {
            game.Send("wait 0.5");
            continue;
        }
        game.Send("tap " + tile);
        game.Send("wait 0.6");
    }
    return "<too many taps>";
}
// A free tile of a kind the tray holds least of, so that no triple forms.
inline std::string PickAgainstTriple(const json& s) {
    const auto tray = TrayKinds(s);
    std::map<int, int> free;
    const auto tiles = FreeTiles(s);
    for (const json& t : tiles) ++free[t["kind"].get<int>()];
    std::string best;
    int bestScore = -1 << 30;
    for (const json& t : tiles) {
        const int k = t["kind"].get<int>();
        const int inTray = tray.count(k) ? tray.at(k) : 0;
        const int score = -inTray * 100 - free[k];
        if (score > bestScore) {
            bestScore = score;
            best = t["name"].get<std::string>();
        }
    }
    return best;
}
// Plays the level to a loss by never completing a triple; returns the final game state name.
inline std::string PlayToLose(GameProcess& game, int maxTaps = 100) {
    for (int i = 0; i < maxTaps; ++i) {
        const json s = game.State();
        if (s.is_discarded()) return "<no answer>";
        const std::string state = s["gameState"];
        if (state == "WIN" || state == "LOSE") return state;
        const std::string tile = state == "PLAYING" ? PickAgainstTriple(s) : std::string();
        if (tile.empty()) {
            game.Send("wait 0.5");
            continue;
        }
        game.Send("tap " + tile);
        game.Send("wait 0.4");
    }
    return "<too many taps>";
}
// Level 1's lesson: only its three tiles (floor 1, cells (0,0), (-1,0), (-2,0)) react; taps
// them in turn. Returns how many were found.
inline int PlayLevelOneLesson(GameProcess& game) {
    const json s = game.State();
    int found = 0;
    for (int x : {0, -1, -2})
        for (const json& t : s["board"]["tiles"])
            if (t["floor"] == 1 && t["cell"][0] == x && t["cell"][1] == 0) {
                game.Send("tap " + t["name"].get<std::string>());
                game.Send("wait 0.6");
                ++found;
            }
    return found;
}

}  // namespace e2e::board_play

#pragma once
// What the level bot measured, per level, and the files it writes: a CSV of every level and a
// Markdown page with the summary and the curve's bands checked against the measured curve.
#include <string>
#include <vector>

namespace level_bot {

struct LevelRow {
    int level = 0;
    int places = 0, floors = 0, kinds = 0;
    int deals = 0;          // deals played
    int winsBoosters = 0;   // won by the bot with a fresh stock of boosters
    int winsPlain = 0;      // won by the bot without boosters
    int boostersUsed = 0;   // over all deals
    int plainNoWin = 0;     // plain random deals (the first deal of each seed) with no win found
    int fairNoWin = 0;      // fair deals kept without a win found
    int dealsMade = 0;      // deals made by fair dealing, over all seeds
    int dealsMost = 0;      // the most deals one seed's fair deal made
    double slowestDealSeconds = 0;  // the longest fair deal of the level (with its checks), processor time
    int toothPosition = 0;  // 0 = relief ... 4 = hard
    bool boss = false;

    double RateBoosters() const { return deals ? double(winsBoosters) / deals : 0; }
    double RatePlain() const { return deals ? double(winsPlain) / deals : 0; }
};

// A mended level: as it was (generated with its old calibration step) and as it ships.
struct MendRows {
    LevelRow before, after;
};

struct RunInfo {
    int deals = 0;
    double seconds = 0;
    int jobs = 1;
};

std::string RowLine(const LevelRow& row);
std::string Summary(const std::vector<LevelRow>& rows, const RunInfo& info);
std::string WriteCsv(const std::vector<LevelRow>& rows);
std::string WriteMarkdown(const std::vector<LevelRow>& rows, const RunInfo& info, const std::vector<MendRows>& mends = {});

}  // namespace level_bot

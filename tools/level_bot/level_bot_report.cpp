#include "level_bot_report.h"

#include <fmt/format.h>

#include <algorithm>

#include "rules/board_deal.h"

namespace level_bot {

namespace {

struct Group {
    int levels = 0, deals = 0, winsB = 0, winsP = 0, plainNoWin = 0, fairNoWin = 0;
    double minB = 1, minP = 1;
    void Add(const LevelRow& r) {
        ++levels;
        deals += r.deals;
        winsB += r.winsBoosters;
        winsP += r.winsPlain;
        plainNoWin += r.plainNoWin;
        fairNoWin += r.fairNoWin;
        minB = std::min(minB, r.RateBoosters());
        minP = std::min(minP, r.RatePlain());
    }
    double B() const { return deals ? 100.0 * winsB / deals : 0; }
    double P() const { return deals ? 100.0 * winsP / deals : 0; }
};

const char* Role(const LevelRow& r) {
    if (r.level == 1) return "tutorial";
    if (r.level <= 4) return "lesson";
    if (r.boss) return "boss";
    if (r.toothPosition == 4) return "hard";
    if (r.toothPosition == 0) return "relief";
    return "";
}

}  // namespace

std::string RowLine(const LevelRow& r) {
    return fmt::format("level {:4}: {:3} places {} floors {:2} kinds: won {:3.0f}% with boosters, {:3.0f}% without; "
                       "{} of {} plain deals without a win, {} fair",
                       r.level, r.places, r.floors, r.kinds, 100 * r.RateBoosters(), 100 * r.RatePlain(), r.plainNoWin, r.deals,
                       r.fairNoWin);
}

std::string Summary(const std::vector<LevelRow>& rows, const RunInfo& info) {
    Group all;
    for (const LevelRow& r : rows) all.Add(r);
    const double games = 2.0 * all.deals;
    return fmt::format("level_bot: {} levels x {} deals in {:.1f} s ({} jobs, {:.0f} games a second a job, deal checks included): "
                       "won {:.1f}% with boosters, {:.1f}% without; {} of {} plain deals had no win found, {} after fair deals\n",
                       all.levels, info.deals, info.seconds, info.jobs, info.seconds > 0 ? games / info.seconds / info.jobs : 0, all.B(),
                       all.P(), all.plainNoWin, all.deals, all.fairNoWin);
}

std::string WriteCsv(const std::vector<LevelRow>& rows) {
    std::string out =
        "level,places,floors,kinds,tooth_position,boss,deals,win_rate_boosters,win_rate_no_boosters,boosters_per_game,"
        "plain_deals_without_win,fair_deals_without_win,deals_per_fair_deal,most_deals_of_a_fair_deal\n";
    for (const LevelRow& r : rows)
        out += fmt::format("{},{},{},{},{},{},{},{:.3f},{:.3f},{:.2f},{},{},{:.2f},{}\n", r.level, r.places, r.floors, r.kinds,
                           r.toothPosition, r.boss ? 1 : 0, r.deals, r.RateBoosters(), r.RatePlain(),
                           r.deals ? double(r.boostersUsed) / r.deals : 0, r.plainNoWin, r.fairNoWin,
                           r.deals ? double(r.dealsMade) / r.deals : 0, r.dealsMost);
    return out;
}

std::string WriteMarkdown(const std::vector<LevelRow>& rows, const RunInfo& info, const std::vector<MendRows>& mends) {
    if (rows.empty()) return "# Level bot\n\nNo level was played.\n";
    Group all, first20, boss, hard, relief, middle;
    double worstB = 1;
    int worstLevel = 0;
    int bossAbove = 0, bossCount = 0, hardAbove = 0, hardCount = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const LevelRow& r = rows[i];
        all.Add(r);
        if (r.level <= 20) first20.Add(r);
        if (r.RateBoosters() < worstB) worstB = r.RateBoosters(), worstLevel = r.level;
        if (r.level <= 4) continue;
        if (r.boss) boss.Add(r);
        else if (r.toothPosition == 4) hard.Add(r);
        else if (r.toothPosition == 0) relief.Add(r);
        else middle.Add(r);
        // A hard or boss level against the two levels either side of it, without boosters.
        if ((r.boss || r.toothPosition == 4) && i >= 2 && i + 2 < rows.size()) {
            double around = 0;
            for (size_t j : {i - 2, i - 1, i + 1, i + 2}) around += rows[j].RatePlain();
            around /= 4;
            if (r.boss) {
                ++bossCount;
                bossAbove += r.RatePlain() < around;
            } else {
                ++hardCount;
                hardAbove += r.RatePlain() < around;
            }
        }
    }
    std::string out;
    out += "# Level bot\n\n";
    out += "Written by `tools/level_bot` (`level_bot --csv docs/level_bot.csv --md docs/level_bot.md`); do not edit by hand. ";
    out += "Rebuild this page, the CSV and the plot `docs/level_bot.png` with one command:\n\n";
    out += "    cmake --build build/default --target level_bot_docs\n\n";
    out += fmt::format(
        "The bot plays every level on the rules model (`src/rules/board_rules.h`), {} deals a level, each deal from its own seed "
        "and dealt as the game deals it, fair deals on. It plays as a player who sees the kinds of the free tiles only: a "
        "covered tile shows where it lies, not what it is (its choice is described in `tools/level_bot/bot_player.h`). Each "
        "deal is played twice: with the boosters of a fresh player (3 Undo from level 2, 4 hints from level 3, 4 Shuffle from "
        "level 4) and without boosters. The run took {:.1f} s on {} threads.\n\n",
        info.deals, info.seconds, info.jobs);
    out += "![win rate per level](level_bot.png)\n\n";
    out += "## The curve against its bands\n\n";
    out += "| | won with boosters | won without boosters |\n|---|---|---|\n";
    out += fmt::format("| all levels | {:.1f} % | {:.1f} % |\n", all.B(), all.P());
    out += fmt::format("| levels 1-20 | {:.1f} % (lowest level {:.0f} %) | {:.1f} % (lowest level {:.0f} %) |\n", first20.B(),
                       100 * first20.minB, first20.P(), 100 * first20.minP);
    out += fmt::format("| relief levels (after each hard one) | {:.1f} % | {:.1f} % |\n", relief.B(), relief.P());
    out += fmt::format("| middle of the tooth | {:.1f} % | {:.1f} % |\n", middle.B(), middle.P());
    out += fmt::format("| hard levels (every 5th) | {:.1f} % | {:.1f} % |\n", hard.B(), hard.P());
    out += fmt::format("| boss levels (every 50th) | {:.1f} % | {:.1f} % |\n\n", boss.B(), boss.P());
    out += fmt::format("The lowest win rate with boosters is {:.0f} % (level {}). Without boosters, {} of {} hard levels and {} of {} "
                       "boss levels are won less often than the two levels either side of them.\n\n",
                       100 * worstB, worstLevel, hardAbove, hardCount, bossAbove, bossCount);
    const LevelRow* most = &rows.front();
    const LevelRow* slowest = &rows.front();
    int dealsMade = 0;
    for (const LevelRow& r : rows) {
        if (r.dealsMost > most->dealsMost) most = &r;
        if (r.slowestDealSeconds > slowest->slowestDealSeconds) slowest = &r;
        dealsMade += r.dealsMade;
    }
    out += "## Fair deals\n\n";
    out += fmt::format(
        "Of the {} plain random deals (the first deal of each seed, as the board dealt before fair deals) the solver found no win "
        "for {} ({:.2f} %). Fair deals deal again until the solver finds a win: {} of the deals kept have no win found. A fair "
        "deal made {:.3f} deals on average and {} at most (level {}); the slowest took {:.1f} ms of processor time with its "
        "checks (level {}), against the {:.0f} ms a level's start may spend on it "
        "(`rules::FAIR_DEAL_BUDGET_SECONDS`).\n\n",
        all.deals, all.plainNoWin, all.deals ? 100.0 * all.plainNoWin / all.deals : 0, all.fairNoWin,
        all.deals ? double(dealsMade) / all.deals : 0, most->dealsMost, most->level, 1000 * slowest->slowestDealSeconds, slowest->level,
        1000 * rules::FAIR_DEAL_BUDGET_SECONDS);
    if (!mends.empty()) {
        out += "## Levels mended for fair deals\n\n";
        out += "Every level keeps at least half of its plain random deals winnable: a layout that loses most of them is mended "
               "(`level_bot --calibrate` skips the calibration steps that fall short; the old steps are listed in "
               "`tools/level_bot/level_mends.h`), so fair deals only ever deal a few times. Each mended level is played here "
               "as it was, generated with its old step, and as it ships, on the same seeds.\n\n";
        out += "| level | | places | floors | kinds | plain deals with a win | won with boosters | won without | deals per fair deal (most) |\n"
               "|---|---|---|---|---|---|---|---|---|\n";
        for (const MendRows& m : mends) {
            for (const LevelRow* r : {&m.before, &m.after})
                out += fmt::format("| {} | {} | {} | {} | {} | {} of {} | {:.0f} % | {:.0f} % | {:.2f} ({}) |\n", r->level,
                                   r == &m.before ? "before" : "after", r->places, r->floors, r->kinds, r->deals - r->plainNoWin,
                                   r->deals, 100 * r->RateBoosters(), 100 * r->RatePlain(),
                                   r->deals ? double(r->dealsMade) / r->deals : 0, r->dealsMost);
        }
        out += "\n";
    }
    out += "## By 100 levels\n\n";
    out += "| levels | won with boosters | lowest level | won without | lowest level | plain deals without a win |\n"
           "|---|---|---|---|---|---|\n";
    for (size_t b = 0; b * 100 < rows.size(); ++b) {
        Group g;
        for (size_t i = b * 100; i < rows.size() && i < (b + 1) * 100; ++i) g.Add(rows[i]);
        out += fmt::format("| {}-{} | {:.1f} % | {:.0f} % | {:.1f} % | {:.0f} % | {} of {} |\n", rows[b * 100].level,
                           rows[std::min(rows.size(), (b + 1) * 100) - 1].level, g.B(), 100 * g.minB, g.P(), 100 * g.minP,
                           g.plainNoWin, g.deals);
    }
    out += "\n## Levels\n\nLevels 1-60, then every tenth level and the boss levels; every level is in `docs/level_bot.csv`.\n\n";
    out += "| level | places | floors | kinds | role | won with boosters | won without | plain deals without a win |\n"
           "|---|---|---|---|---|---|---|---|\n";
    for (const LevelRow& r : rows) {
        if (!(r.level <= 60 || r.level % 10 == 0)) continue;
        out += fmt::format("| {} | {} | {} | {} | {} | {:.0f} % | {:.0f} % | {} |\n", r.level, r.places, r.floors, r.kinds, Role(r),
                           100 * r.RateBoosters(), 100 * r.RatePlain(), r.plainNoWin);
    }
    return out;
}

}  // namespace level_bot

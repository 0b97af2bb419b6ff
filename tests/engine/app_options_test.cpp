// The command line: the engine's flags parsed strictly, the game's own flags (--level, --daily)
// taken off the line with their values for the game, which reads them against what it has.
#include "engine/app_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_options.h"

namespace {

// Runs a command line through both parsers in turn and keeps what each gave. Parse hands the words
// to the engine first, with the list of flags it should set aside, and only if that succeeds lets
// the game read its own flags from the result. Both write to the same error string, so a test can
// check the message without knowing which of them refused.
struct Parsed {
    std::optional<engine::AppOptions> app;
    std::optional<game::GameOptions> game;
    std::string error;
};

Parsed Parse(std::vector<std::string> args) {
    // The program name takes the first place, as in a real argv.
    args.insert(args.begin(), "tiletrio");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change from here on.
    for (std::string& a : args) argv.push_back(a.data());
    Parsed p;
    p.app = engine::ParseAppOptions(int(argv.size()), argv.data(), p.error, game::kGameFlags);
    if (p.app) p.game = game::ParseGameOptions(*p.app, p.error);
    return p;
}

TEST(CommandLine, TheGamesFlagsReachTheGameAndAreReadThere) {
    struct Case {
        std::vector<std::string> args;
        std::optional<int> level;
        std::string daily;    // as written; empty: none
        std::string error;    // a part of the error line; empty: none
    };
    // The refusals come from both stages: an unknown option such as --levels stops the engine's
    // parser, while a level of 1001 is a well formed flag that fails against the range of the
    // game.
    const Case cases[] = {
        {{"--scene", "Play", "--level", "995"}, 995, "", ""},
        {{"--level", "1", "--seed", "7"}, 1, "", ""},
        {{"--daily", "2026-06-10", "--scene", "Play"}, std::nullopt, "2026-06-10", ""},
        {{"--level", "1000"}, 1000, "", ""},
        {{"--level", "1001"}, std::nullopt, "", "--level takes a level from 1 to 1000, not 1001"},
        {{"--level", "0"}, std::nullopt, "", "--level takes a level number, not '0'"},
        {{"--level", "+3"}, std::nullopt, "", "--level takes a level number, not '+3'"},
        {{"--level", "3x"}, std::nullopt, "", "--level takes a level number, not '3x'"},
        {{"--level"}, std::nullopt, "", "--level needs a value"},
        {{"--daily", "2026-02-30"}, std::nullopt, "", "--daily takes a date YYYY-MM-DD, not '2026-02-30'"},
        {{"--levels", "3"}, std::nullopt, "", "unknown option --levels"},
        {{"--seed", "-1"}, std::nullopt, "", "--seed takes a whole number"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const Parsed p = Parse(c.args);
        if (!c.error.empty()) {
            // Either result may be the empty one, depending on which parser refused.
            EXPECT_FALSE(p.app && p.game);
            EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
            continue;
        }
        ASSERT_TRUE(p.app && p.game) << p.error;
        // Compares two optionals, so a row with nullopt also checks that no level was set.
        EXPECT_EQ(p.game->level, c.level);
        // Formats the parsed date back to text: it must read as it was written, and no date gives
        // the empty string of the table.
        EXPECT_EQ(p.game->daily ? engine::FormatCivilDate(*p.game->daily) : std::string(), c.daily);
    }
}

TEST(CommandLine, TheUsageLineNamesTheGamesFlags) {
    const Parsed p = Parse({"--help"});
    // Help counts as no options: the usage text comes back through the error string and the caller
    // has nothing to run.
    EXPECT_FALSE(p.app);
    // rfind from position 0 can match only at the start, so this means "begins with".
    EXPECT_EQ(p.error.rfind("usage: tiletrio ", 0), 0u) << p.error;
    for (const char* part : {"[--level N]", "[--daily YYYY-MM-DD]", "[--scene NAME]", "[--script FILE|-]"})
        EXPECT_NE(p.error.find(part), std::string::npos) << part << " in " << p.error;
}

}  // namespace

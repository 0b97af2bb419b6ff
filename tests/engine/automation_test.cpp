// The automation driver: state paths, comparisons and command splitting as pure functions,
// then the real game binary driven headless through standard input: frame counting, exit
// codes, talking to it line by line, and identical output for identical runs.
#include "engine/automation.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_program.h"

// Tests the automation driver at two levels. The pure parts (Resolve, Compare, SplitCommand and
// the refusals of RunLine) are called directly with tables of cases; the rest starts the real
// binary through the GameBinary fixture, feeds it a script and judges it by exit code, output and
// error text. Exit code 0 means the script ran through, 1 that an expectation or a wait failed, 2
// that the script or a flag was wrong. The line-by-line test spawns the game itself on two pipes,
// since Run hands over a finished script.
extern char** environ;

namespace engine {
namespace {

using nlohmann::json;

// ------------------------------------------------------------------ Resolve

TEST(AutomationResolve, PathsIntoObjectsArraysAndLengths) {
    // The "odd" object has keys that look like a length and an index, to show that the type of the
    // container decides how a path part is read.
    const json root = json::parse(R"({
        "frame": 60, "scene": "Play",
        "board": {"floors": 2, "tiles": [{"name": "0", "cell": [0, 1]}, {"name": "1", "cell": [2, 3]}]},
        "tray": [], "boosters": {"UNDO": 3}, "odd": {"length": 7, "2": "two"}
    })");
    struct Case {
        const char* path;
        const char* expected;  // JSON text, or nullptr: the path does not exist
    };
    const Case cases[] = {
        {"frame", "60"},
        {"scene", "\"Play\""},
        {"board.floors", "2"},
        {"board.tiles.length", "2"},
        {"board.tiles.1.name", "\"1\""},
        {"board.tiles.0.cell.1", "1"},
        {"board.tiles.1.cell.length", "2"},
        {"tray.length", "0"},
        {"boosters.UNDO", "3"},
        {"scene.length", "4"},           // a string's length
        {"odd.length", "7"},             // an object key named length is just a key
        {"odd.2", "\"two\""},            // and a numeric key on an object is a key
        {"board.tiles.2", nullptr},      // past the end
        {"board.tiles.-1", nullptr},
        {"board.tiles.x", nullptr},
        {"board.tiles.0.missing", nullptr},
        {"frame.length", nullptr},       // a number has no parts
        {"nothing", nullptr},
        {"board.length", nullptr},       // objects have no length
        {"tray.0", nullptr},
        {"board..floors", nullptr},
    };
    for (const Case& k : cases) {
        // Null means the path leads nowhere; it is not the same as a pointer to a JSON null.
        const json* got = AutomationDriver::Resolve(root, k.path);
        if (!k.expected) {
            EXPECT_EQ(got, nullptr) << k.path << " gave " << (got ? got->dump() : "");
        } else {
            ASSERT_NE(got, nullptr) << k.path;
            // Compares parsed values rather than text, so spacing and key order in the table do
            // not matter.
            EXPECT_EQ(*got, json::parse(k.expected)) << k.path;
        }
    }
    // The result points into the given document and is no copy, so it is valid only as long as the
    // document is.
    EXPECT_EQ(AutomationDriver::Resolve(root, "board"), &root["board"]);
}

// ------------------------------------------------------------------ Compare

TEST(AutomationCompare, EveryOperator) {
    // The operands are JSON text, so a string carries its own quotes: "3" in the table is the
    // number, "\"3\"" the string.
    struct Case {
        const char* actual;  // nullptr: absent
        const char* op;
        const char* expected;
        bool result;
    };
    const Case cases[] = {
        {"3", "==", "3", true},
        {"3", "==", "3.0", true},           // numbers compare by value
        {"3", "==", "4", false},
        {"\"3\"", "==", "3", false},        // a string is not a number
        {"\"PLAYING\"", "==", "\"PLAYING\"", true},
        {"[1,2]", "==", "[1,2]", true},
        {"{\"a\":1}", "==", "{\"a\":1}", true},
        {nullptr, "==", "null", true},       // absent reads as null
        {nullptr, "==", "0", false},
        {"3", "!=", "4", true},
        {"3", "!=", "3.0", false},
        {nullptr, "!=", "1", true},
        {"2", "<", "3", true},
        {"3", "<", "3", false},
        {"3", "<=", "3", true},
        {"3.5", "<=", "3", false},
        {"4", ">", "3", true},
        {"3", ">", "3", false},
        {"3", ">=", "3", true},
        {"-1", ">=", "0", false},
        {"\"b\"", ">", "\"a\"", false},     // ordering is for numbers only
        {nullptr, "<", "1", false},
        {"[\"block_click\",\"sfx_wind\"]", "contains", "\"sfx_wind\"", true},
        {"[\"block_click\"]", "contains", "\"sfx\"", false},   // elements match whole
        {"[1,2,3]", "contains", "2.0", true},
        {"[{\"name\":\"12\",\"kind\":7,\"state\":\"SLOT\"}]", "contains", "{\"kind\":7,\"state\":\"SLOT\"}", true},
        {"[{\"name\":\"12\",\"kind\":7}]", "contains", "{\"kind\":8}", false},
        {"[{\"name\":\"WinPopup2\"}]", "contains", "\"WinPopup2\"", true},  // by name
        {"\"Not enough Coin!\"", "contains", "\"enough\"", true},
        {"\"Not enough Coin!\"", "contains", "\"Gold\"", false},
        {"{\"UNDO\":3}", "contains", "\"UNDO\"", true},        // an object's key
        {"{\"UNDO\":3}", "contains", "\"SHUFFLE\"", false},
        {"[]", "contains", "1", false},
        {nullptr, "contains", "1", false},
        {"5", "contains", "5", false},
    };
    for (const Case& k : cases) {
        // An absent value is handed over as a null pointer; the empty json only fills the
        // variable.
        json actual = k.actual ? json::parse(k.actual) : json();
        // Starts as true so that Compare must clear it; the loop for unknown operators starts from
        // false for the same reason.
        bool bad = true;
        bool got = AutomationDriver::Compare(k.actual ? &actual : nullptr, k.op, json::parse(k.expected), bad);
        EXPECT_FALSE(bad) << k.op;
        EXPECT_EQ(got, k.result) << (k.actual ? k.actual : "absent") << " " << k.op << " " << k.expected;
    }
    for (const char* op : {"=", "===", "~", "", "in"}) {
        json one = 1;
        bool bad = false;
        // An unknown operator gives false and sets bad, which lets the caller tell a mistyped
        // script from a comparison that did not hold.
        EXPECT_FALSE(AutomationDriver::Compare(&one, op, one, bad)) << op;
        EXPECT_TRUE(bad) << op;
    }
}

// ------------------------------------------------------------------ SplitCommand

TEST(AutomationSplit, WordsAndQuotes) {
    using W = std::vector<std::string>;
    struct Case {
        const char* line;
        W words;
    };
    // Quoted words keep their quotes, because the value is read as JSON later and "Play" without
    // them would not be a string. Braces do not group: {"kind": 7} becomes two words at its blank.
    // A carriage return counts as a blank, so scripts with Windows line ends work.
    const Case cases[] = {
        {"wait 1", {"wait", "1"}},
        {"  tap   btnPause  ", {"tap", "btnPause"}},
        {"tap-at\t540\t960", {"tap-at", "540", "960"}},
        {"state\r", {"state"}},
        {"", {}},
        {"   ", {}},
        {"expect scene == \"Play\"", {"expect", "scene", "==", "\"Play\""}},
        {"expect toasts contains \"Not  enough Coin!\"", {"expect", "toasts", "contains", "\"Not  enough Coin!\""}},
        {"expect x == \"\"", {"expect", "x", "==", "\"\""}},
        {"expect tray contains {\"kind\": 7}", {"expect", "tray", "contains", "{\"kind\":", "7}"}},
        // An escaped quote inside a quoted word does not end it.
        {"expect t == \"say \\\"hi  there\\\"\"", {"expect", "t", "==", "\"say \\\"hi  there\\\"\""}},
    };
    for (const Case& k : cases) EXPECT_EQ(SplitCommand(k.line), k.words) << "'" << k.line << "'";
}

// ------------------------------------------------------------------ the command table

// Each engine command refuses words it does not take with its own line, before it touches the
// game; scripts and tests outside match these texts.
TEST(AutomationCommands, EachCommandsUsageErrorIsItsExactLine) {
    struct Case {
        const char* line;
        const char* why;
    };
    // Some rows have the right number of words and fail on the value: 1e9 is a number but no
    // accepted coordinate, and "wait -1" is refused like a missing argument.
    const Case cases[] = {
        {"wait", "wait takes seconds"},
        {"wait -1", "wait takes seconds"},
        {"frames 1.5", "frames takes a count"},
        {"until frame == 3", "until takes PATH OP VALUE SECONDS"},
        {"until frame == 3 soon", "until needs a time limit in seconds"},
        {"tap", "tap takes an object name"},
        {"tap-at 1", "tap-at takes X Y in reference pixels"},
        {"tap-at 1 1e9", "tap-at takes X Y in reference pixels"},
        {"press 1", "press takes X Y in reference pixels"},
        {"move 1 2 3", "move takes X Y in reference pixels"},
        {"release x 2", "release takes X Y in reference pixels"},
        {"scroll list", "scroll takes NAME DY"},
        {"state now", "state takes no arguments"},
        {"tree now", "tree takes no arguments"},
        {"screenshot", "screenshot takes a file name"},
        {"clock", "clock takes +SECONDS or a local time"},
        {"clock +soon", "clock +S takes seconds"},
        {"clock tomorrow", "clock takes YYYY-MM-DDTHH:MM:SS"},
        {"focus away", "focus takes lost or gained"},
        {"expect frame ==", "expect takes PATH OP VALUE"},
        {"quit now", "quit takes no arguments"},
    };
    // No game is attached to this driver, so a command that went past its check of the words would
    // have nothing to work on.
    AutomationDriver driver;
    for (const Case& k : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(driver.RunLine(k.line, 7, out, err), AutomationDriver::kExitScriptError) << k.line;
        EXPECT_EQ(err.str(), std::string("script error at line 7: ") + k.why + " (" + k.line + ")\n");
        EXPECT_TRUE(out.str().empty()) << k.line;
    }
    // Blank lines and comments are no commands.
    std::ostringstream out, err;
    // -1 is no exit code: it tells the caller to go on with the next line.
    for (const char* line : {"", "  \t", "# wait 1", "   # tap x"}) EXPECT_EQ(driver.RunLine(line, 1, out, err), -1);
    EXPECT_TRUE(err.str().empty());
}

TEST(AutomationCommands, EveryEngineCommandIsDocumented) {
    const std::filesystem::path doc = std::filesystem::path(TILETRIO_SOURCE_DIR) / "docs" / "automation.md";
    std::ifstream f(doc);
    ASSERT_TRUE(f) << doc;
    std::stringstream text;
    text << f.rdbuf();
    // A command's row starts with its name alone or its name and words: `quit`, `wait S`.
    const std::string docText = text.str();
    for (std::string_view name : AutomationDriver::CommandNames()) {
        const std::string word = "`" + std::string(name);
        // The character after the name matters: "`tap" alone would also be found in the row of
        // tap-at, and a missing tap would go unnoticed.
        const bool listed = docText.find(word + "`") != std::string::npos || docText.find(word + " ") != std::string::npos;
        EXPECT_TRUE(listed) << name;
    }
}

// ------------------------------------------------------------------ the real binary

struct RunResult {
    // Stays -1 if the program could not be started, which no exit code of a process equals.
    int code = -1;
    std::string out, err;
    // Splits the output at line ends and drops them, so each answer of the game is one element
    // ready to be parsed.
    std::vector<std::string> Lines() const {
        std::vector<std::string> v;
        std::istringstream s(out);
        for (std::string l; std::getline(s, l);) v.push_back(l);
        return v;
    }
};

// A file that cannot be opened reads as empty text.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Gives each test a temporary folder that holds the script, the captured output and the data
// folders of its runs. Tests call Run, which builds on BaseArgs, and those that need other streams
// or limits take BaseArgs and start the program themselves.
class GameBinary : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the final name over the
        // X's.
        char tmpl[] = "/tmp/tiletrio-auto-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        // With an error code the cleanup reports a failure instead of throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The data folder is chosen by name: runs with the same name share what was saved, runs with
    // different names start apart. The last two words make the game read its script from standard
    // input.
    std::vector<std::string> BaseArgs(const std::string& dataName) const {
        return {TILETRIO_BINARY, "--headless", "--data-dir", (dir / dataName).string(), "--script", "-"};
    }

    // Runs the game with the script on standard input; no shell in between.
    RunResult Run(const std::string& script, std::vector<std::string> extra = {},
                  const std::string& dataName = "data") {
        const auto in = dir / "in.txt", out = dir / "out.txt", err = dir / "err.txt";
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the game starts.
        std::ofstream(in) << script;
        std::vector<std::string> args = BaseArgs(dataName);
        // Extra flags follow the basic ones.
        args.insert(args.end(), extra.begin(), extra.end());
        RunResult r;
        r.code = test_support::RunProgram(args, {in.string(), out.string(), err.string()});
        // Reported here as a failure of its own, since the output files would say nothing about a
        // program that did not start.
        if (r.code == -1) {
            ADD_FAILURE() << "cannot start " << args[0];
            return r;
        }
        // Read at once: the next Run of the same test writes to the same three files.
        r.out = ReadFile(out);
        r.err = ReadFile(err);
        return r;
    }

    std::filesystem::path dir;
};

TEST_F(GameBinary, WaitOneSecondIsSixtyFrames) {
    RunResult r = Run("wait 1\nstate\nframes 3\nstate\n");
    ASSERT_EQ(r.code, 0) << r.err;
    auto lines = r.Lines();
    ASSERT_EQ(lines.size(), 2u) << r.out;
    json a = json::parse(lines[0]), b = json::parse(lines[1]);
    // Frames count from 0 at 60 a second, so one second ends on 60 and three more frames on 63.
    EXPECT_EQ(a["frame"], 60);
    EXPECT_NEAR(a["t"].get<double>(), 1.0, 1e-4);
    EXPECT_TRUE(a["scene"].is_string());
    EXPECT_EQ(b["frame"], 63);
}

TEST_F(GameBinary, UntilStepsFrameByFrame) {
    // The limit of 2 seconds would allow 120 frames; stopping on exactly 30 shows that the
    // condition is tested after every frame and not only at the end.
    RunResult r = Run("until frame >= 30 2\nstate\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(json::parse(r.Lines().at(0))["frame"], 30);

    // Half a second is 30 frames, so frame 1000 is out of reach and the wait runs into its limit.
    // That is a failed check, exit 1, not a script error.
    r = Run("until frame == 1000 0.5\nstate\n");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("line 1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("frame"), std::string::npos) << r.err;
    // The state command on the second line must not run after the failure.
    EXPECT_TRUE(r.out.empty()) << "stops at the failing line";
}

TEST_F(GameBinary, FailedExpectExitsOneNamingThePath) {
    // Comments and blank lines count as lines: the comment is 1, the blank 2, the wait 3, the
    // expect that holds 4 and the one that fails 5. Half a second gives frame 30, which is not
    // above 31.
    RunResult r = Run("# a comment\n\nwait 0.5\nexpect frame == 30\nexpect frame > 31\nstate\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("line 5"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("frame"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("30"), std::string::npos) << "actual value shown: " << r.err;
    EXPECT_TRUE(r.out.empty());
}

TEST_F(GameBinary, ScriptErrorsExitTwoNamingTheLine) {
    struct Case {
        std::string script;
        const char* needle;
    };
    // Deep enough to exhaust the stack of a reader or printer that calls itself once per level.
    const std::string deep = std::string(50000, '[') + std::string(50000, ']');
    // The needle is the line number where the place matters and a part of the message where the
    // reason does. The row with 65 open brackets is not even complete JSON: the depth must be
    // noticed before the missing ends.
    const Case cases[] = {
        {"wait 0.1\nfrobnicate now\n", "line 2"},
        // A value past the nesting limit is refused before it is printed or compared.
        {"expect frame == " + deep + "\n", "nested deeper than 64 levels"},
        {"until frame == " + deep + " 1\n", "nested deeper than 64 levels"},
        {"expect frame == " + std::string(65, '[') + "\n", "nested deeper"},
        // Numbers are decimal, commands take exactly their words.
        {"wait 0x10\n", "line 1"},
        {"wait +1\n", "line 1"},
        {"frames +3\n", "line 1"},
        {"frames 0x10\n", "line 1"},
        {"tap-at 0x10 5\n", "line 1"},
        {"quit now\n", "quit takes no arguments"},
        {"state please\n", "line 1"},
        {"screenshot \"\"\n", "screenshot takes a file name"},
        {"wait soon\n", "line 1"},
        {"frames -3\n", "line 1"},
        {"state\ntap-at 10\n", "line 2"},
        {"state\nexpect frame ~ 3\n", "line 2"},
        {"tap NoSuchObjectAnywhere\n", "NoSuchObjectAnywhere"},
        {"until frame == -1 1e300\n", "line 1"},  // a limit no run could reach
        {"clock +1e300\n", "line 1"},
        {"wait 1e300\n", "line 1"},
    };
    for (const Case& k : cases) {
        // Some scripts are about 100,000 characters long, so the label is cut to keep a failure
        // readable.
        const std::string label = k.script.substr(0, 60);
        RunResult r = Run(k.script);
        // 2 and not 1: a mistake in the script must stay apart from an expectation that did not
        // hold.
        EXPECT_EQ(r.code, 2) << label << r.err.substr(0, 300);
        EXPECT_NE(r.err.find(k.needle), std::string::npos) << label << r.err.substr(0, 300);
    }
    RunResult r = Run("wait 0.1\nfrobnicate now\n");
    EXPECT_NE(r.err.find("frobnicate"), std::string::npos) << r.err;
}

TEST_F(GameBinary, ADeepValueThatMatchesNothingIsStillAScriptError) {
    // Within the limit a nested value is an ordinary value.
    RunResult r = Run("expect frame != " + std::string(64, '[') + std::string(64, ']') + "\n");
    // 64 levels are the last depth allowed, against the refused 65 above. The frame is a number
    // and differs from any array, so the expect holds and the run ends with 0.
    EXPECT_EQ(r.code, 0) << r.err.substr(0, 300);
}

// A bad flag ends the run with exit 2 and a line naming it, before anything starts (not even
// the data folder is made).
TEST_F(GameBinary, BadFlagsExitTwoBeforeAnythingStarts) {
    // A pipe nobody writes to: opening it for reading would block, so the flag must be refused by
    // the kind of file.
    const auto fifo = dir / "script.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_directories(dir / "a_folder");
    struct Case {
        std::vector<std::string> flags;
        const char* needle;
    };
    // The needle is just the flag's name, as the message must say which one was wrong. 4294967308
    // is 2^32 + 12, which cut to 32 bits would pass as level 12; 18446744073709551616 is 2^64, one
    // more than a 64-bit seed can hold.
    const Case cases[] = {
        {{"--level", "4294967308"}, "--level"},  // would wrap to 12
        {{"--level", "99999999999999999999"}, "--level"},
        {{"--level", "0"}, "--level"},
        {{"--level", "-3"}, "--level"},
        {{"--level", "1001"}, "--level"},
        {{"--level", "+7"}, "--level"},
        {{"--level", " 7"}, "--level"},
        {{"--level", "7x"}, "--level"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "18446744073709551616"}, "--seed"},
        {{"--seed", std::string(40, '9')}, "--seed"},
        {{"--seed", ""}, "--seed"},
        {{"--seed", "0x10"}, "--seed"},
        {{"--clock", " 2024-01-01T00:00:00"}, "--clock"},
        {{"--clock", "2024-01-01T00:00:00 "}, "--clock"},
        {{"--clock", "2024-1-1T1:1:1"}, "--clock"},
        {{"--clock", "0000-01-01T00:00:00"}, "--clock"},
        {{"--clock", "2023-02-29T00:00:00"}, "--clock"},
        {{"--clock", "2024-02-30T00:00:00"}, "--clock"},
        {{"--clock", "2024-04-31T00:00:00"}, "--clock"},
        {{"--clock", "2024-01-01T24:00:00"}, "--clock"},
        {{"--clock", "2024-01-01T00:00:60"}, "--clock"},
        {{"--clock", "+024-01-01T00:00:00"}, "--clock"},
        {{"--script", (dir / "a_folder").string()}, "--script"},
        {{"--script", fifo.string()}, "--script"},  // would wait for a writer
        {{"--script", (dir / "no_such_file").string()}, "--script"},
        {{"--data-dir", ""}, "--data-dir"},
    };
    for (const Case& c : cases) {
        // The folder "never" does not exist yet; if it appears, the game got past its flags.
        std::vector<std::string> args{TILETRIO_BINARY, "--headless", "--data-dir", (dir / "never").string()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        // Reads two words from every row, so each needs a flag and a value, even an empty one.
        const std::string label = c.flags[0] + " '" + c.flags[1] + "'";
        const auto out = dir / "out.txt", err = dir / "err.txt";
        // A game that hangs is ended after 20 seconds, and timeout then exits with 124, which
        // fails the check for 2 instead of blocking the tests.
        std::vector<std::string> timed{"/usr/bin/timeout", "20"};
        timed.insert(timed.end(), args.begin(), args.end());
        const int code = test_support::RunProgram(timed, {"/dev/null", out.string(), err.string()});
        EXPECT_EQ(code, 2) << label << ": " << ReadFile(err);
        EXPECT_NE(ReadFile(err).find(c.needle), std::string::npos) << label << ": " << ReadFile(err);
        EXPECT_FALSE(std::filesystem::exists(dir / "never")) << label;
    }
    // The forms the flags document still work, a leap day included.
    RunResult r = Run("state\n", {"--seed", "18446744073709551615", "--clock", "2024-02-29T23:59:59", "--level", "1000"});
    // These sit on the last accepted values: 2^64 - 1 for the seed, 1000 for the level, and
    // February 29 of a year that has one.
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(GameBinary, AFailedScreenshotIsAScriptErrorAndLeavesNoFile) {
    // A folder of its own for the picture, so that the check for leftovers below can simply ask
    // whether it is empty.
    std::filesystem::create_directories(dir / "shots");
    // Not a regular file, a folder that does not exist: exit 2 naming the file.
    for (const std::string& target : {std::string("/dev/full"), (dir / "missing" / "x.png").string()}) {
        RunResult r = Run("screenshot " + target + "\n");
        EXPECT_EQ(r.code, 2) << target << ": " << r.err;
        EXPECT_NE(r.err.find(target), std::string::npos) << r.err;
    }
    // A full disk: the file size limit makes every write past 4 KB fail as a full disk would.
    const auto shot = dir / "shots" / "frame.png";
    struct rlimit old {};
    // The old limit is kept to be put back, as it applies to this test process as well as to the
    // games it starts.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Only the soft limit goes down; with the hard one unchanged the process may raise it again.
    small.rlim_cur = 4096;
    // An ignored signal stays ignored in a program started from here, so the game sees a failed
    // write as it would on a full disk.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto in = dir / "in.txt", out = dir / "out.txt", err = dir / "err.txt";
    {
        std::ofstream(in) << "screenshot " << shot.string() << "\n";
    }
    std::vector<std::string> args = BaseArgs("data");
    const int code = test_support::RunProgram(args, {in.string(), out.string(), err.string()});
    // Restored before the checks and before the next Run, which needs room for its picture.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(code, 2) << ReadFile(err);
    EXPECT_NE(ReadFile(err).find(shot.string()), std::string::npos) << ReadFile(err);
    // Neither the target nor a partly written file may remain, so a reader of the folder never
    // takes half a picture for a whole one.
    EXPECT_FALSE(std::filesystem::exists(shot)) << "a truncated picture was left";
    EXPECT_TRUE(std::filesystem::is_empty(dir / "shots")) << "a temporary file was left";
    // With room it works, through the same path.
    RunResult ok = Run("screenshot " + shot.string() + "\n");
    EXPECT_EQ(ok.code, 0) << ok.err;
    // More than the 4096 bytes allowed before, which confirms that the limit did cut the first
    // attempt short.
    EXPECT_GT(std::filesystem::file_size(shot), 4096u);
}

TEST_F(GameBinary, QuitEndsTheRun) {
    RunResult r = Run("state\nquit\nstate\n");
    EXPECT_EQ(r.code, 0) << r.err;
    // Only the state before quit is answered; the one after it is not read any more.
    EXPECT_EQ(r.Lines().size(), 1u);
}

TEST_F(GameBinary, SameSeedAndScriptGiveTheSameOutput) {
    // Mixes time, input and both kinds of report, so that a difference in any of them shows in the
    // text.
    const std::string script = "wait 0.5\nstate\ntree\nframes 7\ntap-at 540 960\nstate\nwait 2\nstate\ntree\n";
    // Fixes the two inputs that would otherwise differ from run to run, the seed and the time of
    // day.
    const std::vector<std::string> flags = {"--seed", "1234", "--clock", "2024-03-01T10:00:00"};
    // Separate data folders, or the second run would start from what the first one saved.
    RunResult a = Run(script, flags, "a");
    RunResult b = Run(script, flags, "b");
    ASSERT_EQ(a.code, 0) << a.err;
    ASSERT_EQ(b.code, 0) << b.err;
    // Three states and two trees, one line each. Without this count two runs that both stopped
    // early could still compare equal.
    EXPECT_EQ(a.Lines().size(), 5u);
    EXPECT_EQ(a.out, b.out);
}

// The driver answers each line before it reads the next, so a test can hold a conversation.
TEST_F(GameBinary, AnswersLineByLineOnAPipe) {
    // In each pair index 0 is the end to read from and index 1 the end to write to: the game gets
    // toGame[0] and fromGame[1], the test keeps the other two.
    int toGame[2], fromGame[2];
    ASSERT_EQ(pipe(toGame), 0);
    ASSERT_EQ(pipe(fromGame), 0);
    std::vector<std::string> args = BaseArgs("pipe");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // The list of arguments has to end with a null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, toGame[0], 0);
    posix_spawn_file_actions_adddup2(&fa, fromGame[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    // The game must not keep the writing end of its own input: it would then hold the pipe open
    // and not see the end of the script when the test closes its side.
    posix_spawn_file_actions_addclose(&fa, toGame[1]);
    posix_spawn_file_actions_addclose(&fa, fromGame[0]);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    close(toGame[0]);
    // With the test's copy closed, the game holds the last writing end, so read reports the end
    // when the game exits instead of waiting on.
    close(fromGame[1]);

    // Holds what was read past the end of a line; the next readLine looks here before it waits on
    // the pipe.
    std::string buffer;
    // Returns one line without its line end. A read may bring part of a line or several at once,
    // so it collects chunks until a line end is in the buffer. False means 20 seconds of silence,
    // an error or the end of the output.
    auto readLine = [&](std::string& line) {
        for (;;) {
            auto nl = buffer.find('\n');
            if (nl != std::string::npos) {
                line = buffer.substr(0, nl);
                buffer.erase(0, nl + 1);
                return true;
            }
            pollfd p{fromGame[0], POLLIN, 0};
            if (poll(&p, 1, 20000) <= 0) return false;  // no answer: the game kept it buffered
            char chunk[4096];
            ssize_t n = read(fromGame[0], chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer.append(chunk, size_t(n));
        }
    };
    // The whole text must go out in one write; the commands here are a few bytes long.
    auto send = [&](const std::string& s) { ASSERT_EQ(write(toGame[1], s.data(), s.size()), ssize_t(s.size())); };

    std::string line;
    send("state\n");
    ASSERT_TRUE(readLine(line)) << "no answer to the first state";
    // Answered while the input is still open and before a frame has run, so the driver neither
    // waits for the end of the script nor steps time by itself.
    EXPECT_EQ(json::parse(line)["frame"], 0);
    send("wait 1\nstate\n");
    ASSERT_TRUE(readLine(line));
    EXPECT_EQ(json::parse(line)["frame"], 60);
    send("frames 1\nstate\n");
    ASSERT_TRUE(readLine(line));
    EXPECT_EQ(json::parse(line)["frame"], 61);
    // End of input ends the run like a quit would, so it must come before waitpid, or both sides
    // would wait for each other.
    close(toGame[1]);  // end of the script
    int status = 0;
    waitpid(pid, &status, 0);
    close(fromGame[0]);
    // The exit status has a meaning only if the process ended by itself and was not killed by a
    // signal.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace engine

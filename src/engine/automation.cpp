/*
 * Plays a script of one-line commands against the running app. Each line is split into words, its
 * first word is looked up in a table of handlers, and a name not found there goes to the game's
 * hook. A handler answers that the script goes on or gives an exit status that ends it. Waiting
 * and tapping step the app in fixed frames, while queries and single pointer events act between
 * frames. Conditions take one route: the state is built as JSON, a dotted path picks a value from
 * it, and an operator compares that value with the expected one.
 */
#include "engine/automation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/app.h"
#include "engine/app_time.h"
#include "engine/device_clock.h"
#include "engine/input.h"
#include "engine/json_limits.h"

namespace engine {

namespace {
// A fixed step makes game time depend on the number of frames and not on the speed of the machine.
// FramesFor multiplies by the same 60, so the two must change together.
constexpr float kFrame = 1.0f / 60.0f;

// Numbers are decimal only: no hexadecimal, no sign in front of a count, no blanks, nothing after.
bool ParseFloat(const std::string& s, double& v) {
    if (s.empty() || s[0] == '+') return false;
    // The general format leaves out hexadecimal, the end test refuses trailing text such as
    // "1.5s", and isfinite refuses "inf" and "nan", which from_chars accepts.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(v);
}

// A leading minus passes, so callers test the range themselves. A number too large for long long
// is refused through ec.
bool ParseInt(const std::string& s, long long& v) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

// A file name word: as written, or a JSON string when quoted ("a b.png").
bool ParseFileName(const std::string& word, std::string& name) {
    name = word;
    // SplitCommand leaves the quotes on a word, so a quoted name is still JSON text and its
    // escapes are decoded here.
    if (!word.empty() && word.front() == '"') {
        nlohmann::json j;
        std::string error;
        if (!ParseJsonLimited(word, j, error, 1) || !j.is_string()) return false;
        name = j.get<std::string>();
    }
    // A JSON escape can put a NUL into the name, and a C file function would end the name there.
    return !name.empty() && name.find('\0') == std::string::npos;
}

// Reference pixels are 1080 x 1920 with the origin top left.
bool InScreen(double x, double y) { return x >= -10000 && x <= 20000 && y >= -10000 && y <= 20000; }

// Recurses through the children, leaving out destroyed nodes but keeping inactive ones, marked by
// "active". A node without a screen position gets null for x and y, so both keys are there in
// either case.
nlohmann::json TreeOf(const Node& n) {
    nlohmann::json j;
    j["name"] = n.Name();
    j["active"] = n.ActiveInHierarchy();
    Vec2 p{};
    auto& app = App::Get();
    if (app.nodeToScreen && app.nodeToScreen(n, p)) {
        // Rounded to a tenth of a unit: 123.456 becomes 123.5.
        j["x"] = std::round(double(p.x) * 10) / 10;
        j["y"] = std::round(double(p.y) * 10) / 10;
    } else {
        j["x"] = nullptr;
        j["y"] = nullptr;
    }
    auto& children = j["children"] = nlohmann::json::array();
    for (auto& c : n.Children())
        if (!c->IsDestroyed()) children.push_back(TreeOf(*c));
    return j;
}
}  // namespace

// Quotes and backslashes stay in the words, so that a quoted word can be parsed as JSON later:
// expect a.b == "x y" gives four words, the last still in its quotes. A quote left open runs to
// the end of the line.
std::vector<std::string> SplitCommand(const std::string& line) {
    std::vector<std::string> words;
    std::string cur;
    bool inQuote = false, have = false, escaped = false;
    for (char ch : line) {
        if (escaped) {
            // Inside quotes a backslash keeps the next character (a JSON escape such as \").
            escaped = false;
            cur += ch;
        } else if (inQuote && ch == '\\') {
            escaped = true;
            cur += ch;
        } else if (ch == '"') {
            inQuote = !inQuote;
            have = true;
            cur += ch;
        } else if (!inQuote && (ch == ' ' || ch == '\t' || ch == '\r')) {
            // A run of blanks leaves have false after the first one, so no empty word is ever
            // stored.
            if (have) words.push_back(cur);
            cur.clear();
            have = false;
        } else {
            cur += ch;
            have = true;
        }
    }
    if (have) words.push_back(cur);
    return words;
}

nlohmann::json AutomationDriver::State() {
    nlohmann::json s = nlohmann::json::object();
    s["t"] = std::round(app_time::Time() * 10000.0) / 10000.0;
    s["frame"] = app_time::FrameCount();
    s["scene"] = App::Get().Scenes().ActiveName();
    // The hook runs last, on an object that already holds t, frame and scene.
    if (auto& hook = App::Get().Hooks().writeState) hook(s);
    return s;
}

// Puts the roots of all scenes under one made-up node named "root", so the answer is a single
// object however many scenes there are.
nlohmann::json AutomationDriver::Tree() {
    nlohmann::json roots = nlohmann::json::array();
    App::Get().Scenes().ForEachScene([&](Scene& scene) {
        for (auto& r : scene.Roots())
            if (!r->IsDestroyed()) roots.push_back(TreeOf(*r));
    });
    nlohmann::json t;
    t["name"] = "root";
    t["active"] = true;
    t["x"] = nullptr;
    t["y"] = nullptr;
    t["children"] = std::move(roots);
    return t;
}

Node* AutomationDriver::FindActive(const std::string& nameOrPath) {
    Node* found = nullptr;
    App::Get().Scenes().ForEachScene([&](Scene& scene) {
        // The walk over the scenes is not cut short; once a node is found the remaining visits do
        // nothing, so the first scene with a match wins.
        if (found) return;
        Node* n = scene.Find(nameOrPath, true);
        if (n && n->ActiveInHierarchy()) found = n;
    });
    return found;
}

// Follows one part of the path at a time: "items.0.name" takes a member, an array element, then a
// member. An empty path gives the root itself. The result usually points into root, which must
// therefore outlive it, and a key that contains a dot cannot be reached.
const nlohmann::json* AutomationDriver::Resolve(const nlohmann::json& root, const std::string& path) {
    const nlohmann::json* cur = &root;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '.')) {
        if (cur->is_object()) {
            auto it = cur->find(part);
            if (it == cur->end()) {
                if (part == "length") return nullptr;
                return nullptr;
            }
            cur = &*it;
        } else if (cur->is_array()) {
            long long idx;
            if (part == "length") {
                // The returned pointer needs storage that outlives the call. The next array length
                // asked for on the same thread overwrites it, so the value is to be used before
                // then.
                static thread_local nlohmann::json len;
                len = cur->size();
                cur = &len;
                continue;
            }
            // ParseInt lets "-1" through, and the cast to size_t would turn it into a huge index,
            // so the sign is tested first.
            if (!ParseInt(part, idx) || idx < 0 || size_t(idx) >= cur->size()) return nullptr;
            cur = &(*cur)[size_t(idx)];
        } else if (cur->is_string() && part == "length") {
            static thread_local nlohmann::json len;
            // This is the length in bytes, so a character outside ASCII counts more than once.
            len = cur->get_ref<const std::string&>().size();
            cur = &len;
        } else {
            return nullptr;
        }
    }
    return cur;
}

// An absent value counts as null: "== null" holds for a path that does not exist, and so does "!="
// with any other value. Operands whose types do not suit a known operator give false, while badOp
// is set just for an operator that is not known.
bool AutomationDriver::Compare(const nlohmann::json* actual, const std::string& op, const nlohmann::json& expected,
                               bool& badOp) {
    badOp = false;
    static const nlohmann::json nullValue;
    const nlohmann::json& a = actual ? *actual : nullValue;
    auto equal = [&]() {
        // Both sides go through double, so 3 equals 3.0. Integers beyond 2^53 can compare equal
        // though they differ.
        if (a.is_number() && expected.is_number()) return a.get<double>() == expected.get<double>();
        return a == expected;
    };
    if (op == "==") return equal();
    if (op == "!=") return !equal();
    if (op == "contains") {
        if (a.is_array()) {
            for (auto& e : a) {
                if (e == expected || (e.is_number() && expected.is_number() && e.get<double>() == expected.get<double>()))
                    return true;
                // An array of objects matches an object that is a subset of an element.
                if (e.is_object() && expected.is_object()) {
                    // Starts true, so an expected {} matches any object in the array. Members are
                    // compared whole: the subset rule does not reach into nested objects.
                    bool all = true;
                    for (auto& [k, v] : expected.items())
                        if (!e.contains(k) || e[k] != v) all = false;
                    if (all) return true;
                }
                // Lets a script look for an object by its name alone: "contains Foo" finds
                // {"name":"Foo","x":1}.
                if (e.is_object() && expected.is_string() && e.contains("name") && e["name"] == expected) return true;
            }
            return false;
        }
        if (a.is_string() && expected.is_string())
            return a.get_ref<const std::string&>().find(expected.get_ref<const std::string&>()) != std::string::npos;
        // For an object, contains asks whether the key exists, whatever its value.
        if (a.is_object() && expected.is_string()) return a.contains(expected.get<std::string>());
        return false;
    }
    if (op == "<" || op == "<=" || op == ">" || op == ">=") {
        if (!a.is_number() || !expected.is_number()) return false;
        double x = a.get<double>(), y = expected.get<double>();
        if (op == "<") return x < y;
        if (op == "<=") return x <= y;
        if (op == ">") return x > y;
        return x >= y;
    }
    badOp = true;
    return false;
}

void AutomationDriver::Frames(int n) {
    // The quit request is tested before each step, so a game that quits in the third of ten frames
    // gets no fourth.
    for (int i = 0; i < n && !App::Get().QuitRequested(); ++i) App::Get().Step(kFrame);
}

namespace {

constexpr int kGoOn = -1;  // a command's answer: the script goes on

// One command line being run: its words and the ways a command answers.
struct CommandLine {
    // The line and the streams are references, so a CommandLine is good only while RunLine runs. A
    // copy has its own words but shares these.
    const std::string& line;
    std::vector<std::string> words;
    int lineNumber;
    std::ostream& out;
    std::ostream& err;

    const std::string& Name() const { return words[0]; }
    int Fail(const std::string& why) const {
        err << "script error at line " << lineNumber << ": " << why << " (" << line << ")" << std::endl;
        return AutomationDriver::kExitScriptError;
    }
    // Exactly n words after the command's name.
    bool Need(size_t n) const { return words.size() == n + 1; }
    // Words at and after `at` as X Y in reference pixels.
    bool Point(size_t at, Vec2& p) const {
        // The words are indexed without a bounds test; callers put Need before Point in the same
        // condition to settle the count.
        double x, y;
        if (!ParseFloat(words[at], x) || !ParseFloat(words[at + 1], y) || !InScreen(x, y)) return false;
        p = {float(x), float(y)};
        return true;
    }
    // Joins the words from index i back into one JSON value text. A value nested past the
    // limit is refused: printing or comparing it would recurse once per level.
    bool ValueFrom(size_t i, nlohmann::json& v) const {
        std::string text;
        // The text {"a": 1} arrives as two words and is joined again with one space, so a run of
        // blanks outside quotes shrinks to a single one.
        for (size_t k = i; k < words.size(); ++k) text += (k > i ? " " : "") + words[k];
        // Measured before parsing, because a failed parse below falls back to a plain string and
        // would hide that the value was too deep.
        if (JsonNestingDepth(text) > kJsonMaxDepth) return false;
        std::string error;
        if (!ParseJsonLimited(text, v, error)) v = text;  // a bare word is taken as a string
        return true;
    }
    int FailTooDeep() const {
        return Fail("VALUE is nested deeper than " + std::to_string(kJsonMaxDepth) + " levels");
    }
};

// A time limit or a wait in seconds, as frames of the fixed step.
int FramesFor(double seconds) { return int(std::ceil(seconds * 60.0 - 1e-6)); }

// A press, one frame, a release: what a finger's tap is to the game.
void TapAt(AutomationDriver& driver, Vec2 p) {
    // No frame is stepped after the release. A script that wants the game to run on after a tap
    // follows it with wait or frames.
    GetInput().Press(p);
    driver.Frames(1);
    GetInput().Release(p);
}

int Wait(AutomationDriver& driver, const CommandLine& c) {
    double s;
    // The limit of 86400 seconds keeps the count of frames at 5184000 or less, well within int.
    if (!c.Need(1) || !ParseFloat(c.words[1], s) || s < 0 || s > 86400) return c.Fail("wait takes seconds");
    driver.Frames(FramesFor(s));
    return kGoOn;
}

int StepFrames(AutomationDriver& driver, const CommandLine& c) {
    long long n;
    if (!c.Need(1) || !ParseInt(c.words[1], n) || n < 0 || n > 10'000'000) return c.Fail("frames takes a count");
    driver.Frames(int(n));
    return kGoOn;
}

int Until(AutomationDriver& driver, const CommandLine& c) {
    if (c.words.size() < 5) return c.Fail("until takes PATH OP VALUE SECONDS");
    double s;
    // The time limit is the last word, which leaves everything between the operator and it to
    // VALUE, blanks included.
    if (!ParseFloat(c.words.back(), s) || s < 0 || s > 86400) return c.Fail("until needs a time limit in seconds");
    const std::string& path = c.words[1];
    const std::string& op = c.words[2];
    nlohmann::json expected;
    // The copy drops the time limit so that ValueFrom joins VALUE alone.
    CommandLine value = c;
    value.words.pop_back();
    if (!value.ValueFrom(3, expected)) return c.FailTooDeep();
    // 0.5 s gives 30 frames and 0.51 s gives 31, as 30.6 is rounded up. The small amount FramesFor
    // subtracts keeps a product a hair above a whole number from costing an extra frame.
    const int maxFrames = FramesFor(s);
    // The state is tested before the first step and again after each one: a limit of 1 s means up
    // to 60 frames and 61 tests, and a limit of 0 tests once without stepping.
    for (int i = 0;; ++i) {
        const nlohmann::json st = AutomationDriver::State();
        bool bad;
        const nlohmann::json* actual = AutomationDriver::Resolve(st, path);
        const bool ok = AutomationDriver::Compare(actual, op, expected, bad);
        // Found on the first pass, so a mistyped operator ends the script at once instead of using
        // up the time limit.
        if (bad) return c.Fail("unknown operator " + op);
        if (ok) return kGoOn;
        // The game ended the run itself: its exit code stands.
        if (App::Get().QuitRequested()) return App::Get().ExitCode();
        if (i >= maxFrames) {
            c.err << "until failed at line " << c.lineNumber << ": " << path << " " << op << " " << expected.dump()
                  << " within " << s << " s; actual " << (actual ? actual->dump() : "absent") << std::endl;
            return AutomationDriver::kExitExpectFailed;
        }
        driver.Frames(1);
    }
}

int Tap(AutomationDriver& driver, const CommandLine& c) {
    if (c.words.size() < 2) return c.Fail("tap takes an object name");
    // The name is the rest of the line as written, blanks inside kept.
    std::string name = c.line.substr(c.line.find("tap") + 4);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    while (!name.empty() && (name.front() == ' ')) name.erase(name.begin());
    Node* n = AutomationDriver::FindActive(name);
    if (!n) return c.Fail("no active object named '" + name + "'");
    // A missing position function and a node it cannot place fail alike, before any pointer event
    // is sent.
    Vec2 p;
    if (!App::Get().nodeToScreen || !App::Get().nodeToScreen(*n, p))
        return c.Fail("object '" + name + "' is not on screen");
    TapAt(driver, p);
    return kGoOn;
}

int TapAtPoint(AutomationDriver& driver, const CommandLine& c) {
    Vec2 p;
    if (!c.Need(2) || !c.Point(1, p)) return c.Fail("tap-at takes X Y in reference pixels");
    TapAt(driver, p);
    return kGoOn;
}

// press, move and release: one pointer event each, no frame stepped.
int Pointer(AutomationDriver&, const CommandLine& c) {
    Vec2 p;
    if (!c.Need(2) || !c.Point(1, p)) return c.Fail(c.Name() + " takes X Y in reference pixels");
    // The command table sends three names here, so the last branch is release.
    if (c.Name() == "press") GetInput().Press(p);
    else if (c.Name() == "move") GetInput().Move(p);
    else GetInput().Release(p);
    return kGoOn;
}

// The scroll handler on the named object or its nearest ancestor, as the wheel finds it.
int Scroll(AutomationDriver&, const CommandLine& c) {
    double dy;
    if (!c.Need(2) || !ParseFloat(c.words[2], dy) || std::fabs(dy) > 1e7) return c.Fail("scroll takes NAME DY");
    Node* n = AutomationDriver::FindActive(c.words[1]);
    if (!n) return c.Fail("no active object named '" + c.words[1] + "'");
    ScrollHandler* handler = nullptr;
    // The inner break leaves just the component loop; the outer loop then stops because handler is
    // set. Inactive or disabled components are passed over, so an ancestor's handler can answer
    // instead.
    for (Node* at = n; at && !handler; at = at->Parent())
        for (const auto& component : at->Components())
            if (component->IsActiveAndEnabled())
                if ((handler = dynamic_cast<ScrollHandler*>(component.get()))) break;
    if (!handler) return c.Fail("object '" + c.words[1] + "' does not scroll");
    handler->OnScroll(float(dy));
    return kGoOn;
}

int PrintState(AutomationDriver&, const CommandLine& c) {
    if (!c.Need(0)) return c.Fail("state takes no arguments");
    c.out << AutomationDriver::State().dump() << std::endl;
    // Called once the line has been written. The checks made by until and expect read the state
    // without calling it.
    if (auto& shown = App::Get().Hooks().stateShown) shown();
    return kGoOn;
}

int PrintTree(AutomationDriver&, const CommandLine& c) {
    if (!c.Need(0)) return c.Fail("tree takes no arguments");
    c.out << AutomationDriver::Tree().dump() << std::endl;
    return kGoOn;
}

int Screenshot(AutomationDriver&, const CommandLine& c) {
    std::string file;
    if (!c.Need(1) || !ParseFileName(c.words[1], file)) return c.Fail("screenshot takes a file name");
    // This reason stands when no screenshot function is installed; an installed one is handed the
    // string for its own.
    std::string why = "no renderer";
    if (!App::Get().screenshot || !App::Get().screenshot(file, why))
        return c.Fail("could not write " + file + ": " + why);
    return kGoOn;
}

int Clock(AutomationDriver&, const CommandLine& c) {
    if (!c.Need(1)) return c.Fail("clock takes +SECONDS or a local time");
    const std::string& when = c.words[1];
    // A word is never empty, so its first character can be read. The plus is cut off below because
    // ParseFloat refuses it.
    if (when[0] == '+') {
        double s;
        // Bounded so the pinned clock stays a representable calendar time.
        if (!ParseFloat(when.substr(1), s) || s < 0 || s > 1e10) return c.Fail("clock +S takes seconds");
        // A clock that is not yet pinned is first set to the present local time, which gives the
        // shift a fixed point to start from.
        if (!device_clock::IsPinned()) device_clock::SetLocal(device_clock::NowLocal());
        device_clock::Shift(s);  // the player sets the clock: no time passes for the game
    } else {
        const auto t = device_clock::Parse(when);
        if (!t) return c.Fail("clock takes YYYY-MM-DDTHH:MM:SS");
        device_clock::SetLocal(*t);
    }
    return kGoOn;
}

int Focus(AutomationDriver&, const CommandLine& c) {
    if (!c.Need(1) || (c.words[1] != "lost" && c.words[1] != "gained")) return c.Fail("focus takes lost or gained");
    App::Get().SetFocus(c.words[1] == "gained");
    return kGoOn;
}

// Judges the state once and steps no frame, unlike until. A condition that does not hold has its
// own exit status, apart from that of a malformed command.
int Expect(AutomationDriver&, const CommandLine& c) {
    if (c.words.size() < 4) return c.Fail("expect takes PATH OP VALUE");
    nlohmann::json expected;
    if (!c.ValueFrom(3, expected)) return c.FailTooDeep();
    const nlohmann::json st = AutomationDriver::State();
    bool bad;
    const nlohmann::json* actual = AutomationDriver::Resolve(st, c.words[1]);
    const bool ok = AutomationDriver::Compare(actual, c.words[2], expected, bad);
    if (bad) return c.Fail("unknown operator " + c.words[2]);
    if (ok) return kGoOn;
    c.err << "expect failed at line " << c.lineNumber << ": " << c.line << "\n  path: " << c.words[1]
          << "\n  expected: " << c.words[2] << " " << expected.dump()
          << "\n  actual: " << (actual ? actual->dump() : "absent") << std::endl;
    return AutomationDriver::kExitExpectFailed;
}

int Quit(AutomationDriver&, const CommandLine& c) {
    if (!c.Need(0)) return c.Fail("quit takes no arguments");
    // The app is asked to quit as well, since the status returned below ends just the script.
    App::Get().Quit(AutomationDriver::kExitOk);
    return AutomationDriver::kExitOk;
}

// A command the engine does not know goes to the game's own commands.
int GameCommand(const CommandLine& c) {
    // The hook's answer and its error text make four cases: true without text is done, true with
    // text is a known command that failed, false with text is refused in the game's words, and
    // false without text is an unknown command.
    std::string error;
    auto& hook = App::Get().Hooks().command;
    if (hook && hook(c.words, error)) return error.empty() ? kGoOn : c.Fail(error);
    return c.Fail(error.empty() ? "unknown command '" + c.Name() + "'" : error);
}

// The engine's commands, docs/automation.md tells each one. A handler answers kGoOn or the
// run's exit status.
struct Command {
    // A plain function pointer, so every handler has the same signature and takes the driver even
    // when it steps no frame.
    std::string_view name;
    int (*run)(AutomationDriver&, const CommandLine&);
};
// RunLine looks here before it asks the game, so a name in this table hides a game command of the
// same name. CommandNames gives the names in this order.
constexpr Command kCommands[] = {
    {"wait", Wait},        {"until", Until},     {"frames", StepFrames},  {"tap", Tap},
    {"tap-at", TapAtPoint}, {"press", Pointer},   {"move", Pointer},       {"release", Pointer},
    {"scroll", Scroll},    {"state", PrintState}, {"tree", PrintTree},    {"screenshot", Screenshot},
    {"clock", Clock},      {"focus", Focus},     {"expect", Expect},      {"quit", Quit},
};

}  // namespace

// The views point at string literals in the table and stay valid for the whole run of the program.
std::vector<std::string_view> AutomationDriver::CommandNames() {
    std::vector<std::string_view> names;
    for (const Command& command : kCommands) names.push_back(command.name);
    return names;
}

int AutomationDriver::RunLine(const std::string& rawLine, int lineNumber, std::ostream& out, std::ostream& err) {
    std::string line = rawLine;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    // A # starts a comment only as the first character that is not blank; further on it belongs to
    // a word.
    if (first == std::string::npos || line[first] == '#') return kGoOn;
    const CommandLine c{line, SplitCommand(line), lineNumber, out, err};
    const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                      [&](const Command& k) { return k.name == c.Name(); });
    const int answer = command != std::end(kCommands) ? command->run(*this, c) : GameCommand(c);
    if (answer != kGoOn) return answer;
    // A command that steps frames can return kGoOn though the game quit meanwhile; the game's exit
    // code then ends the script.
    return App::Get().QuitRequested() ? App::Get().ExitCode() : kGoOn;
}

int AutomationDriver::Run(std::istream& in, std::ostream& out, std::ostream& err) {
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Blank lines and comments count too, so the number in an error message matches the
        // script.
        ++n;
        int rc = RunLine(line, n, out, err);
        // A program that drives the game through a pipe can then read the answer before it sends
        // the next command.
        out.flush();
        // kGoOn is negative, so a status of 0 or more ends the run, quit's 0 included.
        if (rc >= 0) return rc;
    }
    return kExitOk;
}

}  // namespace engine

#include "engine/automation.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/app.h"
#include "engine/app_time.h"
#include "engine/device_clock.h"
#include "engine/input.h"
#include "engine/json_limits.h"

namespace engine {

namespace {
constexpr float kFrame = 1.0f / 60.0f;

// Numbers are decimal only: no hexadecimal, no sign in front of a count, no blanks, nothing after.
bool ParseFloat(const std::string& s, double& v) {
    if (s.empty() || s[0] == '+') return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(v);
}

bool ParseInt(const std::string& s, long long& v) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

// A file name word: as written, or a JSON string when quoted ("a b.png").
bool ParseFileName(const std::string& word, std::string& name) {
    name = word;
    if (!word.empty() && word.front() == '"') {
        nlohmann::json j;
        std::string error;
        if (!ParseJsonLimited(word, j, error, 1) || !j.is_string()) return false;
        name = j.get<std::string>();
    }
    return !name.empty() && name.find('\0') == std::string::npos;
}

// Reference pixels are 1080 x 1920 with the origin top left.
bool InScreen(double x, double y) { return x >= -10000 && x <= 20000 && y >= -10000 && y <= 20000; }

nlohmann::json TreeOf(const Node& n) {
    nlohmann::json j;
    j["name"] = n.Name();
    j["active"] = n.ActiveInHierarchy();
    Vec2 p{};
    auto& app = App::Get();
    if (app.nodeToScreen && app.nodeToScreen(n, p)) {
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
    if (auto& hook = App::Get().Hooks().writeState) hook(s);
    return s;
}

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
        if (found) return;
        Node* n = scene.Find(nameOrPath, true);
        if (n && n->ActiveInHierarchy()) found = n;
    });
    return found;
}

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
                static thread_local nlohmann::json len;
                len = cur->size();
                cur = &len;
                continue;
            }
            if (!ParseInt(part, idx) || idx < 0 || size_t(idx) >= cur->size()) return nullptr;
            cur = &(*cur)[size_t(idx)];
        } else if (cur->is_string() && part == "length") {
            static thread_local nlohmann::json len;
            len = cur->get_ref<const std::string&>().size();
            cur = &len;
        } else {
            return nullptr;
        }
    }
    return cur;
}

bool AutomationDriver::Compare(const nlohmann::json* actual, const std::string& op, const nlohmann::json& expected,
                               bool& badOp) {
    badOp = false;
    static const nlohmann::json nullValue;
    const nlohmann::json& a = actual ? *actual : nullValue;
    auto equal = [&]() {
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
                    bool all = true;
                    for (auto& [k, v] : expected.items())
                        if (!e.contains(k) || e[k] != v) all = false;
                    if (all) return true;
                }
                if (e.is_object() && expected.is_string() && e.contains("name") && e["name"] == expected) return true;
            }
            return false;
        }
        if (a.is_string() && expected.is_string())
            return a.get_ref<const std::string&>().find(expected.get_ref<const std::string&>()) != std::string::npos;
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
    for (int i = 0; i < n && !App::Get().QuitRequested(); ++i) App::Get().Step(kFrame);
}

int AutomationDriver::RunLine(const std::string& rawLine, int lineNumber, std::ostream& out, std::ostream& err) {
    std::string line = rawLine;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') return -1;
    auto words = SplitCommand(line);
    const std::string& cmd = words[0];
    auto fail = [&](const std::string& why) {
        err << "script error at line " << lineNumber << ": " << why << " (" << line << ")" << std::endl;
        return kExitScriptError;
    };
    auto need = [&](size_t n) { return words.size() == n + 1; };
    auto point = [&](size_t at, Vec2& p) {
        double x, y;
        if (!ParseFloat(words[at], x) || !ParseFloat(words[at + 1], y) || !InScreen(x, y)) return false;
        p = {float(x), float(y)};
        return true;
    };
    // Joins the words from index i back into one JSON value text. A value nested past the
    // limit is a script error: printing or comparing it would recurse once per level.
    auto valueFrom = [&](size_t i, nlohmann::json& v) {
        std::string text;
        for (size_t k = i; k < words.size(); ++k) text += (k > i ? " " : "") + words[k];
        if (JsonNestingDepth(text) > kJsonMaxDepth) return false;
        std::string error;
        if (!ParseJsonLimited(text, v, error)) v = text;  // a bare word is taken as a string
        return true;
    };
    const std::string tooDeep = "VALUE is nested deeper than " + std::to_string(kJsonMaxDepth) + " levels";

    if (cmd == "wait") {
        double s;
        if (!need(1) || !ParseFloat(words[1], s) || s < 0 || s > 86400) return fail("wait takes seconds");
        Frames(int(std::ceil(s * 60.0 - 1e-6)));
    } else if (cmd == "frames") {
        long long n;
        if (!need(1) || !ParseInt(words[1], n) || n < 0 || n > 10'000'000) return fail("frames takes a count");
        Frames(int(n));
    } else if (cmd == "until") {
        if (words.size() < 5) return fail("until takes PATH OP VALUE SECONDS");
        double s;
        if (!ParseFloat(words.back(), s) || s < 0 || s > 86400) return fail("until needs a time limit in seconds");
        nlohmann::json expected;
        words.pop_back();
        if (!valueFrom(3, expected)) return fail(tooDeep);
        const int maxFrames = int(std::ceil(s * 60.0 - 1e-6));
        for (int i = 0;; ++i) {
            auto st = State();
            bool bad;
            bool ok = Compare(Resolve(st, words[1]), words[2], expected, bad);
            if (bad) return fail("unknown operator " + words[2]);
            if (ok) break;
            // The game ended the run itself: its exit code stands.
            if (App::Get().QuitRequested()) return App::Get().ExitCode();
            if (i >= maxFrames) {
                const nlohmann::json* a = Resolve(st, words[1]);
                err << "until failed at line " << lineNumber << ": " << words[1] << " " << words[2] << " "
                    << expected.dump() << " within " << s << " s; actual " << (a ? a->dump() : "absent")
                    << std::endl;
                return kExitExpectFailed;
            }
            Frames(1);
        }
    } else if (cmd == "tap" || cmd == "tap-at") {
        Vec2 p;
        if (cmd == "tap") {
            if (words.size() < 2) return fail("tap takes an object name");
            std::string name = line.substr(line.find("tap") + 4);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
            while (!name.empty() && (name.front() == ' ')) name.erase(name.begin());
            Node* n = FindActive(name);
            if (!n) return fail("no active object named '" + name + "'");
            if (!App::Get().nodeToScreen || !App::Get().nodeToScreen(*n, p))
                return fail("object '" + name + "' is not on screen");
        } else if (!need(2) || !point(1, p)) {
            return fail("tap-at takes X Y in reference pixels");
        }
        GetInput().Press(p);
        Frames(1);
        GetInput().Release(p);
    } else if (cmd == "press" || cmd == "move" || cmd == "release") {
        Vec2 p;
        if (!need(2) || !point(1, p)) return fail(cmd + " takes X Y in reference pixels");
        if (cmd == "press") GetInput().Press(p);
        if (cmd == "move") GetInput().Move(p);
        if (cmd == "release") GetInput().Release(p);
    } else if (cmd == "scroll") {
        // The scroll handler on the named object or its nearest ancestor, as the wheel finds it.
        double dy;
        if (!need(2) || !ParseFloat(words[2], dy) || std::fabs(dy) > 1e7) return fail("scroll takes NAME DY");
        Node* n = FindActive(words[1]);
        if (!n) return fail("no active object named '" + words[1] + "'");
        ScrollHandler* handler = nullptr;
        for (Node* at = n; at && !handler; at = at->Parent())
            for (const auto& c : at->Components())
                if (c->IsActiveAndEnabled())
                    if ((handler = dynamic_cast<ScrollHandler*>(c.get()))) break;
        if (!handler) return fail("object '" + words[1] + "' does not scroll");
        handler->OnScroll(float(dy));
    } else if (cmd == "state") {
        if (!need(0)) return fail("state takes no arguments");
        out << State().dump() << std::endl;
        if (auto& shown = App::Get().Hooks().stateShown) shown();
    } else if (cmd == "tree") {
        if (!need(0)) return fail("tree takes no arguments");
        out << Tree().dump() << std::endl;
    } else if (cmd == "screenshot") {
        std::string file;
        if (!need(1) || !ParseFileName(words[1], file)) return fail("screenshot takes a file name");
        std::string why = "no renderer";
        if (!App::Get().screenshot || !App::Get().screenshot(file, why)) return fail("could not write " + file + ": " + why);
    } else if (cmd == "clock") {
        if (!need(1)) return fail("clock takes +SECONDS or a local time");
        if (words[1][0] == '+') {
            double s;
            // Bounded so the pinned clock stays a representable calendar time.
            if (!ParseFloat(words[1].substr(1), s) || s < 0 || s > 1e10) return fail("clock +S takes seconds");
            if (!device_clock::IsPinned()) device_clock::SetLocal(device_clock::NowLocal());
            device_clock::Shift(s);  // the player sets the clock: no time passes for the game
        } else {
            auto t = device_clock::Parse(words[1]);
            if (!t) return fail("clock takes YYYY-MM-DDTHH:MM:SS");
            device_clock::SetLocal(*t);
        }
    } else if (cmd == "focus") {
        if (!need(1) || (words[1] != "lost" && words[1] != "gained")) return fail("focus takes lost or gained");
        App::Get().SetFocus(words[1] == "gained");
    } else if (cmd == "expect") {
        if (words.size() < 4) return fail("expect takes PATH OP VALUE");
        nlohmann::json expected;
        if (!valueFrom(3, expected)) return fail(tooDeep);
        auto st = State();
        bool bad;
        const nlohmann::json* a = Resolve(st, words[1]);
        bool ok = Compare(a, words[2], expected, bad);
        if (bad) return fail("unknown operator " + words[2]);
        if (!ok) {
            err << "expect failed at line " << lineNumber << ": " << line << "\n  path: " << words[1]
                << "\n  expected: " << words[2] << " " << expected.dump()
                << "\n  actual: " << (a ? a->dump() : "absent") << std::endl;
            return kExitExpectFailed;
        }
    } else if (cmd == "quit") {
        if (!need(0)) return fail("quit takes no arguments");
        App::Get().Quit(kExitOk);
        return kExitOk;
    } else {
        std::string error;
        auto& hook = App::Get().Hooks().command;
        if (hook && hook(words, error)) {
            if (!error.empty()) return fail(error);
        } else {
            return fail(error.empty() ? "unknown command '" + cmd + "'" : error);
        }
    }
    return App::Get().QuitRequested() ? App::Get().ExitCode() : -1;
}

int AutomationDriver::Run(std::istream& in, std::ostream& out, std::ostream& err) {
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        int rc = RunLine(line, n, out, err);
        out.flush();
        if (rc >= 0) return rc;
    }
    return kExitOk;
}

}  // namespace engine

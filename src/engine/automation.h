#pragma once
// The scripted-play driver: reads commands one line at a time (a file or standard input),
// steps the game's clock frame by frame and answers with one line of JSON per query.
// See docs/automation.md for the commands, the state object and the exit codes.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Node;

class AutomationDriver {
public:
    static constexpr int kExitOk = 0;
    static constexpr int kExitExpectFailed = 1;
    static constexpr int kExitScriptError = 2;

    /// Runs commands from in until its end or `quit`; answers go to out, errors to err.
    /// Returns the exit status.
    int Run(std::istream& in, std::ostream& out, std::ostream& err);
    /// Runs one command line; returns -1 to go on, else an exit status. A name the engine does
    /// not know goes to the game's command hook.
    int RunLine(const std::string& line, int lineNumber, std::ostream& out, std::ostream& err);
    /// The engine's own commands, in the order docs/automation.md lists them.
    static std::vector<std::string_view> CommandNames();

    /// The state object as the `state` command prints it.
    static nlohmann::json State();
    /// The active object tree as the `tree` command prints it.
    static nlohmann::json Tree();
    /// Resolves a dotted path into a JSON value; null pointer when it does not exist.
    static const nlohmann::json* Resolve(const nlohmann::json& root, const std::string& path);
    /// Compares with one of == != < <= > >= contains.
    static bool Compare(const nlohmann::json* actual, const std::string& op, const nlohmann::json& expected,
                        bool& badOp);
    /// First active node named NAME or matching the path a/b/c, in depth-first order.
    static Node* FindActive(const std::string& nameOrPath);

    /// Steps the game n fixed frames (fewer when the game asks to quit).
    void Frames(int n);
};

/// Splits a command line into words; quotes group words.
std::vector<std::string> SplitCommand(const std::string& line);

}  // namespace engine

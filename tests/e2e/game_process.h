#pragma once
// The real game binary, headless, driven through its automation interface over pipes: one
// command line in, one JSON line out. Started with posix_spawn and an argument list (no shell).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace e2e {

class GameProcess {
public:
    /// Starts `tiletrio --headless --data-dir dir --seed seed --script - extra...`.
    GameProcess(const std::filesystem::path& dataDir, int seed, const std::vector<std::string>& extra) {
        std::vector<std::string> args{TILETRIO_BINARY, "--headless", "--data-dir", dataDir.string(),
                                      "--seed", std::to_string(seed), "--script", "-"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        // The game's log goes nowhere, unless TILETRIO_E2E_STDERR asks to see it (finding a fault).
        if (!std::getenv("TILETRIO_E2E_STDERR")) posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&fa, in[1]);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        close(out[1]);
        toGame_ = fdopen(in[1], "w");
        fromGame_ = fdopen(out[0], "r");
    }
    ~GameProcess() {
        if (toGame_) {
            std::fputs("quit\n", toGame_);
            std::fclose(toGame_);
        }
        if (fromGame_) std::fclose(fromGame_);
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool IsRunning() const { return pid_ > 0 && toGame_ && fromGame_; }

    /// Sends one command that prints nothing.
    void Send(const std::string& command) {
        if (!toGame_) return;
        std::fputs((command + "\n").c_str(), toGame_);
        std::fflush(toGame_);
        log_.push_back(command);
    }
    /// Sends a command that answers with one JSON line and returns the line.
    std::string Ask(const std::string& command) {
        Send(command);
        std::string line;
        if (!fromGame_) return line;
        int c;
        while ((c = std::fgetc(fromGame_)) != EOF && c != '\n') line += char(c);
        return line;
    }
    /// The state object (null when the game did not answer).
    nlohmann::json State() {
        const std::string line = Ask("state");
        return nlohmann::json::parse(line, nullptr, false);
    }
    /// Commands sent so far.
    const std::vector<std::string>& Sent() const { return log_; }

private:
    pid_t pid_ = -1;
    FILE* toGame_ = nullptr;
    FILE* fromGame_ = nullptr;
    std::vector<std::string> log_;
};

}  // namespace e2e

#pragma once
// Starts a program with an argument vector (never through a shell), waits for it and answers
// its exit status: 128 + the signal when it was killed, -1 when it could not be started.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace test_support {

/// Where the program's standard streams go; an empty path keeps ours.
struct Streams {
    std::string in, out, err;
    bool errToOut = false;  ///< standard error joins standard output
};

/// args[0] is the program's path. env: "KEY=value" entries, or null for our environment.
inline int RunProgram(std::vector<std::string> args, const Streams& io = {},
                      std::vector<std::string>* env = nullptr) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (env) {
        for (auto& kv : *env) envp.push_back(kv.data());
        envp.push_back(nullptr);
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (!io.in.empty()) posix_spawn_file_actions_addopen(&fa, 0, io.in.c_str(), O_RDONLY, 0);
    if (!io.out.empty()) posix_spawn_file_actions_addopen(&fa, 1, io.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!io.err.empty()) posix_spawn_file_actions_addopen(&fa, 2, io.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (io.errToOut) posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), env ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace test_support

/*
 * Runs a throwaway PostgreSQL server by forking the installed initdb and pg_ctl programs. Start
 * makes a temporary folder, creates the cluster in it and calls Resume, which launches the server
 * on the port Start chose. Stop and Resume can then alternate, because both work from the same
 * folder and port. NewDatabase connects through that port and so needs the server running. The
 * destructor uses running_ to decide on a last stop and dir_ to decide what to delete.
 */
#include "support/postgres_cluster.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <pqxx/pqxx>

namespace cloud_test {
namespace fs = std::filesystem;

// A program that cannot be executed gives 127 from the child, while -1 means that the fork or the
// wait failed or that a signal ended the child.
int RunProgram(const std::vector<std::string>& argv) {
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // The server programs' chatter is not the tests' output; their errors still show.
        if (FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), 1);
        // Searches PATH, which the bare name "runuser" from AsServerUser relies on. If it returns,
        // _exit ends the child without running the exit handlers copied from the test program.
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Binding to port 0 makes the kernel choose a port, which getsockname then reads back. The port is
// given up on close, so it is only likely to be free later; 0 means that no port was found.
int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

namespace {

// The newest installed server's programs.
std::string FindPostgresBin() {
    std::vector<fs::path> found;
    // With an error code, a missing folder gives an empty loop instead of an exception, and the
    // caller gets an empty string.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (fs::exists(entry.path() / "bin" / "initdb")) found.push_back(entry.path() / "bin");
    if (found.empty()) return {};
    std::sort(found.begin(), found.end());
    return found.back().string();
}

// The server refuses to run as root: as root the tests hand the cluster to "postgres".
std::vector<std::string> AsServerUser(std::vector<std::string> argv) {
    if (geteuid() != 0) return argv;
    // The "--" ends runuser's own options, so flags such as -D reach the server program.
    argv.insert(argv.begin(), {"runuser", "-u", "postgres", "--"});
    return argv;
}

}  // namespace

bool PostgresCluster::Start(std::string& error) {
    bin_ = FindPostgresBin();
    if (bin_.empty()) {
        error = "PostgreSQL's server is not installed (Debian package postgresql; scripts/setup.sh installs it)";
        return false;
    }
    char pattern[] = "/tmp/tiletrio-pg-XXXXXX";
    if (!mkdtemp(pattern)) {
        error = "cannot make a temporary folder";
        return false;
    }
    dir_ = pattern;
    // mkdtemp makes a folder that only its owner can enter, so initdb running as "postgres" needs
    // to own it.
    if (geteuid() == 0) {
        passwd* pw = getpwnam("postgres");
        if (!pw || chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            error = "no \"postgres\" user to run the server as";
            return false;
        }
    }
    const std::string data = dir_ + "/data";
    if (RunProgram(AsServerUser({bin_ + "/initdb", "-D", data, "-A", "trust", "-U", "tiletrio", "-E", "UTF8",
                                 "--locale=C", "--no-sync", "-N"})) != 0) {
        error = "initdb failed";
        return false;
    }
    // Another test may take the free port before the server binds it: then another port.
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = FreePort();
        if (Resume()) return true;
    }
    error = "pg_ctl start failed (see " + dir_ + "/server.log)";
    return false;
}

// With -w, pg_ctl returns only when the server is up or 60 seconds have passed, so true means that
// clients can connect.
bool PostgresCluster::Resume() {
    const std::string options =
        "-p " + std::to_string(port_) + " -k " + dir_ + " -c listen_addresses=127.0.0.1 -c max_connections=200";
    running_ = RunProgram(AsServerUser({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-l", dir_ + "/server.log", "-o",
                                        options, "-w", "-t", "60", "start"})) == 0;
    return running_;
}

// A failed stop leaves running_ true, so the destructor tries once more.
bool PostgresCluster::Stop() {
    if (!running_) return false;
    running_ = RunProgram(AsServerUser({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "fast", "-w", "stop"})) != 0;
    return !running_;
}

std::string PostgresCluster::NewDatabase(const std::string& name) {
    const std::string base = "postgresql://tiletrio@127.0.0.1:" + std::to_string(port_);
    pqxx::connection c(base + "/postgres");
    // PostgreSQL refuses DROP DATABASE and CREATE DATABASE inside a transaction block.
    pqxx::nontransaction w(c);
    w.exec("DROP DATABASE IF EXISTS " + w.quote_name(name));
    w.exec("CREATE DATABASE " + w.quote_name(name));
    return base + "/" + name;
}

PostgresCluster::~PostgresCluster() {
    // Immediate mode skips the shutdown checkpoint, which is wasted work on data that is deleted
    // next.
    if (running_)
        RunProgram(AsServerUser({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"}));
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

PostgresCluster* SharedCluster() {
    static std::unique_ptr<PostgresCluster> cluster;
    static std::string failure;
    // A kept failure text stops later calls from trying again, so each of them fails its test at
    // once.
    if (!cluster && failure.empty()) {
        cluster = std::make_unique<PostgresCluster>();
        if (!cluster->Start(failure)) cluster.reset();
    }
    if (!cluster) ADD_FAILURE() << "cannot start PostgreSQL: " << failure;
    return cluster.get();
}

}  // namespace cloud_test

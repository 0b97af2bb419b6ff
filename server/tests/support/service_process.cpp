#include "support/service_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/postgres_cluster.h"

namespace cloud_test {

namespace {

cloud::HttpServerOptions OnLoopback(cloud::HttpServerOptions http, const cloud::CloudService& service) {
    http.host = "127.0.0.1";
    http.port = 0;
    http.maxBodyBytes = cloud::kMaxBodyBytes;
    http.uncappedPeers = service.TrustedProxies();
    return http;
}

}  // namespace

InProcessService::InProcessService(cloud::CloudStore& store, cloud::ServiceOptions options,
                                   cloud::HttpServerOptions http)
    : service_(store, std::move(options), metrics_),
      server_(OnLoopback(std::move(http), service_), service_.Handlers(), metrics_) {
    server_.Start();
}

std::unique_ptr<httplib::Client> InProcessService::Client() const {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", Port());
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
    return client;
}

ServiceProcess::~ServiceProcess() { Kill(); }

bool ServiceProcess::Start(const std::string& binary, const std::vector<std::string>& extra, std::string& error,
                           const std::string& accessLog) {
    // A free port can be taken by another test between the look and the service's bind: the
    // service then exits at start, and another port is tried.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (StartOnce(binary, extra, error, accessLog)) return true;
        if (error != "the service exited at start") return false;
    }
    return false;
}

bool ServiceProcess::StartOnce(const std::string& binary, const std::vector<std::string>& extra, std::string& error,
                               const std::string& accessLog) {
    port_ = FreePort();
    std::vector<std::string> argv = {binary, "--listen", "127.0.0.1:" + std::to_string(port_)};
    argv.insert(argv.end(), extra.begin(), extra.end());
    pid_ = fork();
    if (pid_ < 0) {
        error = "fork failed";
        return false;
    }
    if (pid_ == 0) {
        // A test that dies (a failed check under the sanitizers aborts) takes its service with it:
        // left running, it would hold the test runner's output open and the run would never end.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        // The access log goes where the test reads it, or nowhere.
        if (FILE* log = std::fopen(accessLog.empty() ? "/dev/null" : accessLog.c_str(), "a")) dup2(fileno(log), 1);
        execv(args[0], args.data());
        _exit(127);
    }
    // Answering at all is enough: 404 for an unknown address. Bounded by tries, not by a clock.
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(0, 200000);
    for (int attempt = 0; attempt < 300; ++attempt) {
        if (auto res = client.Get("/ready")) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error = "the service exited at start";
            return false;
        }
        usleep(20000);
    }
    error = "the service did not answer";
    return false;
}

void ServiceProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

}  // namespace cloud_test

#pragma once
// The service under test: in this process on a thread (for the API tests, with a clock the test
// moves), or as the real program in a child process (for kills).
#include <sys/types.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "server/cloud_service.h"
#include "server/http_server.h"
#include "server/metrics.h"

namespace cloud_test {

class InProcessService {
public:
    InProcessService(cloud::CloudStore& store, cloud::ServiceOptions options, cloud::HttpServerOptions http = {});
    int Port() const { return server_.Port(); }
    std::unique_ptr<httplib::Client> Client() const;
    const cloud::Metrics& Metrics() const { return metrics_; }

private:
    cloud::Metrics metrics_;
    cloud::CloudService service_;
    cloud::HttpServer server_;
};

class ServiceProcess {
public:
    ~ServiceProcess();
    /// Starts the program with --listen 127.0.0.1:PORT and extra; waits until it answers. Its
    /// access log goes to accessLog when one is named, else nowhere.
    bool Start(const std::string& binary, const std::vector<std::string>& extra, std::string& error,
               const std::string& accessLog = {});
    /// SIGKILL, and waits for the child.
    void Kill();
    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }

private:
    bool StartOnce(const std::string& binary, const std::vector<std::string>& extra, std::string& error,
                   const std::string& accessLog);
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace cloud_test

// The cluster as scripts/cloud_cluster.sh starts it (a real PostgreSQL, three instances, a real
// HAProxy): one instance killed with SIGKILL while players save loses none of the saves it
// answered and the players' retries go through the others; a burst from one address meets the
// balancer's limit, which holds for the whole cluster.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "load_players.h"
#include "support/postgres_cluster.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class CloudClusterTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tiletrio-cluster-test-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir_ = pattern;
        // The database runs as another user when the tests run as root.
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        port_ = cloud_test::FreePort();
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            setenv("TILETRIO_CLUSTER_DIR", (dir_ / "cluster").c_str(), 1);
            setenv("TILETRIO_SKIP_SETUP", "1", 1);
            setenv("TILETRIO_CLOUD_BINARY", CLOUD_BINARY, 1);
            if (FILE* null = std::fopen((dir_ / "cluster.out").c_str(), "w")) {
                dup2(fileno(null), 1);
                dup2(fileno(null), 2);
            }
            const std::string listen = "127.0.0.1:" + std::to_string(port_);
            execl(CLUSTER_SCRIPT, CLUSTER_SCRIPT, listen.c_str(), "--rate", "10", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Up when the balancer answers its health check through an instance; bounded by tries.
        httplib::Client c("127.0.0.1", port_);
        c.set_connection_timeout(0, 200000);
        for (int attempt = 0; attempt < 300 && !up_; ++attempt) {
            auto res = c.Get("/healthz");
            up_ = res && res->status == 200;
            if (!up_) usleep(100000);
            int status = 0;
            if (!up_ && waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
        }
        ASSERT_TRUE(up_) << "the cluster did not start: " << Slurp(dir_ / "cluster.out");
    }

    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static std::string Slurp(const fs::path& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    pid_t InstancePid(int n) { return std::stoi(Slurp(dir_ / "cluster" / ("instance" + std::to_string(n) + ".pid"))); }

    fs::path dir_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool up_ = false;
};

TEST_F(CloudClusterTest, AKilledInstanceLosesNoAnsweredSaveAndTheBalancerLimitsTheWholeCluster) {
    // Players save through the balancer (each at most 10 a second, the limit per token) while
    // instance 1 is killed.
    cloud_load::LoadPlan plan;
    plan.players = 40;
    plan.saves = 40;
    plan.seconds = 20;
    plan.retry = true;
    std::vector<cloud_load::PlayerRecord> records;
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    cloud_load::Figures figures;
    std::thread load([&] {
        figures = cloud_load::RunPlayers({"127.0.0.1", port_}, plan, records, stop, [&] { ++answered; });
    });
    for (int i = 0; i < 2000 && answered < 200; ++i) std::this_thread::sleep_for(5ms);
    EXPECT_GE(answered, 200);
    ASSERT_EQ(kill(InstancePid(1), SIGKILL), 0);
    load.join();
    EXPECT_EQ(figures.failures, 0u);
    EXPECT_GT(figures.saves, 200u);
    EXPECT_EQ(cloud_load::CountLost({"127.0.0.1", port_}, records), 0);
    // The balancer took the dead instance out.
    EXPECT_NE(Slurp(dir_ / "cluster" / "haproxy.log").find("cloud1 is DOWN"), std::string::npos);

    // Thirty accounts asked for at once from one new address: the two instances left would let
    // ten each through; the balancer lets ten through in all.
    std::atomic<int> made{0}, refused{0};
    std::vector<std::thread> burst;
    for (int i = 0; i < 30; ++i)
        burst.emplace_back([&] {
            httplib::Client c("127.0.0.1", port_);
            c.set_interface("127.0.98.1");
            auto res = c.Post("/v1/players", "", "application/json");
            if (res && res->status == 201) ++made;
            if (res && res->status == 429) ++refused;
        });
    for (auto& t : burst) t.join();
    EXPECT_LE(made, 10);
    EXPECT_GE(made, 1);
    EXPECT_EQ(made + refused, 30);
}

}  // namespace

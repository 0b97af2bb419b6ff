// The real service on the open internet's terms: many slow clients, bodies that never end and
// header floods at once cost it memory, not the answers of everyone else; a second instance on
// the same address is refused at start; a database that hangs or holds every connection makes
// the requests beyond answer 503 instead of waiting on.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/abusive_clients.h"
#include "support/backends.h"
#include "support/database_rows.h"
#include "support/forwarding_store.h"
#include "support/service_process.h"
#include "server/postgres_store.h"
#include "server/sqlite_store.h"

namespace {

using namespace std::chrono_literals;

class CloudTransportTest : public testing::TestWithParam<std::string> {};

TEST_P(CloudTransportTest, SlowClientsEndlessBodiesAndHeaderFloodsLeaveEveryoneElseAnswered) {
    const cloud_test::Abuse abuse;  // 1000 slow, 50 chunked, 8 floods
    ASSERT_GE(cloud_test::RaiseFileLimit(), 1200) << "this test needs 1200 open files";
    std::string url = cloud_test::NewDatabaseUrl(GetParam(), "transport");
    ASSERT_FALSE(url.empty());
    cloud_test::ServiceProcess service;
    std::string error;
    ASSERT_TRUE(service.Start(CLOUD_BINARY, {"--db", url, "--rate", "1000000"}, error)) << error;

    cloud_test::AbusiveClients attack(service.Port(), abuse);
    const int everyone = abuse.slow + abuse.chunked + abuse.floods;
    for (int i = 0; i < 1000 && attack.Open() < everyone; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_GE(attack.Open(), everyone * 9 / 10) << "the attack did not get its connections";

    // 100 requests spread over 12 s: past the 10 s header deadline, when the slow clients are
    // cut off and come back.
    cloud_test::NormalPlay play = cloud_test::PlayNormally(service.Port(), 100, 120ms);
    EXPECT_EQ(play.answered, 100);
    const double worst = *std::max_element(play.seconds.begin(), play.seconds.end());
    EXPECT_LT(worst, 1.0);
    RecordProperty("worst_ms", static_cast<int>(worst * 1000));
    RecordProperty("attack_connects", static_cast<int>(attack.Connects()));
    EXPECT_GT(attack.Open(), everyone / 2) << "the attack should still hold its connections";
    EXPECT_GE(attack.Connects(), everyone + abuse.slow) << "each slow client should have been cut off at 10 s";
    EXPECT_GT(attack.FloodBytes(), 8 * 16 * 1024) << "the floods should have been read up to their limit";

    const long peak = cloud_test::PeakMemoryKiB(service.Pid());
    RecordProperty("peak_kib", static_cast<int>(peak));
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 100 * 1024) << "KiB at the most";
#endif
}

// The listening socket is the instance's alone: a second one exits with the reason.
TEST_P(CloudTransportTest, ASecondInstanceOnTheSameAddressExitsWithAnError) {
    std::string url = cloud_test::NewDatabaseUrl(GetParam(), "second");
    ASSERT_FALSE(url.empty());
    cloud_test::ServiceProcess first;
    std::string error;
    ASSERT_TRUE(first.Start(CLOUD_BINARY, {"--db", url}, error)) << error;
    const std::string command = std::string(CLOUD_BINARY) + " --listen 127.0.0.1:" + std::to_string(first.Port()) +
                                " --db '" + cloud_test::NewDatabaseUrl(GetParam(), "second_other") + "' 2>&1";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string said;
    char line[512];
    while (std::fgets(line, sizeof line, out)) said += line;
    const int status = pclose(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said;
    EXPECT_NE(said.find("in use"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Backends, CloudTransportTest,
                         testing::Values(std::string("sqlite"), std::string("postgresql")),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

// A connection from source (a loopback address) to port; -1 when it cannot be made.
int ConnectFrom(const char* source, int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    timeval wait{3, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The status of the answer to a GET of path on fd; 0 when none came.
int StatusOf(int fd, const char* path) {
    const std::string request = std::string("GET ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char answer[256] = {};
    if (recv(fd, answer, sizeof answer - 1, 0) <= 0) return 0;
    int status = 0;
    std::sscanf(answer, "HTTP/1.1 %d", &status);
    return status;
}

// A store whose reads of saves wait until the test lets them go: a database that hangs.
class HeldStore final : public cloud_test::ForwardingStore {
public:
    using ForwardingStore::ForwardingStore;
    std::optional<cloud::StoredSave> GetSave(const std::string& player) override {
        {
            std::unique_lock lock(mutex_);
            ++held_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_; });
        }
        return ForwardingStore::GetSave(player);
    }
    /// Until n reads are held (at most 10 s).
    bool WaitUntilHeld(int n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return held_ >= n; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int held_ = 0;
    bool released_ = false;
};

class CloudConnectionTest : public testing::Test {
protected:
    void Start(cloud::HttpServerOptions http) {
        auto store = std::make_unique<HeldStore>(cloud::OpenStore(cloud_test::NewDatabaseUrl("sqlite", "connections")));
        held_ = store.get();
        store_ = std::move(store);
        service_ = std::make_unique<cloud_test::InProcessService>(*store_, cloud::ServiceOptions{}, http);
    }
    void TearDown() override {
        if (held_) held_->Release();
        service_.reset();
    }
    std::unique_ptr<cloud::CloudStore> store_;
    HeldStore* held_ = nullptr;
    std::unique_ptr<cloud_test::InProcessService> service_;
};

// The database hangs: its pool fills, then its queue, and the next request that needs it is
// 503 at once; everything that does not need it is answered meanwhile on the event loop.
TEST_F(CloudConnectionTest, AHangingDatabaseHoldsItsPoolNotTheConnections) {
    cloud::HttpServerOptions http;
    http.workerThreads = 1;
    http.maxQueuedRequests = 2;
    Start(http);
    auto client = service_->Client();
    auto made = client->Post("/v1/players", "", "application/json");
    ASSERT_TRUE(made && made->status == 201);
    const httplib::Headers auth = {{"Authorization", "Bearer " + std::string(nlohmann::json::parse(made->body)["token"])}};
    std::vector<std::thread> readers;
    std::atomic<int> answered{0};
    auto read = [&] {
        auto c = service_->Client();
        auto res = c->Get("/v1/save", auth);
        if (res && res->status == 404) ++answered;  // nothing saved yet, once the database is back
    };
    readers.emplace_back(read);
    ASSERT_TRUE(held_->WaitUntilHeld(1));
    readers.emplace_back(read);
    readers.emplace_back(read);
    for (int i = 0; i < 10'000 && service_->Metrics().poolQueued < 2; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(service_->Metrics().poolQueued, 2);

    auto busy = client->Get("/v1/save", auth);
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->status, 503);
    EXPECT_EQ(busy->get_header_value("Retry-After"), "1");
    EXPECT_EQ(client->Get("/nowhere")->status, 404);
    auto figures = client->Get("/metrics");
    ASSERT_TRUE(figures && figures->status == 200);
    EXPECT_NE(figures->body.find("tiletrio_db_pool_busy 1\n"), std::string::npos);
    EXPECT_NE(figures->body.find("tiletrio_db_pool_queued 2\n"), std::string::npos);
    EXPECT_NE(figures->body.find("tiletrio_db_pool_refused_total 1\n"), std::string::npos);

    held_->Release();
    for (auto& t : readers) t.join();
    EXPECT_EQ(answered, 3);
}

// PostgreSQL with a pool of one connection, held by a save that waits on a lock the test holds
// in the database: the next request waits for the pool only the pool's wait, then is answered
// 503 with Retry-After; once the lock goes, the save and everything after are served.
TEST(CloudPoolWaitTest, ARequestFindingEveryPostgresConnectionBusyIsAnswered503AfterThePoolsWait) {
    const std::string url = cloud_test::NewDatabaseUrl("postgresql", "pool_wait");
    ASSERT_FALSE(url.empty());
    auto store = cloud::OpenPostgresStore(url, 1, cloud::StoreOptions{100ms});
    cloud_test::InProcessService service(*store, cloud::ServiceOptions{});
    auto client = service.Client();
    client->set_read_timeout(10s);  // a request that waits on regardless fails the test, not hangs it
    auto made = client->Post("/v1/players", "", "application/json");
    ASSERT_TRUE(made && made->status == 201);
    const httplib::Headers auth = {{"Authorization", "Bearer " + std::string(nlohmann::json::parse(made->body)["token"])}};

    auto lock = std::make_unique<cloud_test::WriteLock>(url, "saves");
    std::atomic<int> saved{0};
    std::thread saver([&] {
        httplib::Headers headers = auth;
        headers.emplace("If-Match", "0");
        auto res = service.Client()->Put("/v1/save", headers, R"({"save": {"coin": 5}})", "application/json");
        saved = res ? res->status : 0;
    });
    // However the test ends, the lock goes and the save comes back before the service stops.
    struct Release {
        std::unique_ptr<cloud_test::WriteLock>& lock;
        std::thread& saver;
        void operator()() {
            lock.reset();
            if (saver.joinable()) saver.join();
        }
        ~Release() { (*this)(); }
    } release{lock, saver};
    // The pool's one connection is in the save, waiting on the lock.
    ASSERT_TRUE(cloud_test::WaitUntilWaitingOnLocks(url, 1));

    auto busy = client->Get("/v1/save", auth);
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->status, 503);
    EXPECT_EQ(busy->get_header_value("Retry-After"), "1");
    EXPECT_EQ(nlohmann::json::parse(busy->body)["error"], "the save database is busy: try again later");
    EXPECT_EQ(service.Metrics().connectionWaitsTimedOut, 1u);

    release();
    EXPECT_EQ(saved, 200);
    auto read = client->Get("/v1/save", auth);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, 200);
}

// SQLite's one writer, held by a save that waits on the file's write lock the test holds: of
// two saves sent together one waits there and the other is answered 503 with Retry-After after
// the writer's wait; once the lock goes, the waiting one is answered 200.
TEST(CloudPoolWaitTest, ASaveFindingTheSqliteWriterBusyIsAnswered503AfterItsWait) {
    const std::string url = cloud_test::NewDatabaseUrl("sqlite", "writer_wait");
    auto store = cloud::OpenSqliteStore(url.substr(7), cloud::StoreOptions{100ms});
    cloud_test::InProcessService service(*store, cloud::ServiceOptions{});
    std::vector<httplib::Headers> players;
    for (int i = 0; i < 2; ++i) {
        auto made = service.Client()->Post("/v1/players", "", "application/json");
        ASSERT_TRUE(made && made->status == 201);
        players.push_back({{"Authorization", "Bearer " + std::string(nlohmann::json::parse(made->body)["token"])},
                           {"If-Match", "0"}});
    }

    auto lock = std::make_unique<cloud_test::WriteLock>(url, "saves");
    struct Answer {
        int status = 0;
        std::string retryAfter, body;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Answer> answers;
    std::vector<std::thread> savers;
    for (const httplib::Headers& headers : players)
        savers.emplace_back([&, headers] {
            auto client = service.Client();
            client->set_read_timeout(10s);
            auto res = client->Put("/v1/save", headers, R"({"save": {"coin": 5}})", "application/json");
            std::lock_guard hold(mutex);
            answers.push_back(res ? Answer{res->status, res->get_header_value("Retry-After"), res->body} : Answer{});
            changed.notify_all();
        });
    struct Release {
        std::unique_ptr<cloud_test::WriteLock>& lock;
        std::vector<std::thread>& savers;
        void operator()() {
            lock.reset();
            for (auto& t : savers)
                if (t.joinable()) t.join();
        }
        ~Release() { (*this)(); }
    } release{lock, savers};
    {
        std::unique_lock hold(mutex);
        ASSERT_TRUE(changed.wait_for(hold, 10s, [&] { return !answers.empty(); }));
        EXPECT_EQ(answers[0].status, 503);
        EXPECT_EQ(answers[0].retryAfter, "1");
        EXPECT_EQ(nlohmann::json::parse(answers[0].body)["error"], "the save database is busy: try again later");
    }
    release();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].status, 200);
    EXPECT_EQ(service.Metrics().connectionWaitsTimedOut, 1u);
}

TEST_F(CloudConnectionTest, AnAddressHoldsOnlySoManyConnections) {
    cloud::HttpServerOptions http;
    http.connectionsPerAddress = 4;
    Start(http);
    const int port = service_->Port();
    std::vector<int> held;
    for (int i = 0; i < 4; ++i) held.push_back(ConnectFrom("127.0.0.1", port));
    // Each of the four is served, and keeps its place.
    for (int fd : held) EXPECT_EQ(StatusOf(fd, "/nowhere"), 404);
    int fifth = ConnectFrom("127.0.0.1", port);
    EXPECT_EQ(StatusOf(fifth, "/nowhere"), 429);
    close(fifth);
    int other = ConnectFrom("127.0.0.2", port);
    EXPECT_EQ(StatusOf(other, "/nowhere"), 404);
    close(other);
    // One gone, and another of the address is let in (once the service has seen it go).
    close(held.back());
    held.pop_back();
    int status = 0;
    for (int attempt = 0; attempt < 100 && status != 404; ++attempt) {
        int fd = ConnectFrom("127.0.0.1", port);
        status = StatusOf(fd, "/nowhere");
        close(fd);
    }
    EXPECT_EQ(status, 404);
    for (int fd : held) close(fd);
}

TEST_F(CloudConnectionTest, AnIdleKeepAliveConnectionIsClosed) {
    cloud::HttpServerOptions http;
    http.idleTimeout = std::chrono::milliseconds(100);
    Start(http);
    int fd = ConnectFrom("127.0.0.1", service_->Port());
    ASSERT_EQ(StatusOf(fd, "/nowhere"), 404);
    // The service closes it: the read ends (0) well before its own 3 s limit (-1).
    char rest[256];
    const auto start = std::chrono::steady_clock::now();
    ssize_t n;
    while ((n = recv(fd, rest, sizeof rest, 0)) > 0) {
    }
    EXPECT_EQ(n, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    close(fd);
}

}  // namespace

// The service killed (SIGKILL) in the middle of a load of concurrent saves: after a restart on
// the same database every save that was answered 200 is there, at its version.
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/backends.h"
#include "support/service_process.h"

namespace {

using nlohmann::json;

struct Player {
    std::string token;
    std::int64_t answered = 0;           // the last version answered 200
    std::map<std::int64_t, int> sent;    // version -> the coin value sent for it
};

class CloudKillTest : public testing::TestWithParam<std::string> {};

TEST_P(CloudKillTest, EveryAnsweredSaveSurvivesAKill) {
    std::string url = cloud_test::NewDatabaseUrl(GetParam(), "kill");
    ASSERT_FALSE(url.empty());
    const std::vector<std::string> args = {"--db", url, "--rate", "1000000"};
    cloud_test::ServiceProcess service;
    std::string error;
    ASSERT_TRUE(service.Start(CLOUD_BINARY, args, error)) << error;

    constexpr int kPlayers = 16;
    std::vector<Player> players(kPlayers);
    {
        httplib::Client c("127.0.0.1", service.Port());
        for (Player& p : players) {
            auto res = c.Post("/v1/players", "", "application/json");
            ASSERT_TRUE(res && res->status == 201);
            p.token = json::parse(res->body)["token"];
        }
    }

    // Each player saves one version after another as fast as the service answers; the kill comes
    // once enough saves have been answered that it falls in the middle of the stream.
    std::atomic<int> answered{0};
    std::atomic<bool> killed{false};
    std::atomic<int> finished{0};
    std::vector<std::thread> devices;
    for (Player& p : players)
        devices.emplace_back([&, port = service.Port()] {
            httplib::Client c("127.0.0.1", port);
            c.set_read_timeout(5, 0);
            for (int n = 1; n < 100000 && !killed; ++n) {
                const int coin = n * 7;
                p.sent[p.answered + 1] = coin;
                httplib::Headers h = {{"Authorization", "Bearer " + p.token},
                                      {"If-Match", std::to_string(p.answered)}};
                auto res = c.Put("/v1/save", h, json{{"save", {{"coin", coin}, {"n", n}}}}.dump(),
                                 "application/json");
                if (!res) break;  // the service is gone
                ASSERT_EQ(res->status, 200) << res->body;
                p.answered = json::parse(res->body)["version"];
                ++answered;
            }
            ++finished;
        });
    while (answered < 400 && finished < kPlayers) std::this_thread::yield();
    ASSERT_GE(answered, 400) << "the devices stopped before the kill";
    service.Kill();
    killed = true;
    for (auto& t : devices) t.join();

    cloud_test::ServiceProcess again;
    ASSERT_TRUE(again.Start(CLOUD_BINARY, args, error)) << error;
    httplib::Client c("127.0.0.1", again.Port());
    int inFlightKept = 0;
    for (const Player& p : players) {
        auto res = c.Get("/v1/save", {{"Authorization", "Bearer " + p.token}});
        ASSERT_TRUE(res);
        if (p.answered == 0 && res->status == 404) continue;
        ASSERT_EQ(res->status, 200);
        json got = json::parse(res->body);
        std::int64_t version = got["version"];
        // The save answered last is there; one sent but not yet answered when the kill came may
        // have been written too, whole.
        EXPECT_GE(version, p.answered);
        EXPECT_LE(version, p.answered + 1);
        if (version == p.answered + 1) ++inFlightKept;
        ASSERT_TRUE(p.sent.count(version));
        EXPECT_EQ(got["save"]["coin"], p.sent.at(version));
    }
    RecordProperty("in_flight_kept", inFlightKept);
}

INSTANTIATE_TEST_SUITE_P(Backends, CloudKillTest, testing::Values(std::string("sqlite"), std::string("postgresql")),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace

// The real service on the open internet's terms: many slow clients, bodies that never end and
// header floods at once cost it memory, not the answers of everyone else; a second instance on
// the same address is refused at start.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/abusive_clients.h"
#include "support/backends.h"
#include "support/service_process.h"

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

}  // namespace

// What the operator and the balancer see: /healthz follows the database down and back up, and
// /metrics is Prometheus text (read by prometheus_client's own parser) that counts what happened.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "server/secrets.h"
#include "support/backends.h"
#include "support/service_process.h"

namespace {

using nlohmann::json;

// Each test gets its own database, an in-process service over it and one client. The service's
// time is nowMillis_, which stands still until a test adds to it, so requests sent without such a
// step all fall in the same second of the rate limit.
class CloudOpsTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string url = cloud_test::NewDatabaseUrl(GetParam(), "ops");
        // A fatal failure in SetUp keeps the test body from running; TearDown still runs, and its
        // resets do nothing on null pointers.
        ASSERT_FALSE(url.empty());
        store_ = cloud::OpenStore(url);
        cloud::ServiceOptions options;
        options.nowMillis = [this] { return nowMillis_.load(); };
        service_ = std::make_unique<cloud_test::InProcessService>(*store_, options);
        client_ = service_->Client();
    }
    // Members are destroyed in reverse order, so nowMillis_ would go before service_, whose clock
    // callback reads it. Ending the client and then the service here keeps the clock and the store
    // alive for as long as the service can use them.
    void TearDown() override {
        client_.reset();
        service_.reset();
    }

    std::unique_ptr<cloud::CloudStore> store_;
    std::unique_ptr<cloud_test::InProcessService> service_;
    std::unique_ptr<httplib::Client> client_;
    std::atomic<std::int64_t> nowMillis_{5'000};
};

TEST_P(CloudOpsTest, HealthFollowsTheDatabase) {
    auto res = client_->Get("/healthz");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(json::parse(res->body)["status"], "ok");
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*");
    // The rest stops and resumes a database server, which SQLite does not have.
    if (GetParam() != "postgresql") return;

    cloud_test::PostgresCluster* cluster = cloud_test::SharedCluster();
    ASSERT_TRUE(cluster->Stop());
    res = client_->Get("/healthz");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503);
    json down = json::parse(res->body);
    EXPECT_EQ(down["status"], "unavailable");
    EXPECT_NE(down["error"].get<std::string>().find("postgresql"), std::string::npos) << down;

    // The service and its client are the same ones as before the stop, so the 200 below shows that
    // the service finds the database again without a restart.
    ASSERT_TRUE(cluster->Resume());
    res = client_->Get("/healthz");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
}

// Every sample of the text, by name and labels, as the parser read them.
std::map<std::string, double> Parse(const std::string& text) {
    const auto file = std::filesystem::temp_directory_path() / ("tiletrio-metrics-" + std::to_string(::getpid()));
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the parser opens it.
    std::ofstream(file) << text;
    // Debian's own interpreter, which has Debian's packages, even where another is first on PATH.
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string command = python + " " + METRICS_PARSER + " < " + file.string();
    FILE* out = popen(command.c_str(), "r");
    std::string said;
    char chunk[4096];
    std::size_t n;
    while (out && (n = std::fread(chunk, 1, sizeof chunk, out)) > 0) said.append(chunk, n);
    // pclose waits for the parser to exit, so the file can go afterwards. If popen failed, -1
    // stands in for the status and fails the check below.
    const int status = out ? pclose(out) : -1;
    std::filesystem::remove(file);
    EXPECT_EQ(status, 0) << "the parser refused the text (python3-prometheus-client installed?)";
    std::map<std::string, double> samples;
    if (status != 0) return samples;
    for (const json& s : json::parse(said)) {
        std::string key = s[0];
        // The JSON object iterates its keys in sorted order, so labels join alphabetically
        // whatever their order in the text: "name method=GET route=other status=404".
        for (const auto& [label, value] : s[1].items()) key += " " + label + "=" + value.get<std::string>();
        samples[key] = s[2];
    }
    return samples;
}

TEST_P(CloudOpsTest, MetricsAreReadByAPrometheusParserAndCountWhatHappened) {
    auto made = client_->Post("/v1/players", "", "application/json");
    ASSERT_TRUE(made && made->status == 201);
    const std::string token = json::parse(made->body)["token"];
    // If-Match 0 is the version of an account that has no save yet.
    httplib::Headers auth = {{"Authorization", "Bearer " + token}, {"If-Match", "0"}};
    ASSERT_EQ(client_->Put("/v1/save", auth, R"({"save": {"coin": 1}})", "application/json")->status, 200);
    ASSERT_EQ(client_->Get("/nowhere")->status, 404);
    ASSERT_EQ(client_->Post("/v1/transfer/claim", R"({"code": "CCCC-CCCC"})", "application/json")->status, 401);
    // The address has had 2 of its 10 this second; 10 wrong tokens more and 2 are refused.
    int refused = 0;
    for (int i = 0; i < 10; ++i)
        refused += client_->Get("/v1/save", {{"Authorization", "Bearer " + cloud::RandomHex(32)}})->status == 429;
    ASSERT_EQ(refused, 2);

    nowMillis_ += 1000;  // the figures too count against the address
    auto res = client_->Get("/metrics");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    // rfind with position 0 matches only at the start, so this is a prefix test and further
    // parameters may follow the version.
    EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/plain; version=0.0.4", 0), 0u);
    auto m = Parse(res->body);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m["tiletrio_http_requests_total method=PUT route=/v1/save status=200"], 1);
    EXPECT_EQ(m["tiletrio_http_requests_total method=POST route=/v1/players status=201"], 1);
    EXPECT_EQ(m["tiletrio_http_requests_total method=GET route=other status=404"], 1);
    EXPECT_EQ(m["tiletrio_http_requests_total method=GET route=/v1/save status=401"], 8);
    EXPECT_EQ(m["tiletrio_http_requests_total method=GET route=/v1/save status=429"], 2);
    // 1 PUT, 8 wrong tokens checked and 2 refused make 11; histogram buckets are cumulative, so
    // the +Inf one must hold the same number.
    EXPECT_EQ(m["tiletrio_http_request_duration_seconds_count route=/v1/save"], 11);
    EXPECT_EQ(m["tiletrio_http_request_duration_seconds_bucket le=+Inf route=/v1/save"], 11);
    EXPECT_EQ(m["tiletrio_rate_limited_total limit=address"], 2);
    EXPECT_EQ(m["tiletrio_failed_claims_total"], 1);
    EXPECT_EQ(m["tiletrio_lockouts_total"], 0);
    EXPECT_EQ(m["tiletrio_db_pool_threads"], cloud::HttpServerOptions{}.workerThreads);
    // 1 account, 1 save, 1 claim and 10 wrong tokens make 13, so the two refused requests are in
    // the count as well.
    EXPECT_EQ(m["tiletrio_db_pool_wait_seconds_count"], 13);  // all but the 404, which needs no database
    EXPECT_GE(m["tiletrio_open_connections"], 1);
    // Only the sample's presence matters here; m[...] would insert a missing key with 0, while
    // count leaves the map alone.
    EXPECT_TRUE(m.count("tiletrio_connections_refused_total reason=per_address"));
}

INSTANTIATE_TEST_SUITE_P(Backends, CloudOpsTest, testing::Values(std::string("sqlite"), std::string("postgresql")),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace

// Guessing tokens and transfer codes, measured with a clock the test moves: every check comes
// before the store is asked, per client (IPv6 by its /64, behind proxies the right-most address
// that is not one) and for failed claims in total, with lockouts that double.
#include <atomic>
#include <mutex>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "server/client_address.h"
#include "server/secrets.h"
#include "support/backends.h"
#include "support/forwarding_store.h"
#include "support/service_process.h"

namespace {

using nlohmann::json;

// The real store, with the lookups a guess could cause counted.
class CountingStore final : public cloud_test::ForwardingStore {
public:
    using ForwardingStore::ForwardingStore;
    std::optional<std::string> PlayerOfToken(const std::string& tokenHash) override {
        ++lookups;
        return ForwardingStore::PlayerOfToken(tokenHash);
    }
    std::optional<std::string> ClaimTransfer(const std::string& codeHash, const std::string& newTokenHash,
                                             std::int64_t now) override {
        ++lookups;
        return ForwardingStore::ClaimTransfer(codeHash, newTokenHash, now);
    }
    std::atomic<int> lookups{0};
};

// Every request comes through a reverse proxy on 127.0.0.1, which names the client in
// X-Forwarded-For: so one test speaks for as many addresses as it likes.
class CloudGuessTest : public testing::TestWithParam<std::string> {
protected:
    void Start(cloud::GuessLimits limits = {}) {
        static int tests = 0;
        std::string url = cloud_test::NewDatabaseUrl(GetParam(), "guess_" + std::to_string(++tests));
        ASSERT_FALSE(url.empty());
        store_ = std::make_unique<CountingStore>(cloud::OpenStore(url));
        cloud::ServiceOptions options;
        options.trustedProxies = {"127.0.0.1"};
        options.guesses = limits;
        options.nowMillis = [this] { return nowMillis_.load(); };
        options.accessLog = [this](const std::string& line) {
            std::lock_guard lock(logMutex_);
            lastLog_ = line;
        };
        service_ = std::make_unique<cloud_test::InProcessService>(*store_, options);
        client_ = service_->Client();
    }
    void TearDown() override {
        client_.reset();
        service_.reset();
    }

    httplib::Headers From(const std::string& client) { return {{"X-Forwarded-For", client}}; }

    int GuessToken(const std::string& client) {
        auto h = From(client);
        h.emplace("Authorization", "Bearer " + cloud::RandomHex(32));
        auto res = client_->Get("/v1/save", h);
        return res ? res->status : 0;
    }

    httplib::Result Claim(const std::string& client, const std::string& code) {
        return client_->Post("/v1/transfer/claim", From(client), json{{"code", code}}.dump(), "application/json");
    }
    int ClaimStatus(const std::string& client, const std::string& code) {
        auto res = Claim(client, code);
        return res ? res->status : 0;
    }

    // A real code of a new account, made from an address of its own.
    std::string RealCode() {
        auto made = client_->Post("/v1/players", From("192.0.2.250"), "", "application/json");
        std::string token = json::parse(made->body)["token"];
        auto h = From("192.0.2.250");
        h.emplace("Authorization", "Bearer " + token);
        return json::parse(client_->Post("/v1/transfer", h, "", "application/json")->body)["code"];
    }

    std::unique_ptr<CountingStore> store_;
    std::unique_ptr<cloud_test::InProcessService> service_;
    std::unique_ptr<httplib::Client> client_;
    std::atomic<std::int64_t> nowMillis_{1'000'000};
    std::mutex logMutex_;
    std::string lastLog_;
};

TEST_P(CloudGuessTest, AWrongTokenCostsItsAddressARequestBeforeAnyLookup) {
    Start();
    for (int second = 0; second < 3; ++second) {
        SCOPED_TRACE(second);
        nowMillis_ += 1000;
        const int before = store_->lookups;
        int refused = 0, checked = 0;
        for (int i = 0; i < 20; ++i) {
            int status = GuessToken("203.0.113.5");
            refused += status == 429;
            checked += status == 401;
        }
        EXPECT_EQ(checked, 10);
        EXPECT_EQ(refused, 10);
        EXPECT_EQ(store_->lookups - before, 10) << "a refused guess must not reach the store";
        // Another address has its own ten.
        EXPECT_EQ(GuessToken("203.0.113.6"), 401);
    }
}

TEST_P(CloudGuessTest, WrongCodesLockAnAddressOutForATimeThatDoubles) {
    Start();
    const std::string guesser = "203.0.113.7";
    nowMillis_ += 1000;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ClaimStatus(guesser, "AAAA-AAAA"), 401) << i;
    nowMillis_ += 1000;  // past the ten requests a second
    // Past the free ones each failure locks the address out: 1 s, then 2, 4, 8, 16.
    for (int lockout = 1; lockout <= 16; lockout *= 2) {
        SCOPED_TRACE(lockout);
        EXPECT_EQ(ClaimStatus(guesser, "AAAA-AAAA"), 401);
        const int lookups = store_->lookups;
        auto res = Claim(guesser, "AAAA-AAAA");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 429);
        EXPECT_EQ(res->get_header_value("Retry-After"), std::to_string(lockout));
        nowMillis_ += lockout * 1000 - 1;
        EXPECT_EQ(ClaimStatus(guesser, "AAAA-AAAA"), 429);
        EXPECT_EQ(store_->lookups, lookups) << "a locked-out address must not reach the store";
        nowMillis_ += 1;
    }
    // Locked out is locked out, even with the right code; everyone else claims on.
    const std::string code = RealCode();
    EXPECT_EQ(ClaimStatus(guesser, "AAAA-AAAA"), 401);
    EXPECT_EQ(ClaimStatus(guesser, code), 429);
    EXPECT_EQ(ClaimStatus("203.0.113.8", code), 200);
    // Two days without failures and the address starts afresh.
    nowMillis_ += 49LL * 3600 * 1000;
    EXPECT_EQ(ClaimStatus(guesser, "AAAA-AAAA"), 401);
    EXPECT_EQ(ClaimStatus(guesser, "AAAA-AAAA"), 401);
}

TEST_P(CloudGuessTest, FailedClaimsOfAllAddressesShareOneBudget) {
    cloud::GuessLimits limits;
    limits.failuresPerHour = 3600;  // one a second
    limits.burst = 5;
    Start(limits);
    const std::string code = RealCode();
    auto guessFromMany = [&](int addresses) {
        int checked = 0;
        for (int i = 0; i < addresses; ++i) {
            int status = ClaimStatus("198.18.0." + std::to_string(i + 1), "BBBB-BBBB");
            if (status == 401) ++checked;
            else EXPECT_EQ(status, 429);
        }
        return checked;
    };
    const int lookups = store_->lookups;
    EXPECT_EQ(guessFromMany(20), 5);
    EXPECT_EQ(store_->lookups - lookups, 5);
    nowMillis_ += 3000;
    EXPECT_EQ(guessFromMany(20), 3);
    // A claim that hits gives its share back: the budget is for failures only.
    nowMillis_ += 1000;
    EXPECT_EQ(ClaimStatus("198.18.1.1", code), 200);
    EXPECT_EQ(guessFromMany(20), 1);
    // Hours later the budget holds its burst again, no more.
    nowMillis_ += 3 * 3600 * 1000;
    EXPECT_EQ(guessFromMany(20), 5);
}

TEST_P(CloudGuessTest, IPv6ClientsAreCountedByTheirSlash64) {
    Start();
    nowMillis_ += 1000;
    int checked = 0;
    for (int i = 0; i < 12; ++i)
        checked += GuessToken(i % 2 ? "2001:db8:1:2::1" : "2001:db8:1:2:ffff:ffff:ffff:fffe") == 401;
    EXPECT_EQ(checked, 10);
    EXPECT_EQ(GuessToken("2001:db8:1:2:abcd::7"), 429);
    EXPECT_EQ(GuessToken("2001:db8:1:3::1"), 401);
}

TEST_P(CloudGuessTest, BehindTheProxyAClientIsTheRightMostAddressNotAProxy) {
    Start();
    nowMillis_ += 1000;
    // The client writes what it likes to the left of what the proxy appended.
    int checked = 0;
    for (int i = 0; i < 20; ++i) checked += GuessToken("10.9." + std::to_string(i) + ".1, 198.51.100.7") == 401;
    EXPECT_EQ(checked, 10);
    std::lock_guard lock(logMutex_);
    EXPECT_EQ(json::parse(lastLog_)["addr"], "198.51.100.7");
}

INSTANTIATE_TEST_SUITE_P(Backends, CloudGuessTest, testing::Values(std::string("sqlite"), std::string("postgresql")),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(ClientAddressTest, TheRightMostAddressThatIsNoTrustedProxy) {
    const std::vector<std::string> trusted = {"127.0.0.1", "10.0.0.2"};
    struct Case {
        const char* peer;
        const char* forwardedFor;
        const char* client;
    } cases[] = {
        {"203.0.113.9", "1.2.3.4", "203.0.113.9"},  // nobody else's header is read
        {"127.0.0.1", "1.2.3.4", "1.2.3.4"},
        {"127.0.0.1", "6.6.6.6, 198.51.100.7", "198.51.100.7"},
        {"127.0.0.1", "6.6.6.6, 198.51.100.7, 10.0.0.2", "198.51.100.7"},
        {"127.0.0.1", "6.6.6.6,198.51.100.7 ,  10.0.0.2", "198.51.100.7"},
        {"127.0.0.1", "10.0.0.2", "10.0.0.2"},
        {"127.0.0.1", "", "127.0.0.1"},
        {"127.0.0.1", "nonsense, 198.51.100.7", "198.51.100.7"},
        {"127.0.0.1", "198.51.100.7, nonsense", "127.0.0.1"},
        {"127.0.0.1", "198.51.100.7:5555", "198.51.100.7"},
        {"127.0.0.1", "[2001:db8::5]:443", "2001:db8::5"},
        {"::ffff:127.0.0.1", "1.2.3.4", "1.2.3.4"},
        {"127.0.0.1", "::ffff:192.0.2.1", "192.0.2.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.peer) + " | " + c.forwardedFor);
        EXPECT_EQ(cloud::ClientBehindProxies(c.peer, c.forwardedFor, trusted), c.client);
    }
}

TEST(ClientAddressTest, AnIPv6ClientIsItsSlash64) {
    struct Case {
        const char* address;
        const char* key;
    } cases[] = {
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:DB8:1:2::", "2001:db8:1:2::/64"},
        {"::1", "::/64"},
        {"::ffff:192.0.2.1", "192.0.2.1"},
        {"192.0.2.1", "192.0.2.1"},
        {"nonsense", "nonsense"},
    };
    for (const Case& c : cases) EXPECT_EQ(cloud::ClientKey(c.address), c.key) << c.address;
}

}  // namespace

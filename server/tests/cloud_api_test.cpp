// The cloud save API on both back ends: accounts, saves with their versions, transfer codes,
// every kind of bad request, rate limits and the access log.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <regex>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/civil_date.h"
#include "server/save_shape.h"
#include "server/secrets.h"
#include "support/backends.h"
#include "support/forwarding_store.h"
#include "support/service_process.h"

namespace {

using nlohmann::json;
using cloud_test::InProcessService;

// What a device holds after signing up or claiming a transfer code. Two accounts may carry the
// same player with different tokens: that is one player on two devices.
struct Account {
    std::string player, token;
};

// Each test gets a database of its own and a service running in this process, and talks to it over
// HTTP. Tests reach past the service to store_ when they must see or change what is stored.
class CloudApiTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // Counts over both back ends in this process, so no two tests share a database name: the
        // first gets "api_1", the next "api_2".
        static int tests = 0;
        std::string url = cloud_test::NewDatabaseUrl(GetParam(), "api_" + std::to_string(++tests));
        // A fatal failure here makes GoogleTest skip the test's body, so no test runs without a
        // store.
        ASSERT_FALSE(url.empty());
        store_ = cloud::OpenStore(url);
        StartService();
    }

    // The service on store_, with the test's clock and log.
    void StartService() {
        // Also called in mid-test after store_ has been replaced: the old client and service must
        // be gone before new ones are made on the new store.
        client_.reset();
        service_.reset();
        cloud::ServiceOptions options;
        // The service's threads call these functions while the test moves the clocks, which is why
        // both clocks are atomic.
        options.nowSeconds = [this] { return nowSeconds_.load(); };
        options.nowMillis = [this] { return nowMillis_.load(); };
        options.accessLog = [this](const std::string& line) {
            // Requests may be logged from several service threads at once, and the test reads the
            // same list.
            std::lock_guard lock(logMutex_);
            log_.push_back(line);
        };
        service_ = std::make_unique<InProcessService>(*store_, options);
        client_ = service_->Client();
    }

    // The service's threads log and read the clock until it has stopped: it goes first, while
    // the log and the clock it uses are still there.
    void TearDown() override {
        client_.reset();
        service_.reset();
    }

    // Every call in a test happens in the same fake second unless the test moves the clock, so
    // rate limits are what the test makes them.
    void NextSecond() { nowMillis_ += 1000; }

    // Signs up a new player in a fresh fake second. On failure it records the error and returns an
    // empty account, so the caller goes on and its own checks fail too.
    Account NewAccount() {
        NextSecond();
        auto res = client_->Post("/v1/players", "", "application/json");
        // EXPECT and not ASSERT: ASSERT returns from the function without a value, which one that
        // returns an Account cannot do.
        EXPECT_TRUE(res && res->status == 201);
        if (!res || res->status != 201) return {};
        json body = json::parse(res->body);
        return {body["player"], body["token"]};
    }

    httplib::Headers Auth(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

    // If-Match is passed as text so that a test can send it bare or in quotes. "0" asks for a
    // first save, and any other number must be the stored version. The clock stays where it is, so
    // several calls in a row count against the same second.
    httplib::Result Put(const Account& a, const std::string& ifMatch, const std::string& body) {
        auto headers = Auth(a.token);
        headers.emplace("If-Match", ifMatch);
        return client_->Put("/v1/save", headers, body, "application/json");
    }

    httplib::Result Get(const Account& a) { return client_->Get("/v1/save", Auth(a.token)); }

    // The service's date (UTC) some days from now.
    std::string Today(int days = 0) const {
        // Whole days since 1970, then the offset: 1798000000 / 86400 is 20810, which is 23
        // December 2026, and -1 gives the 22nd.
        return engine::FormatCivilDate(engine::CivilFromDays(nowSeconds_.load() / 86400 + days));
    }
    // Moves to a new second first, so a test may post many results without meeting the rate limit.
    httplib::Result PostDaily(const Account& a, const std::string& day, int seconds, int boosters) {
        NextSecond();
        return client_->Post("/v1/daily/" + day, Auth(a.token), json{{"seconds", seconds}, {"boosters", boosters}}.dump(),
                             "application/json");
    }
    // A refused request gives a null value, and "you" read from null is null as well. The status
    // check below is what keeps such a failure from looking like a player without a result.
    json DailyFigures(const Account& a, const std::string& day) {
        NextSecond();
        auto res = client_->Get("/v1/daily/" + day, Auth(a.token));
        EXPECT_TRUE(res && res->status == 200);
        return res && res->status == 200 ? json::parse(res->body) : json();
    }

    // Declared before the service that works on it, so it is destroyed after the service.
    std::unique_ptr<cloud::CloudStore> store_;
    std::unique_ptr<InProcessService> service_;
    std::unique_ptr<httplib::Client> client_;
    // Sets dates, the age of codes and the time of a save. It starts at 04:26:40 UTC, so a test
    // can move it by whole days without landing on midnight.
    std::atomic<std::int64_t> nowSeconds_{1'798'000'000};
    // Drives the rate limits alone. NextSecond moves this clock and leaves nowSeconds_ as it is,
    // so passing a rate window neither ages a transfer code nor changes the day.
    std::atomic<std::int64_t> nowMillis_{0};
    // Guards log_.
    std::mutex logMutex_;
    std::vector<std::string> log_;
};

// Takes one save from no version to version 2, with a refused write after each step, and checks
// that a refusal returns what is stored instead of changing it.
TEST_P(CloudApiTest, SavesMoveByVersionAndAStaleWriteMeetsTheNewerSave) {
    Account a = NewAccount();
    // At two hex digits a byte, the player id is 16 bytes and the token 32.
    EXPECT_TRUE(std::regex_match(a.player, std::regex("[0-9a-f]{32}")));
    EXPECT_TRUE(std::regex_match(a.token, std::regex("[0-9a-f]{64}")));

    // A new player has no row in saves, and the answer to that is 404, not an empty save.
    auto res = Get(a);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);

    // If-Match 0 takes the insert path, which writes version 1 itself.
    res = Put(a, "0", R"({"save": {"coin": 250, "CURR_LEVEL": 7, "levelStar": "[3,2]"}})");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(json::parse(res->body)["version"], 1);

    res = Get(a);
    ASSERT_TRUE(res && res->status == 200);
    json got = json::parse(res->body);
    EXPECT_EQ(got["version"], 1);
    // Compared as parsed values, so key order and spacing in the answer do not matter.
    EXPECT_EQ(got["save"], json::parse(R"({"coin": 250, "CURR_LEVEL": 7, "levelStar": "[3,2]"})"));
    EXPECT_EQ(got["updated"], cloud::IsoTime(nowSeconds_));
    // The line above compares with IsoTime's own output; this pattern pins the shape without
    // relying on it.
    EXPECT_TRUE(std::regex_match(got["updated"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));

    // A second device that also thinks it is first, and then one a version behind.
    for (const char* stale : {"0", "\"0\""}) {
        // The quoted form is how HTTP writes an entity tag. A 409 instead of a 400 shows that it
        // was read as the number 0. The insert then meets the existing row and does nothing, and
        // the answer carries the save read back: version 1 with 250 coins.
        res = Put(a, stale, R"({"save": {"coin": 1}})");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 409);
        json conflict = json::parse(res->body);
        EXPECT_EQ(conflict["version"], 1);
        EXPECT_EQ(conflict["save"]["coin"], 250);
    }
    // The stored version is 1, so this write applies and makes it 2. The same If-Match sent again
    // just below is stale by then, and its 5 coins must not replace the 300.
    res = Put(a, "1", R"({"save": {"coin": 300}})");
    ASSERT_TRUE(res && res->status == 200);
    EXPECT_EQ(json::parse(res->body)["version"], 2);
    res = Put(a, "1", R"({"save": {"coin": 5}})");
    ASSERT_TRUE(res && res->status == 409);
    EXPECT_EQ(json::parse(res->body)["version"], 2);
    EXPECT_EQ(json::parse(Get(a)->body)["save"]["coin"], 300);
}

// Eight devices all believe that version 1 is current. The check of the version and the write must
// be one step, or two of them could both succeed and one save would be lost unnoticed.
TEST_P(CloudApiTest, ConcurrentWritersOnOneVersionLetExactlyOneThrough) {
    Account a = NewAccount();
    // This save, the eight writes and the last read are ten requests of one player in one fake
    // second, just what the rate limit lets through. With a ninth writer the last read would be
    // refused.
    ASSERT_EQ(Put(a, "0", R"({"save": {"coin": 1}})")->status, 200);
    std::atomic<int> written{0}, conflicts{0};
    std::vector<std::thread> writers;
    for (int i = 0; i < 8; ++i)
        writers.emplace_back([&, i] {
            // A client for each thread gives each its own connection, so the requests can overlap.
            // The loop's i is captured by value because it changes while the threads run.
            httplib::Client c("127.0.0.1", service_->Port());
            httplib::Headers h = {{"Authorization", "Bearer " + a.token}, {"If-Match", "1"}};
            auto res = c.Put("/v1/save", h, json{{"save", {{"coin", i}}}}.dump(), "application/json");
            // Threads only count; the checks wait until all have joined. An answer that is neither
            // 200 nor 409 goes into neither count and shows as a missing one below.
            if (res && res->status == 200) ++written;
            if (res && res->status == 409) ++conflicts;
        });
    for (auto& t : writers) t.join();
    EXPECT_EQ(written, 1);
    EXPECT_EQ(conflicts, 7);
    // Version 2 and not more: the seven refused writes did not raise it.
    EXPECT_EQ(json::parse(Get(a)->body)["version"], 2);
}

// Follows a code from one device to the next, then shows the two ways it stops working: by being
// claimed and by age.
TEST_P(CloudApiTest, ATransferCodeLinksOneNewDeviceOnceWithinADay) {
    Account a = NewAccount();
    ASSERT_EQ(Put(a, "0", R"({"save": {"CURR_LEVEL": 42}})")->status, 200);
    auto res = client_->Post("/v1/transfer", Auth(a.token), "", "application/json");
    ASSERT_TRUE(res && res->status == 201);
    json made = json::parse(res->body);
    std::string code = made["code"];
    // The class is kCodeAlphabet written out, without I, L, O, 0 and 1.
    EXPECT_TRUE(std::regex_match(code, std::regex("[ABCDEFGHJKMNPQRSTUVWXYZ2-9]{4}-[ABCDEFGHJKMNPQRSTUVWXYZ2-9]{4}")))
        << code;
    EXPECT_EQ(made["expires"], cloud::IsoTime(nowSeconds_ + 24 * 3600));

    // The new device types it in lower case without the dash.
    std::string typed;
    // "ABCD-2345" is typed as "abcd2345"; the service has to bring it back to the stored form
    // before hashing, or the hash would not match.
    for (char c : code)
        if (c != '-') typed.push_back(static_cast<char>(std::tolower(c)));
    // Sent without a token, since the new device has none yet: the code alone stands for the
    // player.
    res = client_->Post("/v1/transfer/claim", json{{"code", typed}}.dump(), "application/json");
    ASSERT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
    json claimed = json::parse(res->body);
    EXPECT_EQ(claimed["player"], a.player);
    // The new device gets a token of its own, so the old one need not be replaced or shared.
    EXPECT_NE(claimed["token"], a.token);
    Account b{claimed["player"], claimed["token"]};
    EXPECT_EQ(json::parse(Get(b)->body)["save"]["CURR_LEVEL"], 42);
    // Both devices keep working.
    EXPECT_EQ(Get(a)->status, 200);

    // The first claim deleted the row, so the same code now finds nothing and is answered like one
    // that never existed.
    res = client_->Post("/v1/transfer/claim", json{{"code", code}}.dump(), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);

    // A code not claimed within 24 hours is dead.
    res = client_->Post("/v1/transfer", Auth(a.token), "", "application/json");
    std::string late = json::parse(res->body)["code"];
    // Lands exactly on the expiry. A claim needs expires > now, so a code is already dead at the
    // very second it expires; no extra second is needed here.
    nowSeconds_ += 24 * 3600;
    NextSecond();
    res = client_->Post("/v1/transfer/claim", json{{"code", late}}.dump(), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);
}

// One row of the table of refusals: the request to send and the status it must get. The token is
// named by a word that the loop turns into a header, because the real tokens differ in each run;
// "sql" stands for a piece of SQL in the token's place.
struct BadRequest {
    const char* what;
    const char* method;
    std::string path;
    // Which token goes with it: "own", "other" (another player's), "none", "unknown", "malformed".
    const char* token;
    // A null pointer leaves the header out altogether, which is a different case from a header
    // with a bad value.
    const char* ifMatch;  // nullptr: no header
    std::string body;
    int status;
};

// Deep(2) gives {"save": [[]]}. The brackets balance, so the text is well-formed JSON and a
// refusal is not about its syntax.
std::string Deep(int levels) {
    return R"({"save": )" + std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']') + "}";
}

// Counts copies, not bytes: 65 copies of a two-byte character are 65 characters in 130 bytes.
std::string Repeat(std::string_view text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

// The names k0, k1 and so on are all different, so ManyKeys(257) has 257 keys and is not refused
// for a key given twice.
std::string ManyKeys(int n) {
    json save = json::object();
    for (int i = 0; i < n; ++i) save["k" + std::to_string(i)] = i;
    return json{{"save", save}}.dump();
}

// A save's request with header lines that a client library would not send as they are. Each line
// in headers brings its own line end, as the text goes into the request unchanged.
struct RawRequest {
    const char* what;
    std::string headers;  // header lines added to a save's request
    int status;
};

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Sends request as it stands on a connection of its own; the status of the answer, or 0 when
// none came within 2 s.
int RawStatus(int port, const std::string& request) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The limit holds for each wait for data. When it runs out recv returns -1, the loop below
    // ends and the status stays 0; without it, a service that waited for more of a request would
    // hang the test.
    timeval wait{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    // The request counts as sent only if one call took all of it. MSG_NOSIGNAL turns a connection
    // that the service has already closed into an error; the signal would end the test program.
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[1024];
        ssize_t n;
        // The status line may arrive in pieces, so the loop reads on until its line end. The rest
        // of the answer is not needed.
        while (answer.find("\r\n") == std::string::npos && (n = recv(fd, buffer, sizeof buffer, 0)) > 0)
            answer.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    int status = 0;
    // %*d reads the minor HTTP version without storing it. On an empty or odd answer nothing
    // matches and status keeps its 0.
    std::sscanf(answer.c_str(), "HTTP/1.%*d %d", &status);
    return status;
}

// The real store beneath with the test's hand in its transfer codes: it keeps the hash of every
// code the service draws, and can have a hash taken by another player's code first (a real
// clash in the database) or hand the row on for a player the database does not know (a real
// refusal of it).
class TransferStore final : public cloud_test::ForwardingStore {
public:
    // kTakenFirst spoils only the first draw after Reset, kAlwaysTaken every draw. kRefused makes
    // the database itself reject the row.
    enum class Draw { kAsItComes, kTakenFirst, kAlwaysTaken, kRefused };
    // other must be a player in the database, because the rows planted for it refer to the players
    // table.
    TransferStore(std::unique_ptr<cloud::CloudStore> inner, std::string other)
        : ForwardingStore(std::move(inner)), other_(std::move(other)) {}

    // Forgets the hashes of the case before, so that the number drawn is that of one request.
    void Reset(Draw draw) {
        std::lock_guard lock(mutex_);
        draw_ = draw;
        drawn_.clear();
    }
    // Returns a copy made under the lock, since a service thread may be adding to the list.
    std::vector<std::string> Drawn() {
        std::lock_guard lock(mutex_);
        return drawn_;
    }

    bool CreateTransfer(const std::string& codeHash, const std::string& player, std::int64_t expires,
                        std::int64_t now) override {
        // The choice is copied under the lock and acted on after it, so the mutex is not held
        // during the calls to the database.
        Draw draw;
        {
            std::lock_guard lock(mutex_);
            drawn_.push_back(codeHash);
            draw = draw_;
            // The hash was added just above, so the size is 1 at the first draw and 2 at the
            // second, which then goes through untouched.
            if (draw == Draw::kTakenFirst && drawn_.size() > 1) draw = Draw::kAsItComes;
        }
        if (draw == Draw::kTakenFirst || draw == Draw::kAlwaysTaken) {
            // Goes straight to the inner store, so the planted row is not counted as a draw. The
            // service's own insert below then meets the same hash and returns false, as in a real
            // clash.
            EXPECT_TRUE(Inner().CreateTransfer(codeHash, other_, expires, now));
        }
        // No player is called "nobody", so the reference to players fails and the store throws. A
        // clash returns false instead, and the service must tell the two apart.
        return ForwardingStore::CreateTransfer(codeHash, draw == Draw::kRefused ? "nobody" : player, expires, now);
    }

private:
    const std::string other_;
    std::mutex mutex_;
    Draw draw_ = Draw::kAsItComes;
    std::vector<std::string> drawn_;
};

// Runs one transfer request for each way the store can answer, and compares the status with the
// number of codes the service drew for it.
TEST_P(CloudApiTest, ATransferCodeIsDrawnAgainOnlyWhenItsHashIsTaken) {
    Account a = NewAccount();
    Account other = NewAccount();
    auto wrapped = std::make_unique<TransferStore>(std::move(store_), other.player);
    // Taken before the pointer moves into store_. The object itself stays where it is, so the
    // reference holds for the whole test.
    TransferStore& transfers = *wrapped;
    store_ = std::move(wrapped);
    // The service from SetUp still works on the bare store, which the wrapper now owns. Only a new
    // service sends its calls through the wrapper.
    StartService();
    using Draw = TransferStore::Draw;
    struct Case {
        const char* what;
        Draw draw;
        int status;
        std::size_t draws;
    };
    // Three draws at most: the service then gives up with a 503 and does not go on for as long as
    // hashes clash.
    const Case cases[] = {
        {"a free code", Draw::kAsItComes, 201, 1},
        {"a code whose hash another player's code has", Draw::kTakenFirst, 201, 2},
        {"a hash taken at every draw", Draw::kAlwaysTaken, 503, 3},
        // Any other failure is the database's: answered at once, never drawn again.
        {"a row the database refuses", Draw::kRefused, 503, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transfers.Reset(c.draw);
        NextSecond();
        auto res = client_->Post("/v1/transfer", Auth(a.token), "", "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << res->body;
        const std::vector<std::string> drawn = transfers.Drawn();
        EXPECT_EQ(drawn.size(), c.draws);
        if (c.status != 201) {
            // Both kinds of failure get the same words, so the player is not told which it was.
            EXPECT_EQ(json::parse(res->body)["error"], "the save database is unavailable: try again later");
            continue;
        }
        // The code answered is the last drawn, and it is the asking player's; a code taken
        // before stays its owner's.
        const std::string code = json::parse(res->body)["code"];
        // The hash is taken of the stored form, "ABCD2345" for a code shown as "ABCD-2345";
        // hashing the code with its dash would never match.
        EXPECT_EQ(cloud::Sha256Hex(*cloud::NormalizeTransferCode(code)), drawn.back());
        // Claimed at the store, where the owner of the row is returned. Each claim also inserts a
        // token whose hash must be new, so the texts hashed here differ by device and by code.
        EXPECT_EQ(store_->ClaimTransfer(drawn.back(), cloud::Sha256Hex("new device " + code), nowSeconds_), a.player);
        // Only the case with a first hash taken comes here: the row planted for the other player
        // must have survived the clash.
        if (drawn.size() > 1) {
            EXPECT_EQ(store_->ClaimTransfer(drawn.front(), cloud::Sha256Hex("other device " + code), nowSeconds_),
                      other.player);
        }
    }
}

// Sends a save in two chunks cut in the middle of a key, so neither piece is JSON by itself and
// only the joined body can be stored.
TEST_P(CloudApiTest, AChunkedSaveIsTakenWhole) {
    Account a = NewAccount();
    const std::string body = R"({"save": {"coin": 77}})";
    // The body is 22 bytes: a chunk of 5, then one of 17, whose size line is "11" in hex.
    // "Chunked" has a capital because the names of codings are the same in any case.
    const std::string request = "PUT /v1/save HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + a.token +
                                "\r\nIf-Match: 0\r\nTransfer-Encoding: Chunked\r\n\r\n" + "5\r\n" + body.substr(0, 5) +
                                "\r\n" + fmt::format("{:x}", body.size() - 5) + "\r\n" + body.substr(5) + "\r\n0\r\n\r\n";
    EXPECT_EQ(RawStatus(service_->Port(), request), 200);
    EXPECT_EQ(json::parse(Get(a)->body)["save"]["coin"], 77);
}

// Builds one day's results player by player and checks the figures after each step, where the
// small numbers can be worked out by hand.
TEST_P(CloudApiTest, DailyResultsGiveEachPlayerTheDaysFiguresAndTheFirstResultStands) {
    Account a = NewAccount(), b = NewAccount(), c = NewAccount();
    const std::string day = Today();
    // A day without results is answered with zeros and a null, not with a 404.
    EXPECT_EQ(DailyFigures(a, day), json::parse(R"({"players": 0, "medianSeconds": 0, "you": null})"));
    ASSERT_EQ(PostDaily(a, day, 80, 1)->status, 201);
    // With nobody else to compare with, the share counts as 1.0, so a lone player does not cause a
    // division by zero.
    EXPECT_EQ(DailyFigures(a, day), json::parse(R"({"players": 1, "medianSeconds": 80, "you": {"seconds": 80, "fasterThan": 1.0}})"));
    ASSERT_EQ(PostDaily(b, day, 120, 0)->status, 201);
    // A second result of the day: the first stands.
    auto again = PostDaily(a, day, 30, 0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 409);
    // Had the 30 seconds replaced the 80, this would show 30. Of the one other player, all are
    // slower than 80 and none is slower than 120, hence 1.0 and 0.0.
    EXPECT_EQ(DailyFigures(a, day)["you"], json::parse(R"({"seconds": 80, "fasterThan": 1.0})"));
    EXPECT_EQ(DailyFigures(b, day)["you"], json::parse(R"({"seconds": 120, "fasterThan": 0.0})"));
    EXPECT_EQ(DailyFigures(a, day)["players"], 2);
    EXPECT_EQ(DailyFigures(c, day)["you"], nullptr) << "figures only: no one else's result";
    // Yesterday and tomorrow (a phone's date ahead of the service's) are taken, days are apart.
    ASSERT_EQ(PostDaily(c, Today(-1), 50, 2)->status, 201);
    // The same player may have a result on each of three days: the key is the day and the player
    // together.
    ASSERT_EQ(PostDaily(c, Today(1), 40, 0)->status, 201);
    ASSERT_EQ(PostDaily(c, day, 100, 0)->status, 201);
    const json f = DailyFigures(c, day);
    // Three and not five: the results for yesterday and tomorrow stay out of this day's figures.
    EXPECT_EQ(f["players"], 3);
    // The times are 80, 100 and 120, and the middle one is at offset (3 - 1) / 2 = 1. With two
    // players the offset would be 0, the lower of the two.
    EXPECT_EQ(f["medianSeconds"], 100);
    // One of the two others is slower than 100 seconds: 1 / 2.
    EXPECT_EQ(f["you"]["fasterThan"], 0.5);
    EXPECT_EQ(DailyFigures(c, Today(-1))["players"], 1);
}

// Sends a table of refused requests, then a table of raw ones, and after each reads the data back.
// The end of the test shows that unusual but valid data still goes in.
TEST_P(CloudApiTest, EveryBadRequestIsRefusedAndLeavesTheStoredDataAsItWas) {
    Account a = NewAccount(), other = NewAccount();
    // The save that must still be there, at version 1, after every refused request.
    const std::string first = R"({"save": {"coin": 250, "sound": 1}})";
    ASSERT_EQ(Put(a, "0", first)->status, 200);
    ASSERT_EQ(Put(other, "0", R"({"save": {"coin": 9}})")->status, 200);

    NextSecond();
    // Makes and claims a code beforehand, so the table has one that was real and is now used up.
    auto made = client_->Post("/v1/transfer", Auth(a.token), "", "application/json");
    std::string spent = json::parse(made->body)["code"];
    ASSERT_EQ(client_->Post("/v1/transfer/claim", json{{"code", spent}}.dump(), "application/json")->status, 200);

    // 70 KiB passes the limit of the whole body, which is 413; the row with a text just over 32
    // KiB stays below that and is refused for its shape with 400.
    const std::string huge = R"({"save": {"t": ")" + std::string(70 * 1024, 'x') + R"("}})";
    const std::string today = "/v1/daily/" + Today();
    const BadRequest cases[] = {
        {"malformed JSON", "PUT", "/v1/save", "own", "1", R"({"save": {"coin": )", 400},
        {"not an object", "PUT", "/v1/save", "own", "1", "[1, 2]", 400},
        {"no save", "PUT", "/v1/save", "own", "1", R"({"coin": 1})", 400},
        {"save is an array", "PUT", "/v1/save", "own", "1", R"({"save": [1]})", 400},
        {"a fraction", "PUT", "/v1/save", "own", "1", R"({"save": {"coin": 1.5}})", 400},
        {"a boolean", "PUT", "/v1/save", "own", "1", R"({"save": {"sound": true}})", 400},
        {"a null", "PUT", "/v1/save", "own", "1", R"({"save": {"coin": null}})", 400},
        {"a nested object", "PUT", "/v1/save", "own", "1", R"({"save": {"coin": {"i": 1}}})", 400},
        {"past 32 bits", "PUT", "/v1/save", "own", "1", R"({"save": {"coin": 2147483648}})", 400},
        {"a text over 32 KiB", "PUT", "/v1/save", "own", "1",
         R"({"save": {"t": ")" + std::string(cloud::kMaxTextBytes + 1, 'x') + R"("}})", 400},
        {"257 keys", "PUT", "/v1/save", "own", "1", ManyKeys(257), 400},
        {"a key of 65 characters", "PUT", "/v1/save", "own", "1",
         json{{"save", {{std::string(65, 'k'), 1}}}}.dump(), 400},
        {"a key of 65 two-byte characters", "PUT", "/v1/save", "own", "1",
         json{{"save", {{Repeat("\u00e9", 65), 1}}}}.dump(), 400},
        {"an empty key", "PUT", "/v1/save", "own", "1", R"({"save": {"": 1}})", 400},
        {"a key holding NUL", "PUT", "/v1/save", "own", "1", R"({"save": {"co\u0000in": 1}})", 400},
        {"a key holding a line feed", "PUT", "/v1/save", "own", "1", R"({"save": {"coin\n": 1}})", 400},
        {"a key holding DEL", "PUT", "/v1/save", "own", "1", R"({"save": {"coin\u007f": 1}})", 400},
        {"a key holding a C1 control", "PUT", "/v1/save", "own", "1", R"({"save": {"\u0085coin": 1}})", 400},
        {"a key that is not UTF-8", "PUT", "/v1/save", "own", "1", "{\"save\": {\"co\xffin\": 1}}", 400},
        {"a key given twice", "PUT", "/v1/save", "own", "1", R"({"save": {"coin": 1, "sound": 0, "coin": 2}})", 400},
        {"the save given twice", "PUT", "/v1/save", "own", "1", R"({"save": {"coin": 1}, "save": {"coin": 2}})", 400},
        {"a code given twice", "POST", "/v1/transfer/claim", "none", nullptr, R"({"code": "ABCD-2345", "code": 1})", 400},
        {"nested 100 deep", "PUT", "/v1/save", "own", "1", Deep(100), 400},
        {"a body over 64 KiB", "PUT", "/v1/save", "own", "1", huge, 413},
        {"no If-Match", "PUT", "/v1/save", "own", nullptr, first, 400},
        {"If-Match not a number", "PUT", "/v1/save", "own", "1; DROP TABLE saves", first, 400},
        {"a stale If-Match", "PUT", "/v1/save", "own", "0", first, 409},
        {"no token", "PUT", "/v1/save", "none", "1", first, 401},
        {"an unknown token", "PUT", "/v1/save", "unknown", "1", first, 401},
        {"a malformed token", "GET", "/v1/save", "malformed", nullptr, "", 401},
        {"SQL in the token", "GET", "/v1/save", "sql", nullptr, "", 401},
        {"no token for a code", "POST", "/v1/transfer", "none", nullptr, "", 401},
        {"a spent code", "POST", "/v1/transfer/claim", "none", nullptr, json{{"code", spent}}.dump(), 401},
        {"SQL as a code", "POST", "/v1/transfer/claim", "none", nullptr, R"({"code": "' OR 1=1 --"})", 401},
        {"a code that is a number", "POST", "/v1/transfer/claim", "none", nullptr, R"({"code": 12345678})", 400},
        {"an unknown route", "GET", "/v1/saves", "own", nullptr, "", 404},
        {"the wrong method", "DELETE", "/v1/save", "own", nullptr, "", 405},
        {"reading the account list", "GET", "/v1/players", "none", nullptr, "", 405},
        {"a day that does not exist", "POST", "/v1/daily/2026-02-30", "own", nullptr, R"({"seconds": 60, "boosters": 0})", 400},
        {"a day that is no date", "GET", "/v1/daily/yesterday", "own", nullptr, "", 400},
        {"a day far from the service's", "POST", "/v1/daily/2020-01-01", "own", nullptr, R"({"seconds": 60, "boosters": 0})", 400},
        {"a day two days ahead", "POST", "/v1/daily/" + Today(2), "own", nullptr, R"({"seconds": 60, "boosters": 0})", 400},
        {"a daily time under 5 s", "POST", today, "own", nullptr, R"({"seconds": 4, "boosters": 0})", 400},
        {"a daily time over a day", "POST", today, "own", nullptr, R"({"seconds": 86401, "boosters": 0})", 400},
        {"a daily time with a fraction", "POST", today, "own", nullptr, R"({"seconds": 60.5, "boosters": 0})", 400},
        {"a daily time as a text", "POST", today, "own", nullptr, R"({"seconds": "60", "boosters": 0})", 400},
        {"a daily result without boosters", "POST", today, "own", nullptr, R"({"seconds": 60})", 400},
        {"negative boosters", "POST", today, "own", nullptr, R"({"seconds": 60, "boosters": -1})", 400},
        {"a daily result with a name", "POST", today, "own", nullptr, R"({"seconds": 60, "boosters": 0, "name": "Ann"})", 400},
        {"a daily result without a token", "POST", today, "none", nullptr, R"({"seconds": 60, "boosters": 0})", 401},
        {"the day's figures without a token", "GET", today, "none", nullptr, "", 401},
        {"an address below a day", "GET", today + "/players", "own", nullptr, "", 404},
        {"the wrong method on a day", "PUT", today, "own", nullptr, "", 405},
    };
    for (const BadRequest& c : cases) {
        SCOPED_TRACE(c.what);
        // A case and the reads after it take up to three requests of player a, so each case starts
        // in a new second.
        NextSecond();
        httplib::Headers headers;
        // Copied into a string so that == compares the text and not two pointers.
        std::string token = c.token;
        if (token == "own") headers = Auth(a.token);
        if (token == "other") headers = Auth(other.token);
        // Has the form of a real token but was never given out, so it passes a check of the form
        // and has to fail in the lookup.
        if (token == "unknown") headers = Auth(cloud::RandomHex(32));
        if (token == "malformed") headers = Auth("not-a-token");
        if (token == "sql") headers = Auth("' OR '1'='1");
        if (c.ifMatch) headers.emplace("If-Match", c.ifMatch);
        // Built by hand because the method, the path and the headers all come from the table.
        httplib::Request req;
        req.method = c.method;
        req.path = c.path;
        req.headers = headers;
        req.body = c.body;
        if (!c.body.empty()) req.set_header("Content-Type", "application/json");
        auto res = client_->send(req);
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        EXPECT_EQ(res->status, c.status) << res->body;
        // Every refusal but the one for size must have a JSON body.
        if (c.status != 413) {
            EXPECT_TRUE(json::accept(res->body)) << res->body;
        }
        // HTTP asks a 405 to name the methods that the address does take.
        if (c.status == 405) {
            EXPECT_FALSE(res->get_header_value("Allow").empty());
        }

        // A right status is not enough: a request could be refused after part of it was written.
        // The save, the other player's save and the day's figures are read anew each time.
        auto now = Get(a);
        ASSERT_TRUE(now && now->status == 200);
        json stored = json::parse(now->body);
        EXPECT_EQ(stored["version"], 1);
        EXPECT_EQ(stored["save"], json::parse(first)["save"]);
        EXPECT_EQ(json::parse(Get(other)->body)["save"]["coin"], 9);
        auto figures = client_->Get(today, Auth(a.token));
        ASSERT_TRUE(figures && figures->status == 200);
        // No valid result is posted in this test, so a count above 0 means that one of the bad
        // ones was stored.
        EXPECT_EQ(json::parse(figures->body)["players"], 0);
    }

    // What no HTTP client library sends: transfer codings and header sizes, written as bytes.
    // Each gets its answer at once, with the chunked body of another save behind it unread.
    const std::string chunked = "13\r\n{\"save\": {\"coin\": 1}}\r\n0\r\n\r\n";
    // The 400 rows leave it unclear how the body is framed, for example by giving both a length
    // and chunks. "gzip, chunked" is clear but not supported, hence 501. The 2000 short lines are
    // 18 bytes each, 36000 in all: no single line is large, but the headers together are.
    const RawRequest raws[] = {
        {"chunked, then identity", "Transfer-Encoding: chunked, identity\r\n", 400},
        {"identity alone", "Transfer-Encoding: identity\r\n", 400},
        {"chunked twice", "Transfer-Encoding: chunked, chunked\r\n", 400},
        {"chunked in two fields", "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", 400},
        {"chunked and a length", "Transfer-Encoding: chunked\r\nContent-Length: 25\r\n", 400},
        {"a coding the service does not do", "Transfer-Encoding: gzip, chunked\r\n", 501},
        {"an empty coding", "Transfer-Encoding: , chunked\r\n", 400},
        {"one header of 17 KiB", "X-Big: " + std::string(17 * 1024, 'a') + "\r\n", 431},
        {"2000 short header lines", Repeated("X-Line: 12345678\r\n", 2000), 431},
    };
    for (const RawRequest& r : raws) {
        SCOPED_TRACE(r.what);
        NextSecond();
        // The token and the If-Match are good ones, so they cannot be the reason for the refusal.
        const std::string request = "PUT /v1/save HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + a.token +
                                    "\r\nIf-Match: 1\r\nContent-Type: application/json\r\n" + r.headers + "\r\n" + chunked;
        // A service that kept waiting for the rest of a body would give 0 here and fail the check.
        EXPECT_EQ(RawStatus(service_->Port(), request), r.status);
        auto now = Get(a);
        ASSERT_TRUE(now && now->status == 200);
        EXPECT_EQ(json::parse(now->body)["version"], 1);
        EXPECT_EQ(json::parse(now->body)["save"], json::parse(first)["save"]);
    }

    // Another player's token reaches that player's save only.
    NextSecond();
    // Accepted on version 1, so the other player moves to version 2 while player a stays as
    // before.
    ASSERT_EQ(Put(other, "1", R"({"save": {"coin": 10}})")->status, 200);
    EXPECT_EQ(json::parse(Get(a)->body)["save"]["coin"], 250);

    // Keys with quotes and SQL are a player's data like any other: kept exactly, harming nothing;
    // so are keys of 64 characters of two bytes each, and texts as long as a text may be.
    const json odd = {{"save", {{"x'); DROP TABLE saves; --", 1}, {"\"quoted\"", "Robert'); --"},
                                {Repeat("\u00e9", 64), 2}, {"t", std::string(cloud::kMaxTextBytes, 'x')}}}};
    // If-Match 1 still applies, which shows once more that none of the requests above raised the
    // version.
    ASSERT_EQ(Put(a, "1", odd.dump())->status, 200);
    EXPECT_EQ(json::parse(Get(a)->body)["save"], odd["save"]);
    // The other player is at 2 from the write above; the odd keys went to player a alone.
    EXPECT_EQ(json::parse(Get(other)->body)["version"], 2);
}

// Counts requests within one fake second, first by player and then by address.
TEST_P(CloudApiTest, MoreThanTenRequestsASecondWaitWithRetryAfter) {
    Account a = NewAccount(), b = NewAccount();
    NextSecond();
    // These players have no save, so a request let through shows as 404. It counts against the
    // limit all the same.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Get(a)->status, 404) << i;
    auto res = Get(a);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 429);
    EXPECT_EQ(res->get_header_value("Retry-After"), "1");
    // One player's burst is not another's.
    EXPECT_EQ(Get(b)->status, 404);
    // One second is what Retry-After promised, and the same player is served again.
    nowMillis_ += 1000;
    EXPECT_EQ(Get(a)->status, 404);

    // Without a valid token the address counts: guessing tokens is as slow as anything else.
    NextSecond();
    // Every token is new, so a count kept for each token would never fill. Of the 12 requests ten
    // are let through to the token check and two are refused by the address's limit.
    int refused = 0;
    for (int i = 0; i < 12; ++i) {
        auto r = client_->Get("/v1/save", Auth(cloud::RandomHex(32)));
        if (r && r->status == 429) ++refused;
    }
    EXPECT_EQ(refused, 2);
}

TEST_P(CloudApiTest, TheAccessLogHasALineARequestWithoutTokensOrSaves) {
    Account a = NewAccount();
    // The key and the text are words that occur nowhere else, so finding either in the log can
    // only mean that the save was written there.
    Put(a, "0", R"({"save": {"secretKey": "SECRET-SAVE-TEXT"}})");
    Get(a);
    client_->Get("/nowhere");
    // The service is still running and may write to the list, so the lock is held while the lines
    // are read.
    std::lock_guard lock(logMutex_);
    // Sign-up, write, read and the unknown address make four. It has to be an ASSERT because the
    // lines are then taken by index.
    ASSERT_EQ(log_.size(), 4u);
    for (const std::string& line : log_) {
        json entry = json::parse(line);
        EXPECT_TRUE(entry.contains("status") && entry.contains("path") && entry.contains("method"));
        EXPECT_EQ(line.find(a.token), std::string::npos) << line;
        EXPECT_EQ(line.find("SECRET-SAVE-TEXT"), std::string::npos) << line;
        EXPECT_EQ(line.find("secretKey"), std::string::npos) << line;
    }
    EXPECT_EQ(json::parse(log_[1])["player"], a.player);
    EXPECT_EQ(json::parse(log_[3])["status"], 404);
}

TEST_P(CloudApiTest, ThePageOfTheBrowserGameMayCallFromAnotherOrigin) {
    // What a browser sends by itself before a PUT to another origin. It carries no token, so the
    // service must answer it before it asks for one.
    httplib::Request pre;
    pre.method = "OPTIONS";
    pre.path = "/v1/save";
    pre.headers = {{"Origin", "http://127.0.0.1:8080"}, {"Access-Control-Request-Method", "PUT"},
                   {"Access-Control-Request-Headers", "authorization, if-match, content-type"}};
    auto res = client_->send(pre);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 204);
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*");
    EXPECT_NE(res->get_header_value("Access-Control-Allow-Methods").find("PUT"), std::string::npos);
    // Without If-Match in this list the browser would refuse to send the write, and a page could
    // read but never save.
    EXPECT_NE(res->get_header_value("Access-Control-Allow-Headers").find("If-Match"), std::string::npos);
    // The real answer needs the header as well: after a good preflight the browser still hides an
    // answer that lacks it from the page.
    NextSecond();
    res = client_->Post("/v1/players", "", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*");
}

// The game counts its daily gifts in the service's time: every answer, refusals included, says
// it in a Date a browser page of another origin may read.
TEST_P(CloudApiTest, EveryAnswerCarriesTheServicesTimeInItsDate) {
    Account a = NewAccount();
    struct Case {
        const char* method;
        const char* path;
        bool withToken;
        int status;
    };
    // One request for each kind of answer: success, no data, no token, wrong method, unknown
    // address and preflight.
    const Case cases[] = {
        {"POST", "/v1/players", false, 201}, {"GET", "/v1/save", true, 404}, {"GET", "/v1/save", false, 401},
        {"DELETE", "/v1/save", true, 405},   {"GET", "/v1/nowhere", false, 404}, {"OPTIONS", "/v1/save", false, 204},
    };
    // Two moments 40 days apart: a Date taken from the machine's own clock could not match both.
    for (const std::int64_t now : {std::int64_t(1'798'000'000), std::int64_t(1'798'000'000 + 40 * 86400)}) {
        nowSeconds_ = now;
        for (const Case& c : cases) {
            NextSecond();
            httplib::Request req;
            req.method = c.method;
            req.path = c.path;
            if (c.withToken) req.headers = Auth(a.token);
            auto res = client_->send(req);
            ASSERT_TRUE(res) << c.method << " " << c.path;
            EXPECT_EQ(res->status, c.status) << c.method << " " << c.path;
            EXPECT_EQ(res->get_header_value("Date"), cloud::HttpDate(now)) << c.method << " " << c.path;
            // A browser hides Date from a page of another origin unless this header names it.
            EXPECT_EQ(res->get_header_value("Access-Control-Expose-Headers"), "Date") << c.method << " " << c.path;
        }
    }
    // The loop compares the service with HttpDate itself; these fixed texts check HttpDate, across
    // the end of a year too.
    EXPECT_EQ(cloud::HttpDate(1'798'000'000), "Wed, 23 Dec 2026 04:26:40 GMT");
    EXPECT_EQ(cloud::HttpDate(1'798'000'000 + 40 * 86400), "Mon, 01 Feb 2027 04:26:40 GMT");
}

// Asks the store directly: the token as the device holds it finds nobody, its hash finds the
// player.
TEST_P(CloudApiTest, TokensAndCodesAreStoredOnlyAsHashes) {
    Account a = NewAccount();
    EXPECT_FALSE(store_->PlayerOfToken(a.token).has_value());
    EXPECT_EQ(store_->PlayerOfToken(cloud::Sha256Hex(a.token)), a.player);
}

TEST_P(CloudApiTest, MigrationsRunOnceAndKeepTheData) {
    Account a = NewAccount();
    ASSERT_EQ(Put(a, "0", R"({"save": {"coin": 3}})")->status, 200);
    // The number of migrations in the schema, written out: a new migration changes it here and in
    // the test of instances starting together.
    EXPECT_EQ(store_->SchemaVersion(), 3);
    // Opening the same database again, as a restart or a second instance does, changes nothing.
    store_->Migrate();
    // At version 3 the loop in Migrate has nothing left to run. Running the first migration again
    // would fail, as its tables already exist.
    EXPECT_EQ(store_->SchemaVersion(), 3);
    EXPECT_EQ(json::parse(Get(a)->body)["save"]["coin"], 3);
}

// Runs each test of the fixture once for each back end and puts the back end's name in the test's
// name.
INSTANTIATE_TEST_SUITE_P(Backends, CloudApiTest, testing::Values(std::string("sqlite"), std::string("postgresql")),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

// Four instances open the same new database at once. The first to get the lock runs the
// migrations, and the others must wait and then find them done.
TEST(CloudStartTest, InstancesStartingTogetherMigrateOnce) {
    for (std::string backend : cloud_test::kBackends) {
        SCOPED_TRACE(backend);
        std::string url = cloud_test::NewDatabaseUrl(backend, "start_together");
        // One database for each back end, shared by the four threads: the clash is the point here.
        ASSERT_FALSE(url.empty());
        std::vector<std::thread> starts;
        std::atomic<int> opened{0};
        for (int i = 0; i < 4; ++i)
            starts.emplace_back([&] {
                // An exception that leaves a thread's function ends the whole program, so it is
                // caught here and reported as a failure.
                try {
                    if (cloud::OpenStore(url)->SchemaVersion() == 3) ++opened;
                } catch (const std::exception& e) {
                    ADD_FAILURE() << e.what();
                }
            });
        for (auto& t : starts) t.join();
        // Counts only those that saw the full schema: an instance that opened too early, on a
        // version below 3, would be missing.
        EXPECT_EQ(opened, 4);
    }
}

// Covers an unknown scheme, an SQLite address without a file and a server that cannot be reached.
// Each must throw StoreError; another type of exception is not caught here and fails the test.
TEST(CloudStartTest, AnAddressThatIsNoDatabaseIsRefusedWithAReason) {
    for (const char* url : {"mysql://x", "", "sqlite:", "postgresql://nobody@127.0.0.1:1/none"}) {
        SCOPED_TRACE(url);
        try {
            cloud::OpenStore(url);
            ADD_FAILURE() << "opened";
        } catch (const cloud::StoreError& e) {
            // Asks only that there is a reason of some length, since the wording differs by back
            // end.
            EXPECT_GT(std::string(e.what()).size(), 10u);
        }
    }
}

}  // namespace

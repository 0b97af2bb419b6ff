// The cloud save's side in the game, against a scripted service: when it sends what, how it
// waits offline, and what each answer of the service does to this device's progress.
#include <deque>

#include <nlohmann/json.hpp>

#include "data/cloud_save.h"
#include "data/cloud_save_limits.h"
#include "data/config_fixture.h"
#include "engine/http_client.h"

namespace {

using nlohmann::json;

// Requests wait here until the test answers them; answers reach the game at its next Update.
class ScriptedHttp : public engine::HttpClient {
public:
    // The callback travels with its request, so an answer always reaches the one who asked.
    struct Pending {
        engine::HttpRequest request;
        Done done;
    };
    // Only queues the request. The callback never runs inside Send, so the game cannot see an
    // answer in the same call that asked for it.
    void Send(engine::HttpRequest request, Done done) override { sent.push_back({std::move(request), std::move(done)}); }
    void Poll() override {
        // The list is taken out and emptied before any callback runs. A callback that leads back
        // into Poll then finds nothing to deliver twice, and the clear is needed because a
        // moved-from vector is not guaranteed to be empty.
        auto ready = std::move(answered);
        answered.clear();
        for (auto& [response, done] : ready) done(response);
    }
    // An answer that was given but not yet delivered still counts as in flight, because the game
    // has not seen it.
    int InFlight() const override { return int(sent.size() + answered.size()); }

    // Answers the oldest request.
    void Answer(int status, json body = nullptr) {
        // A failed ASSERT leaves only this function and the test runs on, so tests that depend on
        // a request being out assert that themselves.
        ASSERT_FALSE(sent.empty());
        Pending p = std::move(sent.front());
        sent.pop_front();
        engine::HttpResponse r;
        r.status = status;
        // With no body given the response text stays empty instead of becoming the word "null",
        // which is what dumping a null would write.
        if (!body.is_null()) r.body = body.dump();
        answered.emplace_back(r, std::move(p.done));
    }
    // Names are compared exactly, upper and lower case included, and a missing header gives an
    // empty string, the same as an empty one.
    std::string Header(const engine::HttpRequest& r, const std::string& name) const {
        for (const auto& [k, v] : r.headers)
            if (k == name) return v;
        return {};
    }

    // Oldest first; requests stay here until Answer takes them.
    std::deque<Pending> sent;
    // Given by the test and waiting for the next Poll.
    std::vector<std::pair<engine::HttpResponse, Done>> answered;
};

// One frame at 60 per second, so Frames(60 * 20) below stands for 20 seconds of play without any
// real waiting.
constexpr float kFrame = 1.0f / 60;

class CloudSaveTest : public ConfigFixture {
protected:
    void SetUp() override {
        ConfigFixture::SetUp();
        auto client = std::make_unique<ScriptedHttp>();
        // The plain pointer has to be taken before the client is moved away. From then on the
        // engine owns it and http only borrows it.
        http = client.get();
        engine::SetHttpClient(std::move(client));
        CloudSave::Init("http://cloud.test");
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the cloud save lets go first, then the client it
        // sends through, then the config below it.
        CloudSave::ResetMemory();
        engine::SetHttpClient(nullptr);
        ConfigFixture::TearDown();
    }

    // Steps the game's frames until a request is out (at most seconds); the time it took.
    float UntilSent(float seconds) {
        // Gives 0 when a request is already out and about the full limit when none came, so a
        // caller has to check sent before it trusts the time.
        float t = 0;
        for (; t < seconds && http->sent.empty(); t += kFrame) CloudSave::Update(kFrame);
        return t;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) CloudSave::Update(kFrame);
    }
    // Looks at the oldest request without removing it; empty text means nothing is out.
    std::string SentPath() const { return http->sent.empty() ? "" : http->sent.front().request.method + " " +
                                                                      http->sent.front().request.url; }

    // Switched on, with an account, the first save up: version 1, nothing pending.
    void Synced() {
        // The whole first exchange: make an account, ask for a save, be told there is none, upload
        // this device's. Frames(2) after an answer leaves one frame for it to arrive and one for
        // the next request to go out. The ASSERTs end only this helper, not the test that called
        // it.
        CloudSave::SetOn(true);
        Frames(1);
        ASSERT_EQ(SentPath(), "POST http://cloud.test/v1/players");
        // The same token of 64 letters is looked for again in the test of the request headers.
        http->Answer(201, {{"player", "p1"}, {"token", std::string(64, 'a')}});
        Frames(2);
        ASSERT_EQ(SentPath(), "GET http://cloud.test/v1/save");
        http->Answer(404, {{"error", "nothing is saved yet"}});
        Frames(2);
        ASSERT_EQ(SentPath(), "PUT http://cloud.test/v1/save");
        // Zero stands for "no version seen yet". The answer's version 1 is what later tests expect
        // as the base of the next upload.
        EXPECT_EQ(http->Header(http->sent.front().request, "If-Match"), "0");
        http->Answer(200, {{"version", 1}});
        Frames(2);
        ASSERT_EQ(CloudSave::Status(), CloudSave::STATUS::SYNCED);
    }

    // Another device's life from its start: an empty store, switched on and synced.
    void AFreshDeviceSynced() {
        // The store goes first, then what Config and CloudSave hold in memory. Requests left from
        // the case before are dropped as well, or Synced would find one of them at the front
        // instead of the request for an account.
        engine::Prefs().DeleteAll();
        Config::ResetMemory();
        CloudSave::ResetMemory();
        http->sent.clear();
        CloudSave::Init("http://cloud.test");
        Synced();
    }
    // A save of coins; the game losing focus sends it at once.
    void SaveAndSend(int coins) {
        // Without the loss of focus the save would wait for the ten second pace; with it a single
        // frame is enough.
        Config::SetCoin(coins);
        CloudSave::OnFocus(false);
        Frames(1);
    }

    ScriptedHttp* http = nullptr;
};

TEST_F(CloudSaveTest, OffByDefaultAndSilentUntilSwitchedOn) {
    EXPECT_TRUE(CloudSave::IsAvailable());
    EXPECT_FALSE(CloudSave::IsOn());
    Config::SetCoin(300);
    // Twenty seconds is twice the upload pace, so a save that was going to be sent would have gone
    // out by now.
    Frames(60 * 20);
    EXPECT_TRUE(http->sent.empty());
}

TEST_F(CloudSaveTest, OfflineItTriesAgainWithGrowingWaitsAndLosesNothing) {
    CloudSave::SetOn(true);
    Frames(1);
    // The wait doubles from 2 seconds: 2, 4, 8 and so on to 256. The next would be 512 and is held
    // at 300, and the second 300 shows that it stays there.
    const float expected[] = {2, 4, 8, 16, 32, 64, 128, 256, 300, 300};
    for (float wait : expected) {
        ASSERT_EQ(http->sent.size(), 1u);
        http->Answer(0);
        Frames(1);  // the answer arrives
        // The limit lies above the longest wait of 300, and the tolerance of 0.05 is three frames.
        const float took = UntilSent(400);
        EXPECT_NEAR(took, wait, 0.05f);
        EXPECT_EQ(CloudSave::Status(), CloudSave::STATUS::OFFLINE);
    }
    // Back online: the account is made and the progress goes up.
    Config::SetCoin(777);
    // The last turn of the loop ended with another request out, and this answers it. The coins
    // were set while that request was waiting, so the first upload must carry them.
    http->Answer(201, {{"player", "p1"}, {"token", std::string(64, 'a')}});
    Frames(2);
    http->Answer(404);
    Frames(2);
    ASSERT_EQ(SentPath(), "PUT http://cloud.test/v1/save");
    EXPECT_EQ(json::parse(http->sent.front().request.body)["save"]["coin"], 777);
}

TEST_F(CloudSaveTest, UploadsComeAtMostEveryTenSecondsAndAtOnceWhenFocusIsLost) {
    Synced();
    // A save every second for 30 s: three uploads, 10 s apart.
    std::vector<float> uploads;
    for (int frame = 1; frame <= 30 * 60; ++frame) {
        // A save on every sixtieth frame makes thirty saves, which must collapse into three
        // uploads.
        if (frame % 60 == 0) Config::SetCoin(100 + frame);
        CloudSave::Update(kFrame);
        if (!http->sent.empty()) {
            uploads.push_back(frame * kFrame);
            EXPECT_EQ(http->sent.front().request.method, "PUT");
            // Answered on the frame it is seen, so the time between uploads is the game's own pace
            // and not a wait for the service. The versions go on from the 1 of Synced: 2, 3, 4.
            http->Answer(200, {{"version", int(uploads.size()) + 1}});
        }
    }
    // Asserted, since the lines below read the second and third entries.
    ASSERT_EQ(uploads.size(), 3u);
    EXPECT_NEAR(uploads[1] - uploads[0], 10, 0.05);
    EXPECT_NEAR(uploads[2] - uploads[1], 10, 0.05);
    Frames(2);
    // The first save comes at 1 second, so the third upload is at 21 seconds at the earliest, and
    // less than ten have passed since. Only the loss of focus can send this one within a frame.
    SaveAndSend(5);
    ASSERT_EQ(SentPath(), "PUT http://cloud.test/v1/save");
    EXPECT_EQ(json::parse(http->sent.front().request.body)["save"]["coin"], 5);
}

TEST_F(CloudSaveTest, TheDevicesTokenGoesOnlyInTheHeaderAndNoCloudKeyGoesUp) {
    Synced();
    SaveAndSend(1);
    ASSERT_FALSE(http->sent.empty());
    const auto& r = http->sent.front().request;
    EXPECT_EQ(http->Header(r, "Authorization"), "Bearer " + std::string(64, 'a'));
    EXPECT_EQ(r.body.find(std::string(64, 'a')), std::string::npos);
    // The body is held here: a range over a part of a temporary would outlive the temporary.
    const json body = json::parse(r.body);
    // The rfind from position 0 asks whether the key begins with "cloud". Keys such as
    // cloudVersion are this device's own account of its syncing and would be wrong on another
    // device.
    for (const auto& [key, value] : body["save"].items()) EXPECT_NE(key.rfind("cloud", 0), 0u) << key;
}

// What a fetch at start finds, and what this device does about it.
struct FetchCase {
    const char* what;
    bool localChanged;    // this device saved since its last sync
    int cloudVersion;     // the device last synced version 1
    bool cloudChanged;    // the cloud's save differs from the last sync
    // "PUT" expects an upload; "SYNCED", "REPLACED" and "CONFLICT" name an end state without one,
    // and the branches at the end of the test turn each into its checks.
    const char* next;     // the request that follows, or the outcome
};

TEST_F(CloudSaveTest, AFetchAtStartKeepsReplacesUploadsOrAsks) {
    const FetchCase cases[] = {
        {"nothing moved", false, 1, false, "SYNCED"},
        {"only this device moved on", true, 1, false, "PUT"},
        {"only the other device moved on", false, 2, true, "REPLACED"},
        {"both moved on", true, 2, true, "CONFLICT"},
    };
    for (const FetchCase& c : cases) {
        SCOPED_TRACE(c.what);
        AFreshDeviceSynced();
        // A copy of what was uploaded: every stored value except the cloud's own keys, each
        // written to the JSON with the type it has in the store. The key is captured under a new
        // name because C++17 does not let a lambda capture a structured binding directly.
        json synced = json::object();
        for (const auto& [key, value] : engine::Prefs().Values())
            if (key.rfind("cloud", 0) != 0) std::visit([&, &k = key](const auto& v) { synced[k] = v; }, value);
        // Changed only after the copy was taken, so the cloud's save still has the old coins and
        // the two sides really differ.
        if (c.localChanged) Config::SetCoin(444);
        // A new start of the game.
        const std::uint64_t replacedBefore = CloudSave::ReplacedCount();
        // The account is still in the store, so this start goes straight to a fetch and makes no
        // new player.
        CloudSave::Init("http://cloud.test");
        Frames(1);
        ASSERT_EQ(SentPath(), "GET http://cloud.test/v1/save");
        json cloud = synced;
        if (c.cloudChanged) cloud["coin"] = 999;
        http->Answer(200, {{"version", c.cloudVersion}, {"save", cloud}, {"updated", "2024-03-10T12:00:00Z"}});
        Frames(2);
        // Held as a string so that the comparisons below look at the text and not at pointers.
        const std::string next = c.next;
        if (next == "SYNCED") {
            EXPECT_TRUE(http->sent.empty());
            EXPECT_EQ(CloudSave::Status(), CloudSave::STATUS::SYNCED);
        } else if (next == "PUT") {
            ASSERT_EQ(SentPath(), "PUT http://cloud.test/v1/save");
            // The upload names version 1, the last one this device synced, so the service can tell
            // whether another device wrote in between.
            EXPECT_EQ(http->Header(http->sent.front().request, "If-Match"), "1");
        } else if (next == "REPLACED") {
            // One replacement, seen in the counter, in Config's memory and in the store. If only
            // one of the two places had changed, the next load or save would bring the old coins
            // back.
            EXPECT_EQ(CloudSave::ReplacedCount(), replacedBefore + 1);
            EXPECT_EQ(Config::currCoin, 999);
            EXPECT_EQ(engine::Prefs().GetInt("coin"), 999);
        } else {
            EXPECT_EQ(CloudSave::PendingChoice(), CloudSave::CHOICE::CONFLICT);
            // Both sides must be on offer at once, as the player chooses between them.
            EXPECT_EQ(CloudSave::LocalSummary().coins, 444);
            EXPECT_EQ(CloudSave::CloudSummary().coins, 999);
            EXPECT_EQ(Config::currCoin, 444) << "nothing replaced before the player chose";
        }
    }
}

TEST_F(CloudSaveTest, AConflictIsThePlayersChoice) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keep this device" : "use the cloud's");
        AFreshDeviceSynced();
        SaveAndSend(321);
        // The refusal brings the cloud's save along, so the choice can be shown without another
        // fetch.
        http->Answer(409, {{"version", 5}, {"save", {{"coin", 50}, {"CURR_LEVEL", 9}}}});
        Frames(2);
        ASSERT_EQ(CloudSave::PendingChoice(), CloudSave::CHOICE::CONFLICT);
        EXPECT_EQ(CloudSave::CloudSummary().level, 9);
        Frames(60 * 20);
        EXPECT_TRUE(http->sent.empty()) << "nothing goes up while the player has not chosen";
        const int writesBefore = engine::Prefs().WriteCount();
        CloudSave::Choose(keep);
        // Taking the cloud's progress is one write of the store: a kill leaves this device's
        // progress or the cloud's whole (the kill test's rule for every action).
        if (!keep) {
            EXPECT_EQ(engine::Prefs().WriteCount() - writesBefore, 1);
        }
        Frames(1);
        if (keep) {
            ASSERT_EQ(SentPath(), "PUT http://cloud.test/v1/save");
            // Keeping this device's save overwrites version 5, the one the player was shown. With
            // the old version 1 the service would report the same conflict again.
            EXPECT_EQ(http->Header(http->sent.front().request, "If-Match"), "5");
            EXPECT_EQ(json::parse(http->sent.front().request.body)["save"]["coin"], 321);
        } else {
            EXPECT_TRUE(http->sent.empty());
            EXPECT_EQ(Config::currCoin, 50);
            EXPECT_EQ(Config::currLevel, 9);
            EXPECT_EQ(CloudSave::Status(), CloudSave::STATUS::SYNCED);
        }
    }
}

TEST_F(CloudSaveTest, ARefusedSaveShowsTheReasonAndGoesUpAgainOnlyOnceTheProgressChanges) {
    // The 404 means a refusal here because it answers an upload; to a fetch it would mean that
    // nothing is saved yet.
    for (int status : {400, 404, 413, 422}) {
        SCOPED_TRACE(status);
        AFreshDeviceSynced();
        SaveAndSend(5);
        ASSERT_EQ(SentPath(), "PUT http://cloud.test/v1/save");
        http->Answer(status, {{"error", "\"levelStar\" is longer than 32768 bytes"}});
        Frames(1);
        EXPECT_EQ(CloudSave::Status(), CloudSave::STATUS::REFUSED);
        EXPECT_EQ(CloudSave::StatusText(), "The cloud refused this save: \"levelStar\" is longer than 32768 bytes");
        const json state = CloudSave::StateJson();
        EXPECT_EQ(state["status"], "REFUSED");
        EXPECT_EQ(state["reason"], "\"levelStar\" is longer than 32768 bytes");
        // A minute of play, a save that changes nothing and the game losing focus: nothing goes
        // up, and the refusal is never shown as a sync.
        for (int frame = 0; frame < 60 * 60; ++frame) {
            // At 10 seconds the coins are set to the 5 they already are, and at 20 seconds the
            // focus is lost. Either would send a real change, so this shows that the content
            // decides and not the mere act of saving.
            if (frame == 600) Config::SetCoin(5);
            if (frame == 1200) CloudSave::OnFocus(false);
            CloudSave::Update(kFrame);
            ASSERT_TRUE(http->sent.empty()) << "frame " << frame;
            ASSERT_EQ(CloudSave::Status(), CloudSave::STATUS::REFUSED);
        }
        // The progress changes: it goes up at the pace, and this time it is taken.
        Config::SetCoin(6);
        // The minute just played is longer than the pace, so the changed save leaves within a few
        // frames instead of after ten seconds.
        const float took = UntilSent(11);
        ASSERT_EQ(SentPath(), "PUT http://cloud.test/v1/save");
        EXPECT_LE(took, 0.05f) << "the last upload was long ago";
        EXPECT_EQ(json::parse(http->sent.front().request.body)["save"]["coin"], 6);
        http->Answer(200, {{"version", 2}});
        Frames(1);
        EXPECT_EQ(CloudSave::Status(), CloudSave::STATUS::SYNCED);
        // The old reason must go once a save is taken, or it would stand beside a status of
        // SYNCED.
        EXPECT_EQ(CloudSave::StateJson()["reason"], "");
    }
}

TEST_F(CloudSaveTest, AnAnswerThatSaysNoOrMeansNothingIsNeverASync) {
    struct Case {
        const char* what;
        int status;
        json body;
        const char* text;
    };
    // Three of the four have a status that is valid elsewhere or a body with a part missing. A 201
    // is right for a new account but not for a save, and a 200 or 409 counts only with the data it
    // should bring.
    const Case cases[] = {
        {"an unknown token", 401, {{"error", "token not accepted"}}, "The cloud does not know this device any more"},
        {"a 200 without a version", 200, json::object(), "The cloud's answer was not understood"},
        {"a 409 without the cloud's save", 409, {{"version", 3}}, "The cloud's answer was not understood"},
        {"a 201 to a save", 201, {{"version", 2}}, "The cloud's answer was not understood"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AFreshDeviceSynced();
        SaveAndSend(8);
        http->Answer(c.status, c.body);
        Frames(60 * 30);
        EXPECT_TRUE(http->sent.empty());
        EXPECT_EQ(CloudSave::Status(), CloudSave::STATUS::REFUSED);
        EXPECT_EQ(CloudSave::StatusText(), c.text);
        // Still the 1 from Synced, although two of the bodies carry a 3 and a 2: a version is
        // recorded only from an answer that was accepted.
        EXPECT_EQ(engine::Prefs().GetInt("cloudVersion"), 1) << "nothing recorded as synced";
    }
}

TEST_F(CloudSaveTest, TheCloudsReasonIsShownPrintableAndShort) {
    Synced();
    SaveAndSend(8);
    // One text holds a word of 64 letters, a line break, a control character and a tail of 200
    // more letters. The literal is split after \x01 because the escape would otherwise take the
    // letters of "bad" as further hex digits.
    const std::string hostile = "the key \"" + std::string(64, 'k') + "\" is\n\x01" "bad " + std::string(200, 'x');
    http->Answer(400, {{"error", hostile}});
    Frames(1);
    const std::string reason = CloudSave::StateJson()["reason"];
    EXPECT_LE(reason.size(), 93u);
    EXPECT_EQ(reason.find_first_of("\n\x01"), std::string::npos) << reason;
    EXPECT_EQ(reason.rfind("the key \"kkkk", 0), 0u) << reason;
    // No word outlasts a line of the popup.
    std::size_t word = 0, longest = 0;
    // The inner assignment sets word to 0 at a space and otherwise adds one, and max keeps the
    // highest. For "ab cde" word runs 1, 2, 0, 1, 2, 3, which gives 3.
    for (char c : reason) longest = std::max(longest, word = c == ' ' ? 0 : word + 1);
    EXPECT_LE(longest, 26u) << reason;
}

TEST_F(CloudSaveTest, ASaveMadeWhileAnUploadIsOutGoesUpAfterTheAnswer) {
    struct Case {
        const char* what;
        int framesOut;  // frames between the save and the answer
        bool focusLost;
    };
    for (const Case& c : {Case{"the game plays on", 30, false}, Case{"then the game loses focus", 30, true},
                          Case{"saved on the frame the answer comes", 0, false}}) {
        SCOPED_TRACE(c.what);
        const bool focusLost = c.focusLost;
        AFreshDeviceSynced();
        SaveAndSend(10);
        ASSERT_EQ(SentPath(), "PUT http://cloud.test/v1/save");
        Config::SetCoin(20);  // while the first is out
        // With 0 frames no Update runs between the save and the answer, so both meet in the same
        // one and the newer save must not be taken for the one just confirmed.
        Frames(c.framesOut);
        // The focus is lost while the first upload is still out, so the wish to send at once has
        // to be remembered until its answer is in.
        if (focusLost) CloudSave::OnFocus(false);
        http->Answer(200, {{"version", 2}});
        Frames(1);
        EXPECT_NE(CloudSave::Status(), CloudSave::STATUS::SYNCED) << "the newer save is not up yet";
        const float took = UntilSent(11);
        ASSERT_EQ(SentPath(), "PUT http://cloud.test/v1/save");
        // At once when the game goes to the background, else at the pace: 10 s from the answer.
        EXPECT_NEAR(took, focusLost ? 0 : 10, 0.05f);
        // The answer to the older save still counts for its version: the next upload builds on 2,
        // and on 1 it would run into a conflict with this device's own save.
        EXPECT_EQ(http->Header(http->sent.front().request, "If-Match"), "2");
        EXPECT_EQ(json::parse(http->sent.front().request.body)["save"]["coin"], 20);
        http->Answer(200, {{"version", 3}});
        Frames(1);
        EXPECT_EQ(CloudSave::Status(), CloudSave::STATUS::SYNCED);
        EXPECT_EQ(engine::Prefs().GetInt("cloudVersion"), 3);
    }
}

TEST_F(CloudSaveTest, AnAccountTheCloudWillNotMakeIsAskedForAgainOnlyAfterTheNextSave) {
    CloudSave::SetOn(true);
    Frames(1);
    ASSERT_EQ(SentPath(), "POST http://cloud.test/v1/players");
    http->Answer(400, {{"error", "no"}});
    // Thirty seconds is far beyond the first waits of 2, 4 and 8 seconds, so a retry as after a
    // lost connection would show up here.
    Frames(60 * 30);
    EXPECT_TRUE(http->sent.empty());
    EXPECT_EQ(CloudSave::Status(), CloudSave::STATUS::REFUSED);
    EXPECT_EQ(CloudSave::StatusText(), "The cloud could not make an account: no");
    Config::SetCoin(3);
    // One frame is enough: after the new save the request for an account neither backs off nor
    // waits for the upload pace.
    Frames(1);
    EXPECT_EQ(SentPath(), "POST http://cloud.test/v1/players");
}

TEST_F(CloudSaveTest, EveryLevelStarsTextTheGameWritesFitsTheCloudsLimit) {
    // INT32_MAX has ten digits, the longest a positive 32-bit number can be, so the longest text
    // these values can give is measured as well as an ordinary one.
    for (int stars : {3, INT32_MAX}) {
        LevelStarMap all;
        for (int level = 1; level <= Config::MAX_LEVEL; ++level) all.Set(level, stars);
        const std::string text = EncodeLevelStars(all);
        // The computed size must equal the real one exactly, because the check against the limit
        // is only worth something if both describe the same text.
        EXPECT_EQ(text.size(), LevelStarsTextBytes(Config::MAX_LEVEL, stars));
        EXPECT_LE(text.size(), cloud_save_limits::kMaxTextBytes);
    }
    // The numbers 1 to 1000 take 9 + 180 + 2700 + 4 = 2893 digits. The other 5001 characters are
    // five for each level and one more.
    EXPECT_EQ(LevelStarsTextBytes(1000, 3), 7894u);
}

TEST_F(CloudSaveTest, ABadAddressLeavesTheCloudSaveUnavailable) {
    for (const char* address : {"ftp://cloud.test", "http://cloud test", "file:///etc/passwd"}) {
        SCOPED_TRACE(address);
        // SetUp already gave a good address, so this also shows that a bad one replaces it instead
        // of leaving the old one in use.
        CloudSave::Init(address);
        EXPECT_FALSE(CloudSave::IsAvailable());
        // Switching on must have no effect without an address: a second of frames passes and not
        // even the request for an account goes out.
        CloudSave::SetOn(true);
        Frames(60);
        EXPECT_TRUE(http->sent.empty());
    }
}

}  // namespace

// The advertising configuration file: the shipped one parses, test builds use the networks'
// sample ids, and anything not exactly right is refused as a whole.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "ads/ads_config.h"

namespace {

// Reads from the source tree, not the working directory, so the tests see the file that ships. A
// file that cannot be opened gives an empty string here and no error of its own.
std::string Shipped() {
    std::ifstream f(std::string(TILETRIO_SOURCE_DIR) + "/assets/Config/ads.json");
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

TEST(AdsConfig, TheShippedFileParsesAndTestBuildsUseTheSampleIds) {
    std::string error;
    auto c = AdsConfig::Parse(Shipped(), error);
    ASSERT_TRUE(c) << error;
    // The file itself has test mode off. The ids follow the flag passed to the calls below, so one
    // parsed object can answer for both kinds of build.
    EXPECT_FALSE(c->testMode);
    EXPECT_EQ(c->packageId, "com.tiletrio.game");
    const AdmobUnitIds test = c->AdmobIdsFor(true);
    // The primary network's published sample units.
    EXPECT_EQ(test.bannerId, "ca-app-pub-3940256099942544/9214589741");
    EXPECT_EQ(test.interstitialId, "ca-app-pub-3940256099942544/1033173712");
    EXPECT_EQ(test.rewardedId, "ca-app-pub-3940256099942544/5224354917");
    EXPECT_EQ(test.appOpenId, "ca-app-pub-3940256099942544/9257395921");
    // With the flag off, the file's own id has to come back unchanged.
    EXPECT_EQ(c->AdmobIdsFor(false).rewardedId, c->admob.rewardedId);
    EXPECT_EQ(c->OrbitGameIdFor(true), c->orbitSampleGameId);

    // A format switched off stays off in test builds.
    c->admob.appOpenId.clear();
    EXPECT_EQ(c->AdmobIdsFor(true).appOpenId, "");
}

TEST(AdsConfig, AFileThatIsNotExactlyRightIsRefused) {
    using nlohmann::json;
    // Each row starts from this accepted document, so a refusal can only come from the row's one
    // change.
    const json good = json::parse(Shipped());
    struct Row {
        const char* what;
        std::function<void(json&)> change;
    };
    const std::vector<Row> rows = {
        {"not JSON", [](json& j) { j = "{"; }},
        {"unknown key", [](json& j) { j["extra"] = 1; }},
        {"missing key", [](json& j) { j.erase("orbitAds"); }},
        {"test mode as text", [](json& j) { j["testMode"] = "yes"; }},
        {"id with a blank", [](json& j) { j["admob"]["bannerId"] = "ca-app-pub-1/2 3"; }},
        {"id with a quote", [](json& j) { j["admob"]["rewardedId"] = "a\"b"; }},
        {"id too long", [](json& j) { j["orbitAds"]["gameId"] = std::string(101, '7'); }},
        {"package id with a path", [](json& j) { j["packageId"] = "com.game/../x"; }},
        {"package id of one part", [](json& j) { j["packageId"] = "game"; }},
        {"package id with an address", [](json& j) { j["packageId"] = "com.game&x=1"; }},
        {"store prefix of another scheme", [](json& j) { j["storePagePrefix"] = "file:///etc/passwd?"; }},
        {"store prefix with a blank", [](json& j) { j["storePagePrefix"] = "https://x.y/ ?id="; }},
        {"unknown sample key", [](json& j) { j["admob"]["sampleIds"]["nativeId"] = "x"; }},
        {"negative delay", [](json& j) { j["simulated"]["loadDelaySeconds"] = -1; }},
        {"fractional micros", [](json& j) { j["simulated"]["paidValueMicros"] = 1.5; }},
        {"currency of four letters", [](json& j) { j["simulated"]["currencyCode"] = "USDT"; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh copy per row keeps the changes from adding up.
        json j = good;
        r.change(j);
        std::string error;
        // The first row turns the document into a JSON string. Taking its content passes the bare
        // text {, which is broken JSON; dump() would add quotes and make it valid JSON.
        EXPECT_FALSE(AdsConfig::Parse(j.is_string() ? j.get<std::string>() : j.dump(), error));
        EXPECT_FALSE(error.empty());
    }
    // The unchanged document goes through the same dump() as the rows, so rewriting the text is
    // not what gets them refused.
    std::string error;
    EXPECT_TRUE(AdsConfig::Parse(good.dump(), error)) << error;
}

}  // namespace

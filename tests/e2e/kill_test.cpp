// Every player action survives a kill: for each action of the table and every save the action
// makes (and the last save before it), the real game is run headless up to that save and stopped
// dead there (TILETRIO_DIE_AFTER_WRITES), then launched again on the same data folder; what it
// loads must be all of the store before the action or all of it after.
//
// A row plays once interactively to learn the action's saves (prefs.writes before and after it)
// and the values before and after; its commands are then replayed to each kill.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "board_play.h"
#include "daily_play.h"
#include "engine/pref_store.h"
#include "game_process.h"
#include "support/service_process.h"

namespace e2e {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Passed with --clock to each launch here, so anything the game derives from the date comes out
// the same in the reference run, the replays and the relaunches.
constexpr const char* kClock = "2026-06-10T10:00:00";
// Year, then the day of the year in four digits: June 10, 2026 is day 31+28+31+30+31+10 = 161,
// hence 2026 and 0161.
constexpr int kToday = 20260161;      // the day code of kClock
constexpr int kYesterday = 20260160;
constexpr int kSeed = 5;

// A stored integer, or the game's default when the key is absent.
int Int(const json& values, const char* key, int defaultValue) {
    // The contains test has to come first, since reading an absent key of a const json object is
    // not allowed. A value stored as anything but an integer also gives the default.
    return values.contains(key) && values[key].is_number_integer() ? values[key].get<int>() : defaultValue;
}
// The defaults matter for rows without a seed: a new store has no "coin" key, yet ReviveForCoins
// must see 100 coins before and 0 after. The four defaults must match what the game assumes for an
// absent key.
int Coins(const json& v) { return Int(v, "coin", 100); }
int Undo(const json& v) { return Int(v, "UNDO", 3); }
int Suggest(const json& v) { return Int(v, "SUGGEST", 4); }
int Shuffle(const json& v) { return Int(v, "SHUFFLE", 4); }

// The prize of one spin or chest as the change it made: coins and boosters gained.
struct Gain {
    int coins, undo, suggest, shuffle;
};
// The price is added back so that only the prize is left in coins. With a price of 150, going from
// 1000 to 900 coins is 900 - 1000 + 150 = 50 coins won; going from 1000 to 850 is no coins won, so
// the prize must be a booster.
Gain GainOf(const json& before, const json& after, int price) {
    return {Coins(after) - Coins(before) + price, Undo(after) - Undo(before), Suggest(after) - Suggest(before),
            Shuffle(after) - Shuffle(before)};
}
// Each comparison counts as 0 or 1, so this is the number of different kinds that grew, not the
// amount. A loss counts as nothing.
int KindsGained(const Gain& g) { return (g.coins > 0) + (g.undo > 0) + (g.suggest > 0) + (g.shuffle > 0); }

// Both waits are needed: straight after the tap the screen may still read "none", and waiting only
// for that would end before the video had started.
void WaitVideo(GameProcess& game) {
    game.Send("until ads.onScreen == \"rewarded\" 2");
    game.Send("until ads.onScreen == \"none\" 8");
    game.Send("wait 0.2");
}

// One row of the table. The test calls seed, setup, act and check in that order and reads the
// game's state just before and just after act. The commands that setup and act send are recorded
// and replayed blindly from a script, so with the same seed, clock and store they must lead to the
// same saves each time.
struct Action {
    const char* name;
    const char* before;  // what "all before" means
    const char* after;   // what "all after" means
    std::vector<std::string> flags;
    // May be null, which leaves the data folder empty; the other three functions are called
    // without a test and must be set.
    std::function<void(engine::PrefStore&)> seed;  // stored before the first launch
    std::function<void(GameProcess&)> setup;       // up to the moment of the action
    std::function<void(GameProcess&)> act;         // the action, until its saves are done
    // Compared with the growth of prefs.writes across act. Zero is valid, for an action that must
    // store nothing.
    int saves;                                     // saves the action makes
    std::function<void(const json& before, const json& after)> check;  // before -> after is the action
};

// A row is named by its action in gtest's messages.
void PrintTo(const Action& action, std::ostream* os) { *os << action.name; }

const std::vector<std::string> kMenu{"--scene", "Menu", "--clock", kClock};
const std::vector<std::string> kPlay{"--scene", "Play", "--level", "8", "--clock", kClock};

// The setup of most shop rows, but the action itself in CoinVideoRefill, where opening the shop is
// what makes the save.
void OpenShop(GameProcess& game) {
    game.Send("wait 1.2");
    game.Send("tap btnShop");
    game.Send("wait 1.2");
}
void OpenSpin(GameProcess& game) {
    game.Send("until gameState == \"PLAYING\" 10");
    game.Send("tap btnWatchVideo");
    game.Send("until popups contains \"SpinPopup\" 1");
    game.Send("wait 2.2");
}
// Has to be sent before a wait for ads.loaded.rewarded; the rows that watch a video call it first
// in their setup.
void AdsWatched(GameProcess& game) {
    game.Send("ads fill");
    game.Send("ads reward complete");
}
// A failed ASSERT returns from this helper only, not from the test, which goes on until it checks
// HasFatalFailure.
void PlayToWin(GameProcess& game) {
    game.Send("until gameState == \"PLAYING\" 10");
    std::vector<json> events;
    ASSERT_EQ(board_play::PlayOut(game, events), "WIN");
    game.Send("wait 0.6");
}

// The cloud save service of the cloud rows, started once for the test program, with one account
// whose cloud save another device moved on: level 9 and 777 coins, version 2.
struct CloudAccount {
    std::string player, token;
};
const CloudAccount& SharedCloudAccount() {
    // Static locals, so the service and its account are made on the first call and shared by every
    // later one. The service keeps running until the test program ends, which covers all the
    // launches of the row.
    static cloud_test::ServiceProcess service;
    static CloudAccount account = [] {
        CloudAccount a;
        std::string error;
        const fs::path db = fs::path(::testing::TempDir()) / ("tiletrio_kill_cloud_" + std::to_string(::getpid()) + ".db");
        fs::remove(db);
        // The lambda returns a value, so ASSERT macros cannot be used in it. A failure is recorded
        // and an account with an empty player or token comes back.
        if (!service.Start(CLOUD_BINARY, {"--db", "sqlite:" + db.string(), "--rate", "100000"}, error)) {
            ADD_FAILURE() << error;
            return a;
        }
        // Set in the test's own environment, which both GameProcess and RunToDeath hand to the
        // game, so the reference run, the replays and the relaunches all find the service on its
        // port.
        setenv("TILETRIO_CLOUD_ADDRESS", ("http://127.0.0.1:" + std::to_string(service.Port())).c_str(), 1);
        httplib::Client c("127.0.0.1", service.Port());
        auto made = c.Post("/v1/players", "", "application/json");
        if (!made || made->status != 201) {
            ADD_FAILURE() << "no account";
            return a;
        }
        const json body = json::parse(made->body);
        a.player = body["player"];
        a.token = body["token"];
        const httplib::Headers auth{{"Authorization", "Bearer " + a.token}};
        // Each upload names in If-Match the version it replaces. The first, on version 0, stores
        // 700 coins; the second, on version 1, stores 700 + 77 = 777 and leaves the cloud at
        // version 2.
        for (int version = 0; version < 2; ++version) {
            httplib::Headers h = auth;
            h.emplace("If-Match", std::to_string(version));
            const json save{{"save", {{"coin", 700 + 77 * version}, {"CURR_LEVEL", 9}}}};
            auto put = c.Put("/v1/save", h, save.dump(), "application/json");
            if (!put || put->status != 200) ADD_FAILURE() << "no cloud save";
        }
        return a;
    }();
    return account;
}

const std::vector<Action>& Actions() {
    // Building the table runs none of the row functions. In particular the cloud service starts
    // only when the cloud row's seed is called, so a run filtered to other rows does without it.
    static const std::vector<Action> table{
        {"ShopPack", "1000 coins, the stock of boosters", "the pack's price paid and its boosters given", kMenu,
         [](engine::PrefStore& p) { p.SetInt("coin", 1000); }, OpenShop,
         [](GameProcess& g) {
             g.Send("tap ShopOffer2/itemGroup/btnBuy");
             g.Send("wait 0.3");
         },
         1,
         [](const json& b, const json& a) {
             // The pack's price is not written here: the coins that went missing are taken as the
             // price. That makes the coin gain zero, so the count of one covers boosters alone.
             EXPECT_LT(Coins(a), Coins(b));
             EXPECT_EQ(KindsGained(GainOf(b, a, Coins(b) - Coins(a))), 1);
         }},
        {"DailyGift", "the gift not taken today", "the coins paid and today marked taken", kMenu, nullptr, OpenShop,
         [](GameProcess& g) {
             g.Send("tap ShopOffer0/freeCoinGroup/btnBuy");
             g.Send("wait 0.3");
         },
         1,
         [](const json& b, const json& a) {
             EXPECT_GT(Coins(a), Coins(b));
             EXPECT_EQ(Int(a, "daily_freecoin", 0), kToday);
         }},
        {"CoinVideo", "10 videos left, the gift not taken", "the coins paid, 9 videos left, today's gift marked taken",
         kMenu, nullptr,
         [](GameProcess& g) {
             AdsWatched(g);
             // The shop is opened in setup so that a save made by opening it falls before the
             // action and is not counted as one of its saves.
             OpenShop(g);
             g.Send("until ads.loaded.rewarded == true 5");
         },
         [](GameProcess& g) {
             g.Send("tap ShopOffer1/videoCoinGroup/btnBuy");
             WaitVideo(g);
         },
         1,
         [](const json& b, const json& a) {
             EXPECT_GT(Coins(a), Coins(b));
             EXPECT_EQ(Int(b, "daily_videocoin_count", 10), 10);
             EXPECT_EQ(Int(a, "daily_videocoin_count", 10), 9);
             EXPECT_EQ(Int(a, "daily_freecoin", 0), kToday);
         }},
        {"CoinVideoRefill", "yesterday's videos all used (0 left)", "today stamped with 10 videos", kMenu,
         [](engine::PrefStore& p) {
             p.SetInt("daily_videocoin", kYesterday);
             p.SetInt("daily_videocoin_count", 0);
         },
         [](GameProcess& g) { g.Send("wait 1.2"); }, OpenShop, 1,
         [](const json& b, const json& a) {
             // Still 0 after the wait on the menu: being on the menu does not refill the videos,
             // only opening the shop does.
             EXPECT_EQ(Int(b, "daily_videocoin_count", 10), 0);
             EXPECT_EQ(Int(a, "daily_videocoin", 0), kToday);
             // The default is 0 here, not 10, so a missing key fails instead of passing as a full
             // refill.
             EXPECT_EQ(Int(a, "daily_videocoin_count", 0), 10);
         }},
        {"BuyBooster", "1000 coins, no shuffle", "100 coins paid, one shuffle", kPlay,
         [](engine::PrefStore& p) {
             p.SetInt("coin", 1000);
             // The zero has to be stored, because an absent key counts as 4 shuffles. With none
             // left, the tap on the shuffle button opens the offer to buy one.
             p.SetInt("SHUFFLE", 0);
         },
         [](GameProcess& g) {
             g.Send("until gameState == \"PLAYING\" 10");
             g.Send("tap btnShuffle");
             g.Send("until popups contains \"BuyItemPopup\" 1");
             g.Send("wait 1.3");
         },
         [](GameProcess& g) {
             // Despite its name, this button of BuyItemPopup pays with coins, as the check of 100
             // coins below shows.
             g.Send("tap BuyItemPopup/popup/btnWatchAds");
             g.Send("wait 0.3");
         },
         1,
         [](const json& b, const json& a) {
             EXPECT_EQ(Coins(a), Coins(b) - 100);
             EXPECT_EQ(Shuffle(a), Shuffle(b) + 1);
         }},
        {"FreeBoosterByVideo", "no shuffle", "one shuffle", kPlay,
         [](engine::PrefStore& p) {
             // 50 coins do not cover the booster's price of 100, so the same tap leads to
             // FreeItemPopup rather than BuyItemPopup.
             p.SetInt("coin", 50);
             p.SetInt("SHUFFLE", 0);
         },
         [](GameProcess& g) {
             AdsWatched(g);
             g.Send("until gameState == \"PLAYING\" 10");
             g.Send("until ads.loaded.rewarded == true 5");
             g.Send("tap btnShuffle");
             g.Send("until popups contains \"FreeItemPopup\" 1");
             g.Send("wait 1.3");
         },
         [](GameProcess& g) {
             g.Send("tap FreeItemPopup/popup/btnWatchAds");
             WaitVideo(g);
         },
         1, [](const json& b, const json& a) { EXPECT_EQ(Shuffle(a), Shuffle(b) + 1); }},
        {"PaidSpin", "1000 coins, the free spin due", "150 coins paid, the prize credited, the free spin's wait restarted",
         kPlay, [](engine::PrefStore& p) { p.SetInt("coin", 1000); }, OpenSpin,
         [](GameProcess& g) {
             g.Send("tap SpinPopup/popup/btnCoin");
             g.Send("wait 0.3");
         },
         1,
         [](const json& b, const json& a) {
             // A missing stamp means the free spin is due. A paid spin writes the stamp too, in
             // the same single save as the payment and the prize.
             EXPECT_FALSE(b.contains("spin_lastTime"));
             EXPECT_TRUE(a.contains("spin_lastTime"));
             EXPECT_EQ(KindsGained(GainOf(b, a, 150)), 1);
         }},
        {"FreeSpin", "the free spin due", "the spin stamped and the prize credited", kPlay, nullptr,
         [](GameProcess& g) {
             AdsWatched(g);
             OpenSpin(g);
             g.Send("until ads.loaded.rewarded == true 5");
         },
         [](GameProcess& g) {
             g.Send("tap SpinPopup/popup/btnWatchAds");
             WaitVideo(g);
         },
         1,
         [](const json& b, const json& a) {
             EXPECT_FALSE(b.contains("spin_lastTime"));
             EXPECT_TRUE(a.contains("spin_lastTime"));
             EXPECT_EQ(KindsGained(GainOf(b, a, 0)), 1);
         }},
        {"SpinRewardCollect", "the spin's prize credited", "the same: the prize was the player's already", kPlay,
         [](engine::PrefStore& p) { p.SetInt("coin", 1000); },
         [](GameProcess& g) {
             // The spin is paid and its prize saved within setup, so closing the reward popup adds
             // no save. The first and last save numbers are then equal and the kill loop runs
             // once, on the spin's own save.
             OpenSpin(g);
             g.Send("tap SpinPopup/popup/btnCoin");
             g.Send("until popups contains \"RewardPopup\" 6");
             g.Send("wait 1.1");
         },
         [](GameProcess& g) {
             g.Send("tap RewardPopup/popup/btnClose");
             g.Send("until popups.length == 1 2");
         },
         0, [](const json& b, const json& a) { EXPECT_EQ(a, b); }},
        {"ChestCollect", "the chest full with its rewards stored", "the rewards credited, the chest empty", kMenu,
         [](engine::PrefStore& p) { p.SetInt("chest_countStar", 15); },
         [](GameProcess& g) {
             AdsWatched(g);
             g.Send("wait 1.2");
             g.Send("until ads.loaded.rewarded == true 5");
             g.Send("tap btnChest");
             g.Send("until popups contains \"ChestPopup\" 1");
             g.Send("wait 3.6");
         },
         [](GameProcess& g) {
             g.Send("tap ChestPopup/popup/btnWatchAds");
             WaitVideo(g);
         },
         1,
         [](const json& b, const json& a) {
             EXPECT_EQ(Int(b, "chest_countStar", 0), 15);
             // Only the star count was seeded, so the game itself rolled and stored these rewards
             // during setup. The collect then has to remove them in the same save that credits
             // them, or a kill could pay them twice or lose them.
             EXPECT_TRUE(b.contains("chest_rewards"));
             // The default of -1 tells a stored zero from a missing key.
             EXPECT_EQ(Int(a, "chest_countStar", -1), 0);
             EXPECT_FALSE(a.contains("chest_rewards"));
             const Gain g = GainOf(b, a, 0);
             EXPECT_GE(g.coins, 50);
             EXPECT_LE(g.coins, 99);
             EXPECT_GE(g.suggest, 1);
         }},
        {"Win", "level 8 not won, the chest empty", "level 8's stars, the chest's stars, level 9 reached", kPlay,
         nullptr, [](GameProcess& g) { g.Send("ads none"); }, PlayToWin, 1,
         [](const json& b, const json& a) {
             EXPECT_FALSE(b.contains("levelStar"));
             ASSERT_TRUE(a.contains("levelStar"));
             // The opening quote is part of the search so that an entry for level 18 or 28 does
             // not match.
             EXPECT_NE(a["levelStar"].get<std::string>().find("\"8_"), std::string::npos);
             EXPECT_EQ(Int(a, "CURR_LEVEL", 1), 9);
             EXPECT_GT(Int(a, "chest_countStar", 0), 0);
         }},
        {"DailyWin", "today's board not solved, 100 coins", "today solved with its time, the day's 100 coins paid, the streak at 1",
         {"--scene", "Play", "--daily", "2026-06-10", "--clock", kClock}, nullptr, [](GameProcess& g) { g.Send("ads none"); },
         [](GameProcess& g) {
             daily_play::SolveDay(g, "2026-06-10");
             g.Send("wait 0.6");
         },
         1,
         [](const json& b, const json& a) {
             EXPECT_FALSE(b.contains("daily"));
             ASSERT_TRUE(a.contains("daily"));
             // The value is JSON text held in a string preference, so it needs a parse of its own.
             const json d = json::parse(a["daily"].get<std::string>());
             EXPECT_TRUE(d["days"].contains("2026-06-10"));
             EXPECT_EQ(d["streak"], 1);
             EXPECT_EQ(Coins(a), Coins(b) + 100);
             // A daily win must leave the level progress alone.
             EXPECT_EQ(Int(a, "CURR_LEVEL", 1), Int(b, "CURR_LEVEL", 1));
         }},
        {"WinClaimNearTheTop", "2,147,483,645 coins", "2,147,483,647 coins: the claim saturates", kPlay,
         [](engine::PrefStore& p) { p.SetInt("coin", INT_MAX - 2); },
         [](GameProcess& g) {
             g.Send("ads none");
             // The win and its save belong to setup; the action is the claim alone.
             PlayToWin(g);
             g.Send("wait 1.2");
         },
         [](GameProcess& g) {
             g.Send("tap btnClaim");
             g.Send("wait 0.3");
         },
         1, [](const json& b, const json& a) {
             // The win itself has paid nothing yet. A reward of 2 reaches INT_MAX exactly and a
             // larger one would overflow without saturation.
             EXPECT_EQ(Coins(b), INT_MAX - 2);
             EXPECT_EQ(Coins(a), INT_MAX);
         }},
        {"WinClaimDoubledByVideo", "the win's records stored, its coins not yet", "the coins times the multiplier",
         kPlay, nullptr,
         [](GameProcess& g) {
             AdsWatched(g);
             PlayToWin(g);
             g.Send("until ads.loaded.rewarded == true 5");
             g.Send("wait 1.2");
         },
         [](GameProcess& g) {
             g.Send("tap btnClaimxReward");
             WaitVideo(g);
         },
         1, [](const json& b, const json& a) {
             const int gained = Coins(a) - Coins(b);
             // The bounds are the smallest reward times the smallest multiplier, 2 * 2 = 4, and
             // the largest times the largest, 5 * 5 = 25.
             EXPECT_GE(gained, 2 * 2) << "at least x2 of the smallest reward";
             EXPECT_LE(gained, 5 * 5);
         }},
        {"ReviveForCoins", "100 coins", "0 coins: the revive paid", kPlay, nullptr,
         [](GameProcess& g) {
             g.Send("ads none");
             g.Send("until gameState == \"PLAYING\" 10");
             ASSERT_EQ(board_play::PlayToLose(g), "LOSE");
             g.Send("until popups contains \"LosePopup2\" 2");
             g.Send("wait 0.5");
         },
         [](GameProcess& g) {
             g.Send("tap btnContinue_Coin");
             g.Send("wait 0.3");
         },
         1, [](const json& b, const json& a) { EXPECT_EQ(Coins(a), Coins(b) - 100); }},
        {"TakeTheCloudsProgress", "this device's 300 coins at level 3, asked which progress to keep",
         "the cloud's 777 coins at level 9 in place of this device's", kMenu,
         [](engine::PrefStore& p) {
             // The first call also starts the service and sets its address, which happens before
             // the game is launched because the store is seeded first.
             const CloudAccount& a = SharedCloudAccount();
             p.SetInt("coin", 300);
             p.SetInt("CURR_LEVEL", 3);
             p.SetInt("cloudOn", 1);
             p.SetString("cloudPlayer", a.player);
             p.SetString("cloudToken", a.token);
             // One behind the cloud's version 2, so the cloud has moved on since this device last
             // synced. Together with the local changes marked below, neither side simply follows
             // the other and the game has to ask.
             p.SetInt("cloudVersion", 1);
             p.SetString("cloudSynced", "0");  // this device moved on since its last sync too
         },
         [](GameProcess& g) {
             g.Send("until popups contains \"CloudChoicePopup\" 5");
             g.Send("wait 0.8");
         },
         [](GameProcess& g) {
             g.Send("tap btnUseCloud");
             g.Send("until cloud.choice == \"NONE\" 3");
             g.Send("wait 0.5");
         },
         1,
         [](const json& b, const json& a) {
             EXPECT_EQ(Coins(b), 300);
             EXPECT_EQ(Coins(a), 777);
             EXPECT_EQ(Int(a, "CURR_LEVEL", 1), 9);
         }},
    };
    return table;
}

// Runs the game on a script file with the kill switch set; returns the exit status (128 + the
// signal when a signal ended it).
int RunToDeath(const fs::path& dir, const std::vector<std::string>& flags, const fs::path& script, int n) {
    // Same arguments as GameProcess, but with a script file in place of "-", so that no one has to
    // feed the commands or read the answers.
    std::vector<std::string> args{TILETRIO_BINARY, "--headless", "--data-dir", dir.string(), "--seed",
                                  std::to_string(kSeed), "--script", script.string()};
    args.insert(args.end(), flags.begin(), flags.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here on; the same holds
    // for env and envp below.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The kill switch goes into a copy of the environment made for this child. Set with setenv, it
    // would also reach the relaunch that follows and end that game at a save.
    std::vector<std::string> env{"TILETRIO_DIE_AFTER_WRITES=" + std::to_string(n), "SDL_VIDEODRIVER=offscreen",
                                 "SDL_AUDIODRIVER=dummy"};
    // An inherited switch is dropped, leaving n as the only value the game can see.
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("TILETRIO_DIE_AFTER_WRITES=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Input is empty and all output is discarded, so the game cannot block on a pipe that nobody
    // reads.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // Exit statuses run from 0 to 255, so -1 cannot be mistaken for one.
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A crash by signal 11, for example, gives 139.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives each row a root folder of its own, under which every run gets a separate data folder, so
// no run sees the saves of another.
class KillTest : public ::testing::TestWithParam<Action> {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info->name();
        // The name of a parameterized test has a slash before the row's name, which would
        // otherwise make a nested folder.
        for (char& c : name)
            if (c == '/') c = '_';
        root = fs::path(::testing::TempDir()) / ("tiletrio_kill_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // A data folder holding the row's seeded values.
    fs::path FreshDir(const std::string& name) const {
        // Every folder is seeded alike, so a replay starts from the same store as the reference
        // run. The store object is gone before the game opens the folder.
        const fs::path dir = root / name;
        fs::create_directories(dir);
        if (GetParam().seed) {
            engine::PrefStore store;
            EXPECT_TRUE(store.Open(dir));
            GetParam().seed(store);
            EXPECT_TRUE(store.SaveNow());
        }
        return dir;
    }
    // What the game loads from dir at its next launch.
    static json Relaunch(const fs::path& dir) {
        // The relaunch goes to the menu whatever scene the row played, and the state is the first
        // thing asked, before any command could change a value.
        GameProcess game(dir, kSeed, {"--scene", "Menu", "--clock", kClock});
        const json s = game.State();
        // A game that does not answer gives a null value, which differs from any real set of
        // values and so fails the comparison.
        return s.is_discarded() ? json() : s["prefs"]["values"];
    }

    fs::path root;
};

TEST_P(KillTest, AKillAtAnySaveLeavesTheActionWholeOrUndone) {
    const Action& action = GetParam();
    SCOPED_TRACE(std::string("before: ") + action.before + "; after: " + action.after);
    // The reference run: the saves and the values around the action.
    json before, after;
    int w0 = 0, w1 = 0;
    std::vector<std::string> commands;
    {
        // The block ends the reference game: its destructor sends quit and waits for the exit
        // before any replay starts.
        GameProcess game(FreshDir("reference"), kSeed, action.flags);
        ASSERT_TRUE(game.IsRunning());
        action.setup(game);
        const json s0 = game.State();
        ASSERT_FALSE(s0.is_discarded());
        action.act(game);
        const json s1 = game.State();
        ASSERT_FALSE(s1.is_discarded());
        before = s0["prefs"]["values"];
        after = s1["prefs"]["values"];
        w0 = s0["prefs"]["writes"];
        w1 = s1["prefs"]["writes"];
        // State and tree queries only print, so the script leaves them out; everything else is
        // replayed in the order it was sent.
        for (const std::string& c : game.Sent())
            if (c != "state" && c != "tree") commands.push_back(c);
    }
    // Catches an ASSERT that failed inside setup or act, where it left only that function.
    // Replaying half a recording would say nothing.
    if (::testing::Test::HasFatalFailure()) return;
    action.check(before, after);
    EXPECT_EQ(w1 - w0, action.saves) << "the action's saves";

    const fs::path script = root / "script.txt";
    {
        std::ofstream out(script);
        for (const std::string& c : commands) out << c << "\n";
        // If the kill never comes, the game still ends, with an ordinary exit that the status
        // check below reports.
        out << "quit\n";
    }
    // A kill before any save of this launch leaves the seeded store, which must be the before.
    if (w0 == 0) {
        // No kill can be placed at save 0, so this case is checked by a plain relaunch and the
        // loop starts at 1.
        EXPECT_EQ(Relaunch(FreshDir("unsaved")), before) << "nothing saved before the action";
    }
    // The last save before the action (when there is one) and every save of it.
    for (int n = std::max(w0, 1); n <= w1; ++n) {
        // With two saves before the action and one in it, w0 is 2 and w1 is 3: the kill after save
        // 2 must load the before, the kill after save 3 the after.
        SCOPED_TRACE("killed after save " + std::to_string(n) + " (the action's saves are " +
                     std::to_string(w0 + 1) + ".." + std::to_string(w1) + ")");
        const fs::path dir = FreshDir("kill" + std::to_string(n));
        // Proves that the replay really reached save n and died there; without it, a replay that
        // went another way could pass unnoticed.
        ASSERT_EQ(RunToDeath(dir, action.flags, script, n), engine::PrefStore::kDiedExitStatus);
        const json loaded = Relaunch(dir);
        // Tested first because w0 and w1 are equal for an action without saves. The last branch is
        // reached only when an action makes two saves or more.
        if (n == w0) EXPECT_EQ(loaded, before) << "nothing of the action yet";
        else if (n == w1) EXPECT_EQ(loaded, after) << "the whole action";
        else EXPECT_TRUE(loaded == before || loaded == after) << loaded.dump();
    }
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EveryAction, KillTest, ::testing::ValuesIn(Actions()),
                         [](const ::testing::TestParamInfo<Action>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace e2e

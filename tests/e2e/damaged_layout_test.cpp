// Damaged layout files never crash or freeze the game: for every layout file the game ships and
// every kind of damage, the real binary (headless, an asset folder with that one file damaged)
// ends with exit status 2 in a bounded number of frames, and the log names the file in one line
// per fault (a few at most).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_program.h"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kAssets = fs::path(TILETRIO_SOURCE_DIR) / "assets";

// Which scene builds each layout file, and one node its code binds.
struct LayoutUse {
    const char* scene;  // empty: the normal start (the start scene, then the loading scene)
    const char* boundNode;
};
const std::map<std::string, LayoutUse> kUses = {
    {"load_scene", {"", "imgProgress"}},
    {"menu", {"Menu", "btnPlay"}},
    {"setting_popup", {"Menu", "btnSound"}},
    {"rate_popup", {"Menu", "btnLike"}},
    {"cloud_popup", {"Menu", "btnSwitch"}},
    {"cloud_choice_popup", {"Menu", "btnUseCloud"}},
    {"level_popup", {"Menu", "scrollLevels"}},
    {"daily_popup", {"Menu", "btnPrevMonth"}},
    {"chest_popup", {"Menu", "objChest"}},
    {"shop_popup", {"Menu", "scrollView"}},
    {"reward_item", {"Menu", "RewardItemUndo"}},
    {"play", {"Play", "slotBGTranform"}},
    {"pause_popup", {"Play", "btnHome"}},
    {"lose_popup", {"Play", "btnContinue_Coin"}},
    {"win_popup", {"Play", "btnClaim"}},
    {"daily_win_popup", {"Play", "btnCalendar"}},
    {"spin_popup", {"Play", "slot5"}},
    {"reward_popup", {"Play", "txtCollect"}},
    {"free_item_popup", {"Play", "icon"}},
    {"buy_item_popup", {"Play", "txtPrice"}},
    {"gallery", {"Gallery", "btnToasts"}},
    {"gallery_popup", {"Gallery", "btnOk"}},
};

// Every scalar of a document, depth first, handed to fn (which may change it).
void ForEachScalar(json& j, const std::function<void(json&)>& fn) {
    if (j.is_object() || j.is_array()) {
        for (auto& v : j) ForEachScalar(v, fn);
    } else {
        fn(j);
    }
}
// The first number of a document replaced by text spliced in after dumping (NaN is no JSON).
std::string WithFirstNumber(const std::string& text, const std::string& replacement) {
    json doc = json::parse(text);
    bool done = false;
    ForEachScalar(doc, [&](json& v) {
        if (!done && v.is_number()) {
            v = "@@number@@";
            done = true;
        }
    });
    std::string out = doc.dump(2);
    out.replace(out.find("\"@@number@@\""), 12, replacement);
    return out;
}
// The node of a name renamed, so that the code's binding finds nothing.
bool RenameNode(json& j, const std::string& name) {
    if (j.is_object()) {
        if (auto it = j.find("name"); it != j.end() && *it == name) {
            *it = name + "Gone";
            return true;
        }
    }
    if (j.is_object() || j.is_array())
        for (auto& v : j)
            if (RenameNode(v, name)) return true;
    return false;
}

struct Damage {
    const char* name;
    // Writes the damaged file at path from the shipped text.
    std::function<void(const fs::path& path, const std::string& text, const LayoutUse& use)> make;
    // True when the log line names the bound node (the damage removes it).
    bool namesNode = false;
};

// The kind's name in test names and messages.
void PrintTo(const Damage& damage, std::ostream* os) { *os << damage.name; }

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

const Damage kDamages[] = {
    {"Empty", [](auto& p, auto&, auto&) { Write(p, ""); }},
    {"Truncated", [](auto& p, auto& t, auto&) { Write(p, t.substr(0, t.size() / 2)); }},
    {"Garbage", [](auto& p, auto&, auto&) { Write(p, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18)); }},
    {"DeepNesting",
     [](auto& p, auto&, auto&) {
         Write(p, "{\"roots\": [" + std::string(100000, '[') + std::string(100000, ']') + "]}");
     }},
    {"HugeNumber", [](auto& p, auto& t, auto&) { Write(p, WithFirstNumber(t, "1e308")); }},
    {"NaN", [](auto& p, auto& t, auto&) { Write(p, WithFirstNumber(t, "NaN")); }},
    {"NumbersAsText",
     [](auto& p, auto& t, auto&) {
         json doc = json::parse(t);
         ForEachScalar(doc, [](json& v) {
             if (v.is_number()) v = v.dump();
         });
         Write(p, doc.dump(2));
     }},
    {"Nulls",
     [](auto& p, auto& t, auto&) {
         json doc = json::parse(t);
         ForEachScalar(doc, [](json& v) { v = nullptr; });
         Write(p, doc.dump(2));
     }},
    {"MissingBoundNode",
     [](auto& p, auto& t, auto& use) {
         json doc = json::parse(t);
         ASSERT_TRUE(RenameNode(doc, use.boundNode)) << use.boundNode;
         Write(p, doc.dump(2));
     },
     true},
    {"Fifo", [](auto& p, auto&, auto&) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
    {"Folder", [](auto& p, auto&, auto&) { fs::create_directory(p); }},
};

int CountLines(const std::string& log, const std::string& needle) {
    std::istringstream in(log);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(needle) != std::string::npos;
    return n;
}

class DamagedLayout : public ::testing::TestWithParam<Damage> {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("tiletrio_layouts_" + std::to_string(getpid()) + "_" + GetParam().name);
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        // An asset folder of links to the shipped one, its layouts linked one by one so that one
        // of them can be replaced.
        fs::create_directories(dir / "assets" / "Layout");
        for (auto& e : fs::directory_iterator(kAssets))
            if (e.path().filename() != "Layout") fs::create_symlink(e.path(), dir / "assets" / e.path().filename());
        for (auto& e : fs::directory_iterator(kAssets / "Layout"))
            fs::create_symlink(e.path(), dir / "assets" / "Layout" / e.path().filename());
        std::ofstream(dir / "script.txt") << "wait 3\nstate\nquit\n";
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_P(DamagedLayout, EveryLayoutFileGivesTheDamagedFilesScreenAndExitTwo) {
    const Damage& damage = GetParam();
    int files = 0;
    for (auto& e : fs::directory_iterator(kAssets / "Layout")) {
        if (e.path().extension() != ".json") continue;
        const std::string stem = e.path().stem().string();
        SCOPED_TRACE(stem);
        auto use = kUses.find(stem);
        ASSERT_NE(use, kUses.end()) << "a new layout file: say which scene builds it in kUses";
        ++files;

        const fs::path damaged = dir / "assets" / "Layout" / e.path().filename();
        std::ifstream in(e.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fs::remove(damaged);
        damage.make(damaged, text, use->second);
        if (HasFatalFailure()) return;

        const fs::path out = dir / "out.txt", err = dir / "err.txt";
        std::vector<std::string> args = {"/usr/bin/timeout", "60", TILETRIO_BINARY, "--headless",
                                          "--data-dir", (dir / "data").string(), "--seed", "3",
                                          "--script", (dir / "script.txt").string()};
        if (*use->second.scene) args.insert(args.end(), {"--scene", use->second.scene});
        std::vector<std::string> env = {"TILETRIO_ASSETS=" + (dir / "assets").string(), "SDL_VIDEODRIVER=offscreen",
                                        "SDL_AUDIODRIVER=dummy"};
        for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "PATH", "HOME"})
            if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
        const int code = test_support::RunProgram(args, {"/dev/null", out.string(), err.string()}, &env);

        std::ifstream e2(err);
        const std::string log((std::istreambuf_iterator<char>(e2)), std::istreambuf_iterator<char>());
        ASSERT_NE(code, 124) << "the game hung";
        EXPECT_EQ(code, 2) << log.substr(0, 2000);
        const std::string shown = "Layout/" + stem + ".json";
        const int lines = CountLines(log, shown);
        EXPECT_GE(lines, 1) << log.substr(0, 2000);
        EXPECT_LE(lines, 6) << "one line per fault, the first few only" << log.substr(0, 2000);
        // Nothing but the damaged file is blamed.
        EXPECT_EQ(CountLines(log, "[Layout]"), lines) << log.substr(0, 2000);
        if (damage.namesNode) {
            EXPECT_EQ(CountLines(log, "'" + std::string(use->second.boundNode) + "'"), 1) << log;
        }
        // The run ended before its script printed a state: no screen was played on.
        std::ifstream o(out);
        std::string first;
        EXPECT_FALSE(std::getline(o, first)) << first.substr(0, 200);

        fs::remove_all(damaged);
        fs::create_symlink(e.path(), damaged);
    }
    EXPECT_EQ(files, int(kUses.size()));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedLayout, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& kind) { return std::string(kind.param.name); });

// The shipped files are sound: each scene starts with no layout line in the log (a binding the
// screen did not declare would be one).
TEST(ShippedLayouts, EverySceneStartsWithoutALayoutLine) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("tiletrio_layouts_sound_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "script.txt") << "wait 1\nstate\nquit\n";
    for (const char* scene : {"PreLoadScene", "LoadScene", "Menu", "Play", "Gallery"}) {
        SCOPED_TRACE(scene);
        const fs::path out = dir / "out.txt", err = dir / "err.txt";
        const int code = test_support::RunProgram(
            {"/usr/bin/timeout", "60", TILETRIO_BINARY, "--headless", "--log", "--data-dir", (dir / "data").string(),
             "--seed", "3", "--scene", scene, "--script", (dir / "script.txt").string()},
            {"/dev/null", out.string(), err.string()});
        EXPECT_EQ(code, 0);
        std::ifstream e(err);
        const std::string log((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
        EXPECT_EQ(CountLines(log, "[Layout]"), 0) << log.substr(0, 2000);
    }
    fs::remove_all(dir);
}

}  // namespace

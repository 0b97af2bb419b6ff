// The game screen built from its layout file stands where the screen built in code stood: every
// node of the recorded tree (tests/e2e/play_screen_tree.txt) is there, with the same activity
// and the same screen position. Controls added since may stand beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "e2e/game_process.h"

namespace {

struct Place {
    bool active = false;
    double x = 0, y = 0;
};

void Flatten(const nlohmann::json& n, const std::string& path, std::map<std::string, Place>& out) {
    const std::string p = path.empty() ? n.value("name", "") : path + "/" + n.value("name", "");
    out[p] = {n.value("active", false), n.value("x", 0.0), n.value("y", 0.0)};
    if (n.contains("children"))
        for (const auto& c : n["children"]) Flatten(c, p, out);
}

TEST(PlayLayout, TheLayoutBuiltScreenMatchesTheRecordedTree) {
    const auto dir = std::filesystem::temp_directory_path() / ("tiletrio_play_layout_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    e2e::GameProcess game(dir, 1, {"--scene", "Play", "--level", "12"});
    ASSERT_TRUE(game.IsRunning());
    game.Send("ads none");  // no banner: the bottom controls lie flat
    game.Send("wait 3");
    const auto tree = nlohmann::json::parse(game.Ask("tree"), nullptr, false);
    ASSERT_TRUE(tree.is_object());
    std::map<std::string, Place> actual;
    for (const auto& root : tree["children"]) Flatten(root, "", actual);

    std::ifstream expected(TILETRIO_SOURCE_DIR "/tests/e2e/play_screen_tree.txt");
    ASSERT_TRUE(expected.good());
    std::string line;
    int checked = 0;
    while (std::getline(expected, line)) {
        if (line.empty() || line[0] == '#') continue;
        // "path active x y"; names may hold blanks, so the three fields are read from the end.
        std::string fields[3];
        for (int i = 2; i >= 0; --i) {
            const size_t blank = line.rfind(' ');
            fields[i] = line.substr(blank + 1);
            line.erase(blank);
        }
        const std::string path = line, active = fields[0];
        const double x = std::stod(fields[1]), y = std::stod(fields[2]);
        SCOPED_TRACE(path);
        auto it = actual.find(path);
        ASSERT_NE(it, actual.end()) << "missing from the screen";
        EXPECT_EQ(it->second.active, active == "on");
        EXPECT_NEAR(it->second.x, x, 0.06);
        EXPECT_NEAR(it->second.y, y, 0.06);
        ++checked;
    }
    EXPECT_GT(checked, 50);
    std::filesystem::remove_all(dir);
}

}  // namespace

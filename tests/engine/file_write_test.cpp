// The one way a file of the data folder is written (the store, the screenshots, the window's size):
// the old bytes or the new ones afterwards, never a part, never a temporary file left behind, and
// what is not a regular file at the path left as it is.
#include "engine/file_write.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The folder's entries other than the ones named.
std::vector<std::string> Others(const fs::path& dir, std::initializer_list<const char*> known) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) out.push_back(name);
    }
    return out;
}

class FileWrite : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("file_write_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(FileWrite, ReplacesAFileWholeOrRefusesWhatIsNoRegularFile) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& target)> before;  // what is at the path first
        bool written;
        std::string afterwards;  // the path's bytes afterwards (written or not)
    };
    const std::string big(3u << 20, 'x');  // more than one write call's worth
    const Case cases[] = {
        {"a new file", [](const fs::path&) {}, true, "new"},
        {"an old file replaced", [](const fs::path& t) { std::ofstream(t) << "old bytes, longer than the new"; }, true, "new"},
        {"an empty file replaced", [](const fs::path& t) { std::ofstream{t}; }, true, "new"},
        {"a folder in its place", [](const fs::path& t) { fs::create_directory(t); }, false, ""},
        {"a link in its place, its target untouched",
         [this](const fs::path& t) {
             std::ofstream(dir / "elsewhere") << "theirs";
             fs::create_symlink(dir / "elsewhere", t);
         },
         false, "theirs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path target = dir / "file.bin";
        c.before(target);
        std::string error;
        const bool ok = engine::WriteFileAtomically(target.string(), "new", error);
        EXPECT_EQ(ok, c.written) << error;
        EXPECT_EQ(ok, error.empty()) << error;
        if (fs::is_regular_file(target)) EXPECT_EQ(Read(target), c.afterwards);
        else EXPECT_TRUE(fs::is_directory(target));
        EXPECT_EQ(Others(dir, {"file.bin", "elsewhere"}), std::vector<std::string>{}) << "a temporary file was left";
    }
    // A large file arrives whole.
    std::string error;
    ASSERT_TRUE(engine::WriteFileAtomically((dir / "big").string(), big, error)) << error;
    EXPECT_EQ(Read(dir / "big"), big);
}

TEST_F(FileWrite, AFolderThatIsNotThereIsAnErrorNotACrash) {
    std::string error;
    EXPECT_FALSE(engine::WriteFileAtomically((dir / "no such folder" / "file").string(), "x", error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

TEST_F(FileWrite, TheStepBeforeTheReplaceSeesTheOldFileAndTheNewBytesSynced) {
    const fs::path target = dir / "prefs.json";
    std::ofstream(target) << "old";
    std::string seenAtTarget;
    std::vector<std::string> waiting;
    std::string error;
    ASSERT_TRUE(engine::WriteFileAtomically(target.string(), "new", error, [&] {
        seenAtTarget = Read(target);
        for (const std::string& name : Others(dir, {"prefs.json"})) waiting.push_back(Read(dir / name));
    })) << error;
    EXPECT_EQ(seenAtTarget, "old");
    EXPECT_EQ(waiting, std::vector<std::string>{"new"}) << "the new bytes wait beside it, whole";
    EXPECT_EQ(Read(target), "new");
}

}  // namespace

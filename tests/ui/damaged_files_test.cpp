// A damaged font, picture, sound, music track or animation description, whatever the damage,
// gives exactly one line on standard error, naming the file, however often the game asks for it
// (every text size, every button, after a scene change let the pictures go); the game goes on
// with its stand-in. Lines printed by the decoding libraries themselves count too.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/asset_integrity.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "ui/ui_animation.h"

namespace {

namespace fs = std::filesystem;
using engine::Resources;

const fs::path kAssets = fs::path(TILETRIO_SOURCE_DIR) / "assets";

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string Garbage(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = char(gen() & 0xff);
    return s;
}

// Everything written to file descriptor 2 while alive: the game's log and what the libraries
// print on their own.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = ::dup(2);
        ::dup2(::fileno(file_), 2);
    }
    ~StderrCapture() { Stop(); }
    std::vector<std::string> Stop() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, 2);
            ::close(saved_);
            saved_ = -1;
            std::rewind(file_);
            char buf[4096];
            std::string line;
            while (std::fgets(buf, sizeof buf, file_)) {
                line += buf;
                if (!line.empty() && line.back() == '\n') {
                    line.pop_back();
                    lines_.push_back(line);
                    line.clear();
                }
            }
            if (!line.empty()) lines_.push_back(line);
            std::fclose(file_);
        }
        return lines_;
    }

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
    std::vector<std::string> lines_;
};

// A kind of file the game loads: where it lives, a sound copy to damage, and how the game
// asks for it (several times, as several screens do).
struct FileKind {
    const char* name;
    const char* path;      // in the asset folder, with its extension
    const char* resource;  // as the game names it
    std::function<void(const char* resource)> use;
};

void UsePicture(const char* resource) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    for (int scene = 0; scene < 3; ++scene) {
        // A screen reads its pictures ahead, draws them, and lets them go when it is left.
        Resources().ReadPicturesAhead({resource});
        for (int i = 0; i < 2; ++i) {
            engine::TextureHandle t = Resources().LoadTexture(resource);
            t->ForRenderer(renderer);
            t->ScaledForRenderer(renderer, 17, 17);
            t->Surface();
        }
        Resources().ReleaseUnusedTextures();
    }
    engine::Texture::ReleaseAllFor(renderer);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

void UseFont(const char* resource) {
    for (int size : {24, 36, 48, 60, 72, 36, 48})
        (void)Resources().LoadFont(resource, size);
}

void UseSound(const char* resource) {
    engine::Audio audio;
    ASSERT_TRUE(audio.Init(true));
    for (int i = 0; i < 4; ++i) audio.PlayOneShot(resource);
    audio.Shutdown();
}

void UseMusic(const char* resource) {
    engine::Audio audio;
    ASSERT_TRUE(audio.Init(true));
    for (int i = 0; i < 3; ++i) {
        audio.PlayMusic(resource, true);
        audio.StopMusic();
    }
    audio.Shutdown();
}

void UseAnimation(const char* resource) {
    // Every button loads its press.
    for (int i = 0; i < 5; ++i) (void)UIAnimationData::Load(resource, UIAnimationKind::Punch);
}

const FileKind kFiles[] = {
    {"font", "Font/Comfortaa-Bold.ttf", "Font/Comfortaa-Bold", UseFont},
    {"picture", "Sprite/fruits/1.png", "Sprite/fruits/1", UsePicture},
    {"sound", "Sound/block_click.ogg", "Sound/block_click", UseSound},
    {"music", "Music/bgm_sunny.ogg", "Music/bgm_sunny", UseMusic},
    {"animation", "Anim/button_press.json", "Anim/button_press", UseAnimation},
};

struct Damage {
    const char* name;
    // Writes the damaged file at path from the shipped bytes; false when the kind does not
    // apply to this file.
    std::function<bool(const fs::path& path, const std::string& bytes, const FileKind& file)> make;
};

// The kind's name in test names and messages.
void PrintTo(const Damage& damage, std::ostream* os) { *os << damage.name; }

bool IsJson(const FileKind& f) { return fs::path(f.path).extension() == ".json"; }
// A sound file of another kind in the file's place.
std::string OtherKind(const FileKind& f) {
    const char* other = fs::path(f.path).extension() == ".png" ? "Sound/block_click.ogg" : "Sprite/fruits/1.png";
    return ReadAll(kAssets / other);
}
std::string WithFlippedMiddle(std::string bytes) {
    for (size_t i = bytes.size() / 3; i < bytes.size() * 2 / 3; i += 7) bytes[i] = char(bytes[i] ^ 0x5a);
    return bytes;
}

const Damage kDamages[] = {
    {"Empty", [](auto& p, auto&, auto&) { return Write(p, ""), true; }},
    {"Truncated", [](auto& p, auto& b, auto&) { return Write(p, b.substr(0, b.size() / 2)), true; }},
    {"HeaderOnly", [](auto& p, auto& b, auto&) { return Write(p, b.substr(0, 40)), true; }},
    {"Garbage", [](auto& p, auto&, auto&) { return Write(p, Garbage(4096, 1)), true; }},
    {"GarbageAfterHeader",
     [](auto& p, auto& b, auto&) { return Write(p, b.substr(0, 64) + Garbage(b.size() - 64, 2)), true; }},
    {"FlippedMiddle", [](auto& p, auto& b, auto&) { return Write(p, WithFlippedMiddle(b)), true; }},
    {"Huge", [](auto& p, auto&, auto&) { return Write(p, Garbage(50u << 20, 3)), true; }},
    {"OtherKind", [](auto& p, auto&, auto& f) { return Write(p, OtherKind(f)), true; }},
    {"Folder", [](auto& p, auto&, auto&) { return fs::create_directory(p), true; }},
    {"Fifo", [](auto& p, auto&, auto&) { return ::mkfifo(p.c_str(), 0644) == 0; }},
    // Descriptions only.
    {"NotAnObject", [](auto& p, auto&, auto& f) { return IsJson(f) && (Write(p, "[1, 2, 3]"), true); }},
    {"DeepNesting",
     [](auto& p, auto&, auto& f) {
         return IsJson(f) && (Write(p, "{\"kind\": " + std::string(100000, '[') + std::string(100000, ']') + "}"), true);
     }},
    {"WrongKind",
     [](auto& p, auto&, auto& f) { return IsJson(f) && (Write(p, R"({"kind": "spin", "scale": {"enabled": true}})"), true); }},
    {"NegativeDuration",
     [](auto& p, auto&, auto& f) {
         return IsJson(f) &&
                (Write(p, R"({"kind": "punch", "scale": {"enabled": true, "duration": -1, "punch": [0.1, 0.1]}})"), true);
     }},
    {"HugeNumber",
     [](auto& p, auto&, auto& f) {
         return IsJson(f) &&
                (Write(p, R"({"kind": "punch", "scale": {"enabled": true, "duration": 1e308, "punch": [0.1, 0.1]}})"), true);
     }},
    {"NumbersAsText",
     [](auto& p, auto&, auto& f) {
         return IsJson(f) &&
                (Write(p, R"({"kind": "punch", "scale": {"enabled": true, "duration": "0.25", "punch": [0.1, 0.1]}})"), true);
     }},
    {"UnknownEase",
     [](auto& p, auto&, auto& f) {
         return IsJson(f) && (Write(p, R"({"kind": "punch", "scale": {"enabled": true, "duration": 0.2, "ease": "Bouncy",
                                        "punch": [0.1, 0.1]}})"),
                              true);
     }},
    {"Nulls",
     [](auto& p, auto&, auto& f) {
         return IsJson(f) && (Write(p, R"({"kind": null, "scale": null})"), true);
     }},
    {"OtherKindOfDescription",
     [](auto& p, auto&, auto& f) {
         return IsJson(f) && (Write(p, ReadAll(kAssets / "Anim/fade_hide.json")), true);
     }},
};

class DamagedFiles : public ::testing::TestWithParam<Damage> {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("tiletrio_damaged_" + std::to_string(getpid()) + "_" + GetParam().name);
        fs::remove_all(dir);
        engine::log::SetEnabled(false);  // only what is wrong is printed
    }
    void TearDown() override {
        Resources().SetAssetDir(kAssets.string());
        ClearUIAnimationCache();
        engine::log::SetEnabled(true);
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_P(DamagedFiles, EachGivesOneLineNamingTheFile) {
    const Damage& damage = GetParam();
    for (const FileKind& file : kFiles) {
        SCOPED_TRACE(file.name);
        fs::remove_all(dir);
        const fs::path at = dir / file.path;
        fs::create_directories(at.parent_path());
        if (!damage.make(at, ReadAll(kAssets / file.path), file)) continue;
        Resources().SetAssetDir(dir.string());
        ClearUIAnimationCache();
        StderrCapture capture;
        file.use(file.resource);
        const std::vector<std::string> lines = capture.Stop();
        std::string all;
        for (const auto& l : lines) all += l + "\n";
        EXPECT_EQ(lines.size(), 1u) << all;
        for (const std::string& line : lines)
            EXPECT_NE(line.find(fs::path(file.path).stem().string()), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedFiles, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& kind) { return std::string(kind.param.name); });

// With a stand-in font set (the game sets the other shipped face), text in a damaged or missing
// font is drawn in the stand-in; a damaged stand-in gives the glyph-less stand-in, once.
TEST(StandInFont, DrawsTheTextOfADamagedOrMissingFont) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("tiletrio_stand_in_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Font");
    Write(dir / "Font/Broken.ttf", Garbage(3000, 4));
    fs::copy_file(kAssets / "Font/Comfortaa-Regular.ttf", dir / "Font/Good.ttf");
    Write(dir / "Font/BrokenToo.ttf", Garbage(3000, 5));
    engine::log::SetEnabled(false);
    struct Case {
        const char* standIn;
        const char* asked;
        bool drawn;
        int lines;
    };
    const Case cases[] = {{"Font/Good", "Font/Broken", true, 1},
                          {"Font/Good", "Font/Nowhere", true, 1},
                          {"Font/BrokenToo", "Font/Broken", false, 2},
                          {"Font/Broken", "Font/Broken", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.asked) + " standing in " + c.standIn);
        Resources().SetAssetDir(dir.string());
        Resources().SetStandInFont(c.standIn);
        StderrCapture capture;
        for (int size : {20, 40, 20}) EXPECT_EQ(Resources().LoadFont(c.asked, size)->Get() != nullptr, c.drawn);
        const std::vector<std::string> lines = capture.Stop();
        EXPECT_EQ(int(lines.size()), c.lines);
        if (c.drawn && !lines.empty()) {
            EXPECT_NE(lines[0].find(c.standIn), std::string::npos) << lines[0];
        }
    }
    Resources().SetStandInFont("");
    Resources().SetAssetDir(kAssets.string());
    engine::log::SetEnabled(true);
    fs::remove_all(dir);
}

// The shipped fonts and Ogg files pass the checks their decoders leave out.
TEST(ShippedFiles, PassTheIntegrityChecks) {
    int fonts = 0, tracks = 0;
    for (const auto& e : fs::recursive_directory_iterator(kAssets)) {
        const std::string ext = e.path().extension().string();
        if (ext == ".ttf" || ext == ".otf") {
            ++fonts;
            EXPECT_EQ(engine::CheckFontFile(e.path().string()), "") << e.path();
        } else if (ext == ".ogg") {
            ++tracks;
            EXPECT_EQ(engine::CheckOggFile(e.path().string()), "") << e.path();
        }
    }
    EXPECT_GT(fonts, 0);
    EXPECT_GT(tracks, 0);
}

// The shipped files, used the same way, print nothing.
TEST(ShippedFiles, PrintNothingWhenUsed) {
    engine::log::SetEnabled(false);
    Resources().SetAssetDir(kAssets.string());
    ClearUIAnimationCache();
    StderrCapture capture;
    for (const FileKind& file : kFiles) file.use(file.resource);
    const std::vector<std::string> lines = capture.Stop();
    engine::log::SetEnabled(true);
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    EXPECT_TRUE(lines.empty()) << all;
}

}  // namespace

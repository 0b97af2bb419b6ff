// Pictures read ahead on worker threads (a window's splash, read while the window opens): the
// pixels their first use gets, the log lines and the reads counted are those of a picture read
// at its first use, sound or damaged; a missing path is left for its first use to report; one
// read ahead and never drawn is let go.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/resources.h"

#include "support/log_capture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using test_support::LogCapture;

fs::path AssetDir() { return fs::path(::testing::TempDir()) / ("tiletrio_read_ahead_" + std::to_string(getpid())); }

// A picture whose every pixel differs from its neighbours, in the format given.
void WritePattern(const fs::path& path, Uint32 format) {
    fs::create_directories(path.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 37, 23, 32, format);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const SDL_Rect px{x, y, 1, 1};
            SDL_FillRect(s, &px, SDL_MapRGBA(s->format, Uint8(x * 7), Uint8(y * 11), Uint8(x * y), Uint8(255 - x)));
        }
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

// The file's pixels as RGBA32, read here the plain way.
std::vector<Uint8> PixelsOf(const fs::path& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    SDL_FreeSurface(s);
    std::vector<Uint8> out;
    if (!rgba) return out;
    for (int y = 0; y < rgba->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        out.insert(out.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return out;
}

std::vector<Uint8> PixelsOf(const SDL_Surface* s) {
    std::vector<Uint8> out;
    for (int y = 0; y < s->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        out.insert(out.end(), row, row + s->w * 4);
    }
    return out;
}

class ReadAheadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const fs::path dir = AssetDir();
        WritePattern(dir / "UI/opaque.png", SDL_PIXELFORMAT_RGB24);
        WritePattern(dir / "UI/clear.png", SDL_PIXELFORMAT_RGBA32);
        // Its header is whole (the size is known), its pixels are cut off.
        WritePattern(dir / "UI/cut.png", SDL_PIXELFORMAT_RGBA32);
        fs::resize_file(dir / "UI/cut.png", 60);
    }
    static void TearDownTestSuite() { fs::remove_all(AssetDir()); }

    void SetUp() override {
        Resources().SetAssetDir(AssetDir().string());
        Texture::SetReadObserver([this](const std::string& file) { reads.push_back(fs::path(file).filename().string()); });
    }
    void TearDown() override {
        Texture::SetReadObserver({});
        Resources().Clear();
    }

    std::vector<std::string> reads;
};

TEST_F(ReadAheadTest, ThePicturesFirstUseGetsWhatItWouldHaveReadItselfAndTheFileIsReadOnce) {
    struct Case {
        const char* path;
        const char* file;
        bool readable;
    };
    const Case cases[] = {
        {"UI/opaque", "opaque.png", true},  // RGB in the file: made RGBA as at first use
        {"UI/clear", "clear.png", true},
        {"UI/cut", "cut.png", false},
    };
    for (const Case& c : cases) {
        for (const bool ahead : {false, true}) {
            SCOPED_TRACE(std::string(c.path) + (ahead ? ", read ahead" : ", read at first use"));
            Resources().Clear();
            reads.clear();
            LogCapture log;
            if (ahead) {
                Resources().ReadPicturesAhead({c.path});
                EXPECT_EQ(reads, std::vector<std::string>{c.file}) << "the read ahead starts at once";
            }
            TextureHandle t = Resources().LoadTexture(c.path);
            EXPECT_EQ(t->Width(), 37);
            EXPECT_EQ(t->Height(), 23);
            const SDL_Surface* s = t->Surface();
            EXPECT_EQ(s != nullptr, c.readable);
            if (s) {
                EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_RGBA32);
                EXPECT_EQ(PixelsOf(s), PixelsOf(AssetDir() / "UI" / c.file));
            }
            EXPECT_EQ(t->Surface(), s);
            EXPECT_EQ(reads, std::vector<std::string>{c.file});
            EXPECT_EQ(log.Count("damaged picture"), c.readable ? 0 : 1);
        }
    }
}

TEST_F(ReadAheadTest, AMissingPathIsLeftForItsFirstUseAndAPictureNeverDrawnIsLetGo) {
    LogCapture log;
    Resources().ReadPicturesAhead({"UI/none", "UI/clear"});
    EXPECT_EQ(reads, std::vector<std::string>{"clear.png"});
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(Resources().WasMissing("UI/none"));
    EXPECT_TRUE(Resources().LoadTexture("UI/none")->IsPlaceholder());
    EXPECT_EQ(log.Count("UI/none"), 1);
    // The picture read ahead goes with the cache before anything drew it (the sanitizer's leak
    // check sees its pixels freed).
    Resources().Clear();
    EXPECT_EQ(reads.size(), 1u);
}

}  // namespace
}  // namespace engine

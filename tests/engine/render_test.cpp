// Drawing: a headless frame of sprites and UI, checked pixel by pixel: placement, sorting
// layers and orders, depth, UI over the world, nested canvases, fills, text; resources with
// missing files; picking ranks; the screenshot file; and that a steady frame allocates nothing.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/blocker.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/particle_burst.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/slider.h"
#include "engine/sorting_layers.h"
#include "engine/sprite_renderer.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "engine/window.h"

#include "support/allocation_counter.h"
#include "support/log_capture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The frame has an even number of pixels each way, so its exact centre lies on the corner shared
// by four pixels; 540, 960 names the lower right one of them. Pixel y grows downwards while world
// and canvas y grow upwards, which is why the tests subtract from kCy to look higher up.
constexpr int kCx = 540, kCy = 960;  // centre pixel of the 1080 x 1920 frame
// 1080 x 1920 and half-height 11.04: window pixels per world unit.
constexpr float kPxPerUnit = 1920.f / 22.08f;

using test_support::LogCapture;

// Fills a picture with one colour and saves it, making the folder first because the PNG writer
// does not. ASSERT_EQ leaves just this function when the save fails, so the caller goes on to its
// next picture with the failure already recorded.
void WriteSolidPng(const fs::path& path, int w, int h, SDL_Color c) {
    fs::create_directories(path.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

// Compares channel by channel and leaves alpha out, since the tests ask what colour is seen. The
// Uint8 values are promoted to int before the subtraction, so 0 - 255 gives -255 and a distance of
// 255, not a wrapped 1. The default tolerance absorbs rounding in blending and scaling.
bool Near(SDL_Color got, SDL_Color want, int tol = 3) {
    return std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol;
}

std::string Str(SDL_Color c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a) + ")";
}

constexpr SDL_Color kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255};

// Picks a picture for red, green and blue by their full and empty channels; whatever matches none
// of the three gets the white picture. White has g = 255 and r = 255, so it falls through every
// test, and so does kBlack: a sprite asked for in kBlack is drawn white unless its texture or tint
// is changed.
const char* ColorPath(SDL_Color c) {
    if (c.r == 255 && c.g == 0) return "Sprite/red";
    if (c.g == 255 && c.r == 0) return "Sprite/green";
    if (c.b == 255 && c.r == 0) return "Sprite/blue";
    return "Sprite/white";
}

// Gives each test a fresh window, scene and black-backed camera, with the pictures written once
// beforehand. A test builds nodes with the Add helpers, calls DrawFrame and reads the result with
// At; pixels show nothing of a change to the scene until the next DrawFrame.
class RenderTest : public ::testing::Test {
protected:
    // One folder per process: ctest runs the cases of this file side by side.
    static fs::path AssetDir() {
        // The process id keeps parallel runs from writing over each other's pictures. It does not
        // change during a run, so every call in one process yields the same folder.
        return fs::path(::testing::TempDir()) / ("tiletrio_render_assets_" + std::to_string(getpid()));
    }

    // The parameterized fixtures below inherit this, and GoogleTest runs it once per suite, so a
    // process that runs several suites writes the same files again with the same content. The
    // tests may therefore read these files but must not alter them.
    static void SetUpTestSuite() {
        const fs::path dir = AssetDir();
        WriteSolidPng(dir / "Sprite/red.png", 8, 8, kRed);
        WriteSolidPng(dir / "Sprite/green.png", 8, 8, kGreen);
        WriteSolidPng(dir / "Sprite/blue.png", 8, 8, kBlue);
        WriteSolidPng(dir / "Sprite/white.png", 8, 8, kWhite);
        // The sizes of the next three pictures matter to the tests: 2:1 for the default size and
        // the kept aspect, a single pixel for the filled-rectangle path, and 100 x 100 as a source
        // for scaled copies.
        WriteSolidPng(dir / "Sprite/wide.png", 200, 100, kWhite);
        WriteSolidPng(dir / "Sprite/pixel.png", 1, 1, kWhite);
        WriteSolidPng(dir / "Sprite/square.png", 100, 100, kWhite);
        {
            // Left half red, right half blue.
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_RGBA32);
            // The two 8 x 8 halves meet at x = 8 in the middle of the 16-pixel width, so the
            // colour on either side of a sprite's centre tells which way round it is drawn.
            SDL_Rect left{0, 0, 8, 8}, right{8, 0, 8, 8};
            SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
            SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
            IMG_SavePNG(s, (dir / "Sprite/halves.png").c_str());
            SDL_FreeSurface(s);
        }
        fs::create_directories(dir / "NewLevel");
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before a test loads it.
        std::ofstream(dir / "NewLevel/Level1.json") << R"({"floors": 2})";
    }

    // If no window can be made, ASSERT_TRUE leaves this function and GoogleTest skips the test
    // body but still runs TearDown, which copes because resetting an empty pointer does nothing.
    // The asset folder is set before the scene is built, so that components made with a picture
    // path look it up in the right place.
    void SetUp() override {
        auto made = Window::Create(true);
        ASSERT_TRUE(made.window) << made.error;
        window = std::move(made.window);
        renderer.SetTarget(window->GetRenderer());
        Resources().SetAssetDir(AssetDir().string());
        scene = std::make_unique<Scene>("RenderTest");
        Node* cam = scene->CreateRoot("Main Camera");
        camera = cam->AddComponent<Camera>();
        // Black stands for "nothing drawn here" in the checks below, so the background has to be
        // black whatever the camera's default is.
        camera->background = Color::Black();
    }

    // Takes things down in the reverse order of use: first the scene, whose components hold
    // textures, then the resource cache, and last the window whose renderer they were drawn with.
    // Clearing the cache also keeps one test's loaded pictures from reaching the next.
    void TearDown() override {
        scene.reset();
        Resources().Clear();
        window.reset();
    }

    // Collecting and drawing are separate steps: Collect gathers what the scene shows, and
    // DrawCollected paints that gathered list. The span points at the local s, so s has to stay
    // alive through the call.
    void DrawFrame() {
        Scene* s = scene.get();
        renderer.Collect(std::span<Scene* const>(&s, 1));
        renderer.DrawCollected();
    }
    SDL_Color At(int x, int y) const { return renderer.ReadPixel(x, y); }

    // Without a parent the node becomes a root of the scene and pos is a world position; with one,
    // pos is relative to that parent. The size is set outright, so the 8 x 8 pixels of the picture
    // do not affect how large the sprite appears.
    Node* AddSprite(const char* name, SDL_Color c, Vec3 pos, Vec2 size, std::string_view layer = "Default", int order = 0,
                    Node* parent = nullptr) {
        Node* n = parent ? parent->AddChild(name) : scene->CreateRoot(name);
        n->SetLocalPosition(pos);
        auto* sr = n->AddComponent<SpriteRenderer>(ColorPath(c));
        sr->SetSize(size);
        sr->SetSortingLayer(layer);
        sr->SetSortingOrder(order);
        return n;
    }

    // Refresh brings the canvas up to date at once, without waiting for a frame, so a test can
    // read its size or hang children on it straight away. RootCanvasFollowsTheScreenShape reads
    // 1080 x 1920 with no frame drawn in between.
    Node* AddCanvas(std::string_view layer = "UI", int order = 0) {
        Node* n = scene->CreateRoot("Canvas");
        auto* c = n->AddComponent<Canvas>();
        c->SetSortingLayer(layer);
        c->SetSortingOrder(order);
        c->Refresh();
        return n;
    }

    // Size and position are in canvas units, which equal pixels at 1080 x 1920. With the position
    // left at zero the picture sits in the middle of its parent, so a width of 200 reaches 100
    // pixels to each side of kCx. The node owns the returned component.
    Image* AddImage(Node* parent, const char* name, SDL_Color c, Vec2 size, Vec3 pos = {}) {
        Node* n = parent->AddChild(name);
        n->SetSize(size);
        n->SetLocalPosition(pos);
        auto* img = n->AddComponent<Image>(ColorPath(c));
        return img;
    }

    std::unique_ptr<Window> window;
    Renderer renderer;
    std::unique_ptr<Scene> scene;
    // Belongs to its node in the scene, so it dangles once TearDown has reset the scene.
    Camera* camera = nullptr;
};

TEST_F(RenderTest, SpriteIsDrawnCentredAtItsWorldSize) {
    AddSprite("red", kRed, {0, 0, 0}, {2, 2});
    DrawFrame();
    EXPECT_TRUE(Near(At(kCx, kCy), kRed)) << Str(At(kCx, kCy));
    // 2 units wide: the edge is one unit (about 87 px) from the centre.
    EXPECT_TRUE(Near(At(kCx + int(kPxPerUnit) - 3, kCy), kRed));
    // The sprite's right edge is at 540 + 86.96 = 626.96. The check above reads pixel 540 + 86 - 3
    // = 623, inside it, and this one reads 629, just outside; the three pixels of margin keep the
    // result clear of edge rounding.
    EXPECT_TRUE(Near(At(kCx + int(kPxPerUnit) + 3, kCy), kBlack));
    EXPECT_TRUE(Near(At(5, 5), kBlack));
}

TEST_F(RenderTest, SpriteFollowsPositionRotationScaleAndCamera) {
    // 2 x 0.5 units, turned 90 degrees: it stands upright.
    Node* n = AddSprite("bar", kGreen, {1, 0, 0}, {2, 0.5f});
    // After the turn the bar reaches 1 unit up and down but 0.25 units sideways. Its top is at 960
    // - 87 = 873, so the pixel 69 above the centre (y = 891) is green, while the one 69 to the
    // right lies well past the side edge 22 pixels away.
    n->SetLocalRotation(90);
    DrawFrame();
    const int x = kCx + int(kPxPerUnit);
    EXPECT_TRUE(Near(At(x, kCy - int(0.8f * kPxPerUnit)), kGreen));
    EXPECT_TRUE(Near(At(x + int(0.8f * kPxPerUnit), kCy), kBlack));

    // Scale 2 on x (before the turn) makes it 4 units tall.
    n->SetLocalScale({2, 1, 1});
    DrawFrame();
    // The top is now 2 units up, at y = 786, and the pixel read is 156 above the centre, at y =
    // 804. Were the scale applied after the turn, the bar would grow wider and still end at y =
    // 873, leaving this pixel black.
    EXPECT_TRUE(Near(At(x, kCy - int(1.8f * kPxPerUnit)), kGreen));

    // Moving the camera right by one unit brings the sprite to the centre column.
    camera->GetNode()->SetLocalPosition({1, 0, -10});
    DrawFrame();
    EXPECT_TRUE(Near(At(kCx, kCy), kGreen));
}

TEST_F(RenderTest, SizeDefaultsToPicturePixelsAtOneHundredPerUnit) {
    Node* n = scene->CreateRoot("wide");
    auto* sr = n->AddComponent<SpriteRenderer>("Sprite/wide");
    // No size is set, so it comes from the picture: 200 / 100 = 2 units by 100 / 100 = 1 unit.
    EXPECT_FLOAT_EQ(sr->DrawSize().x, 2.f);
    EXPECT_FLOAT_EQ(sr->DrawSize().y, 1.f);
    EXPECT_EQ(sr->GetTexture()->Width(), 200);
    EXPECT_EQ(sr->GetTexture()->Height(), 100);
}

// A flip, a negative x scale and a half turn each swap left and right, so an odd number of them
// shows blue on the left and an even number shows red. FlipAndNegativeScale has two swaps and
// expects red.
struct MirrorCase {
    const char* name;
    bool flipX;
    float scaleX;
    float rotation;
    SDL_Color left;  // colour seen left of the centre
};

class RenderMirrorTest : public RenderTest, public ::testing::WithParamInterface<MirrorCase> {};

TEST_P(RenderMirrorTest, FlipsAndMirrorsShowTheRightSide) {
    const MirrorCase& c = GetParam();
    Node* n = scene->CreateRoot("halves");
    auto* sr = n->AddComponent<SpriteRenderer>("Sprite/halves");
    // Four units wide means about 174 pixels to each side, so the pixel 60 left of the centre
    // falls well inside the left half.
    sr->SetSize({4, 2});
    sr->flipX = c.flipX;
    n->SetLocalScale({c.scaleX, 1, 1});
    n->SetLocalRotation(c.rotation);
    DrawFrame();
    EXPECT_TRUE(Near(At(kCx - 60, kCy), c.left)) << Str(At(kCx - 60, kCy));
}

// The last argument builds each test's name from the row's name, so names must be unique and hold
// nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RenderMirrorTest,
                         ::testing::Values(MirrorCase{"Plain", false, 1, 0, kRed}, MirrorCase{"FlipX", true, 1, 0, kBlue},
                                           MirrorCase{"NegativeScale", false, -1, 0, kBlue},
                                           MirrorCase{"FlipAndNegativeScale", true, -1, 0, kRed},
                                           MirrorCase{"HalfTurn", false, 1, 180, kBlue},
                                           MirrorCase{"HalfTurnFlipped", true, 1, 180, kRed}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The rows pin down the order of comparison: layer first, then order within the layer, then depth
// with the smaller z nearer, then place in the tree. In OrderBeatsZ the red sprite is nearer at z
// = -5, but its order 2 loses to 3, so blue is expected.
struct OverlapCase {
    const char* name;
    // first sprite (red) and second sprite (blue), both covering the centre
    const char* layerA;
    int orderA;
    float zA;
    const char* layerB;
    int orderB;
    float zB;
    SDL_Color expected;
};

class RenderSortTest : public RenderTest, public ::testing::WithParamInterface<OverlapCase> {};

// Red is added first and blue second, so blue is the later one in the tree. A row expecting red
// therefore proves that its layer, order or z overruled the tree order.
TEST_P(RenderSortTest, TopmostSpriteCoversTheCentre) {
    const OverlapCase& c = GetParam();
    AddSprite("a", kRed, {0, 0, c.zA}, {2, 2}, c.layerA, c.orderA);
    AddSprite("b", kBlue, {0, 0, c.zB}, {2, 2}, c.layerB, c.orderB);
    DrawFrame();
    EXPECT_TRUE(Near(At(kCx, kCy), c.expected)) << Str(At(kCx, kCy));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderSortTest,
    ::testing::Values(
        // The second in the tree wins a full tie.
        OverlapCase{"TieKeepsTreeOrder", "Default", 0, 0, "Default", 0, 0, kBlue},
        OverlapCase{"HigherLayerWinsOverTreeOrder", "Floor2", 0, 0, "Floor1", 50, 0, kRed},
        OverlapCase{"HigherFloorCoversLowerFloor", "Floor3", 0, 0, "Floor8", 0, 0, kBlue},
        OverlapCase{"MoveAboveEveryFloor", "Move", 0, 0, "Floor8", 900, 0, kRed},
        OverlapCase{"HigherOrderWinsInALayer", "Floor1", 415, 0, "Floor1", 414, 0, kRed},
        OverlapCase{"NearerZWinsAtEqualOrder", "Floor1", 3, -1, "Floor1", 3, 0, kRed},
        OverlapCase{"OrderBeatsZ", "Floor1", 2, -5, "Floor1", 3, 0, kBlue},
        OverlapCase{"UnknownLayerIsDefault", "NoSuchLayer", 0, 0, "BG", 0, 0, kBlue}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(RenderTest, LayerListIsOrderedAndUnknownNamesLogOnce) {
    EXPECT_EQ(SortingLayerIndex("Default"), 0);
    EXPECT_LT(SortingLayerIndex("Floor1"), SortingLayerIndex("Floor2"));
    EXPECT_LT(SortingLayerIndex("Floor8"), SortingLayerIndex("Hover"));
    EXPECT_LT(SortingLayerIndex("Hover"), SortingLayerIndex("Move"));
    EXPECT_LT(SortingLayerIndex("UI"), SortingLayerIndex("Tut"));
    EXPECT_LT(SortingLayerIndex("TutMove"), SortingLayerIndex("Popup"));
    EXPECT_EQ(SortingLayerName(SortingLayerCount() - 1), "Top");
    // The capture has to begin before the first lookup of the unknown name, because that lookup is
    // the one that logs. Both lookups fall back to 0, the index of "Default", and the count of 1
    // shows the second stayed silent.
    LogCapture cap;
    EXPECT_EQ(SortingLayerIndex("Floor 9"), 0);
    EXPECT_EQ(SortingLayerIndex("Floor 9"), 0);
    EXPECT_EQ(cap.Count("Floor 9"), 1);
}

TEST_F(RenderTest, CanvasSortsWithWorldByLayer) {
    // The tile is about 348 pixels wide and the panel 200, so the two overlap at the centre and
    // the layer alone decides which shows. The tile's order of 100 is higher than the canvas's 0
    // and must not matter across layers.
    AddSprite("tile", kRed, {0, 0, 0}, {4, 4}, "Move", 100);
    Node* canvas = AddCanvas("UI");
    AddImage(canvas, "panel", kBlue, {200, 200});
    DrawFrame();
    EXPECT_TRUE(Near(At(kCx, kCy), kBlue)) << "UI over world";

    // The same canvas on the background layer goes under the tile.
    canvas->GetComponent<Canvas>()->SetSortingLayer("BG");
    DrawFrame();
    EXPECT_TRUE(Near(At(kCx, kCy), kRed)) << "background canvas under world";
}

TEST_F(RenderTest, UiDrawsInTreeOrderAndAnchorsToTheCanvasEdges) {
    Node* canvas = AddCanvas();
    AddImage(canvas, "back", kRed, {300, 300});
    AddImage(canvas, "front", kGreen, {100, 100});
    // A corner badge anchored at the top left of the canvas, pivot at its own top left.
    Image* badge = AddImage(canvas, "badge", kBlue, {100, 100});
    // Anchor and pivot count y upwards, so {0, 1} is the top left. With both there and the
    // position at zero, the badge covers pixels 0 to 100 each way: (50, 50) is its middle and
    // (150, 50) is past its right side.
    badge->GetNode()->SetAnchor({0, 1});
    badge->GetNode()->SetPivot({0, 1});
    DrawFrame();
    EXPECT_TRUE(Near(At(kCx, kCy), kGreen));
    // 120 pixels right of the centre is outside the front picture, which reaches 50, and inside
    // the back one, which reaches 150.
    EXPECT_TRUE(Near(At(kCx + 120, kCy), kRed));
    EXPECT_TRUE(Near(At(50, 50), kBlue)) << Str(At(50, 50));
    EXPECT_TRUE(Near(At(150, 50), kBlack));
}

TEST_F(RenderTest, NestedCanvasLiftsAButtonAboveAnOverlay) {
    Node* canvas = AddCanvas("UI");
    Image* button = AddImage(canvas, "btnPlay", kGreen, {200, 200});
    Image* overlay = AddImage(canvas, "overlay", kBlack, {1080, 1920});
    // A white tint leaves the picture's own colours unchanged, so the overlay shows the pure red
    // of the texture set next.
    overlay->color = Color{1, 1, 1, 1};
    overlay->SetTexture("Sprite/red");
    DrawFrame();
    EXPECT_TRUE(Near(At(kCx, kCy), kRed)) << "overlay drawn after the button covers it";

    auto* lift = button->GetNode()->AddComponent<Canvas>();
    // With the override on, this inner canvas sorts by its own layer rather than with its parent,
    // which takes the button out of the tree order that put the overlay on top of it.
    lift->overrideSorting = true;
    lift->SetSortingLayer("TutUI");
    DrawFrame();
    EXPECT_TRUE(Near(At(kCx, kCy), kGreen)) << "button lifted to its own batch";
    // The button reaches 100 pixels from the centre, so at 200 the overlay is still seen: the
    // button was lifted, and the overlay is still drawn.
    EXPECT_TRUE(Near(At(kCx + 200, kCy), kRed));
}

// The two points are inside the full 400 x 400 picture, so the empty one is black because of the
// fill and not because it misses the picture. For VerticalFromTopQuarter the filled strip runs
// from -200 to -100, so -150 is white and -50 is black.
struct FillCase {
    const char* name;
    Image::FillMethod method;
    int origin;
    float amount;
    // pixel offsets from the centre (y down) that must be filled / empty
    int fx, fy, ex, ey;
};

class RenderFillTest : public RenderTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(RenderFillTest, FillShowsOnlyTheFilledPart) {
    const FillCase& c = GetParam();
    Node* canvas = AddCanvas();
    Image* img = AddImage(canvas, "fill", kWhite, {400, 400});
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->SetFillAmount(c.amount);
    DrawFrame();
    EXPECT_TRUE(Near(At(kCx + c.fx, kCy + c.fy), kWhite)) << "filled " << Str(At(kCx + c.fx, kCy + c.fy));
    EXPECT_TRUE(Near(At(kCx + c.ex, kCy + c.ey), kBlack)) << "empty " << Str(At(kCx + c.ex, kCy + c.ey));
}

// Radial fill goes clockwise from the top, one quadrant per quarter: top right, bottom right,
// bottom left, top left. At 0.75 the bottom left point (-100, 100) is filled and the top left one
// (-100, -100) is the part still empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderFillTest,
    ::testing::Values(FillCase{"HorizontalFromLeftHalf", Image::FillMethod::Horizontal, 0, 0.5f, -100, 0, 100, 0},
                      FillCase{"HorizontalFromRightHalf", Image::FillMethod::Horizontal, 1, 0.5f, 100, 0, -100, 0},
                      FillCase{"VerticalFromBottomHalf", Image::FillMethod::Vertical, 0, 0.5f, 0, 100, 0, -100},
                      FillCase{"VerticalFromTopQuarter", Image::FillMethod::Vertical, 1, 0.25f, 0, -150, 0, -50},
                      // Radial from the top, clockwise: a quarter is the top right quadrant.
                      FillCase{"RadialQuarterFromTop", Image::FillMethod::Radial360, 2, 0.25f, 100, -100, -100, -100},
                      FillCase{"RadialQuarterMissesBottomRight", Image::FillMethod::Radial360, 2, 0.25f, 100, -100, 100,
                               100},
                      FillCase{"RadialThreeQuartersLeavesTopLeft", Image::FillMethod::Radial360, 2, 0.75f, -100, 100,
                               -100, -100}));

TEST_F(RenderTest, SliderValueDrivesTheFillImage) {
    Node* canvas = AddCanvas();
    Node* node = canvas->AddChild("slider");
    Image* fill = AddImage(node, "fill", kWhite, {400, 40});
    auto* slider = node->AddComponent<Slider>();
    slider->SetFillImage(fill);
    // Starts at a value other than the 0.5 set below, so the comparison can succeed only if the
    // callback ran, and ran before SetValue returned.
    float heard = -1;
    slider->onValueChanged = [&](float v) { heard = v; };
    slider->SetValue(0.5f);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0.5f);
    EXPECT_FLOAT_EQ(heard, 0.5f);
    // Values above the range are held at its upper end, so 3 becomes 1 and the fill spans the
    // whole 400 pixels; the pixel 190 to the right, 10 short of the edge, is then lit.
    slider->SetValue(3.f);
    EXPECT_FLOAT_EQ(slider->Value(), 1.f);
    DrawFrame();
    EXPECT_TRUE(Near(At(kCx + 190, kCy), kWhite));
    slider->SetValue(0.f);
    DrawFrame();
    EXPECT_TRUE(Near(At(kCx - 190, kCy), kBlack)) << "an empty fill draws nothing";
}

TEST_F(RenderTest, ImageAlphaAndPreserveAspect) {
    Node* canvas = AddCanvas();
    Image* wide = AddImage(canvas, "wide", kWhite, {400, 400});
    wide->SetTexture("Sprite/wide");
    wide->preserveAspect = true;  // 2:1 picture in a square: 400 x 200
    DrawFrame();
    // The 2:1 picture is 200 high inside the 400 square, so it ends 100 pixels below the centre:
    // 90 is inside it and 110 is in the band left empty.
    EXPECT_TRUE(Near(At(kCx, kCy + 90), kWhite));
    EXPECT_TRUE(Near(At(kCx, kCy + 110), kBlack));

    wide->color.a = 0.5f;
    DrawFrame();
    // White at half alpha over black gives 255 x 0.5, about 128 in each channel.
    EXPECT_TRUE(Near(At(kCx, kCy), SDL_Color{128, 128, 128, 255}, 3)) << Str(At(kCx, kCy));
}

// Checks two separate ways of hiding: switching off the whole node, and switching off just the
// component on an active node. In both, DrawRank answers -1, its value for a node that is not
// among the things drawn.
TEST_F(RenderTest, InactiveAndDisabledDrawNothing) {
    Node* a = AddSprite("a", kRed, {0, 0, 0}, {2, 2});
    a->SetActive(false);
    Node* b = AddSprite("b", kBlue, {0, 0, 0}, {2, 2});
    b->GetComponent<SpriteRenderer>()->SetEnabled(false);
    DrawFrame();
    EXPECT_TRUE(Near(At(kCx, kCy), kBlack));
    EXPECT_EQ(renderer.DrawRank(a), -1);
    EXPECT_EQ(renderer.DrawRank(b), -1);
}

TEST_F(RenderTest, MissingTextureLogsOnceAndDrawsNothing) {
    LogCapture cap;
    Node* n = AddSprite("ghost", kRed, {0, 0, 0}, {2, 2});
    n->GetComponent<SpriteRenderer>()->SetTexture("Sprite/fruits/99");
    auto again = Resources().LoadTexture("Sprite/fruits/99");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->IsPlaceholder());
    EXPECT_EQ(again->Width(), 1);
    EXPECT_EQ(cap.Count("Sprite/fruits/99"), 1);
    EXPECT_TRUE(Resources().WasMissing("Sprite/fruits/99"));
    DrawFrame();
    EXPECT_TRUE(Near(At(kCx, kCy), kBlack));
}

TEST_F(RenderTest, TextFilesAndCaching) {
    LogCapture cap;
    // Paths are given without an extension; the file on disk is Level1.json.
    auto level = Resources().LoadText("NewLevel/Level1");
    ASSERT_TRUE(level);
    EXPECT_EQ(*level, R"({"floors": 2})");
    EXPECT_EQ(Resources().LoadBytes("NewLevel/Level1"), Resources().LoadBytes("NewLevel/Level1"));
    EXPECT_FALSE(Resources().LoadText("NewLevel/Level1001"));
    EXPECT_FALSE(Resources().LoadText("NewLevel/Level1001"));
    EXPECT_EQ(cap.Count("NewLevel/Level1001"), 1);
    // Compares the two handles, not pixels: the second load must give back the texture already
    // held in the cache.
    EXPECT_EQ(Resources().LoadTexture("Sprite/red"), Resources().LoadTexture("Sprite/red"));
    // A missing font gives a stand-in; a label with it draws nothing and does not crash.
    EXPECT_EQ(Resources().LoadFont("Font/none", 40)->Get(), nullptr);
}

TEST_F(RenderTest, TextLabelRendersUtf8InItsRectangle) {
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    struct stat st {};
    // The font belongs to the system and not to the repository, so its absence skips the test
    // instead of failing it.
    if (::stat(font, &st) != 0) GTEST_SKIP() << "no DejaVu font on this machine";
    Node* canvas = AddCanvas();
    Node* n = canvas->AddChild("txtLevel");
    n->SetSize({600, 200});
    auto* label = n->AddComponent<TextLabel>("Level 7 ★ ñ");
    label->SetFont(font);
    label->SetFontSize(80);
    label->color = Color{1, 1, 0, 1};
    DrawFrame();
    // Counts samples close to the label's yellow: high red and green, low blue. The loops cover
    // exactly the 600 x 200 rectangle, in steps of 2 and 4, which makes 300 x 50 = 15000 samples;
    // thin or smoothed strokes still give well over the 50 asked for.
    int lit = 0;
    for (int x = kCx - 300; x < kCx + 300; x += 2)
        for (int y = kCy - 100; y < kCy + 100; y += 4) lit += At(x, y).r > 200 && At(x, y).g > 200 && At(x, y).b < 60;
    EXPECT_GT(lit, 50);
    // Nothing outside the rectangle.
    EXPECT_TRUE(Near(At(kCx, kCy - 200), kBlack));
    const Vec2 size = label->PreferredSize();
    EXPECT_GT(size.x, 300);
    EXPECT_LT(size.x, 600);
    // Left alignment moves the text to the rectangle's left edge.
    label->hAlign = TextLabel::HAlign::Left;
    DrawFrame();
    int leftLit = 0;
    // Reads one column 10 pixels inside the left edge of the rectangle, from top to bottom,
    // because which rows a letter's stroke crosses there depends on the font.
    for (int y = kCy - 100; y < kCy + 100; y += 2) leftLit += At(kCx - 290, y).r > 200;
    EXPECT_GT(leftLit, 0);
}

// A wrapped label drawn smaller or larger than its own size (a panel scaling in) keeps the lines it
// has at its own size: the height drawn, in the label's units, stays that of the same line count.
TEST_F(RenderTest, AWrappedLabelKeepsItsLinesAtEveryDrawnScale) {
    // The game's font, and the lose popup's caption as its layout gives it (one line at its size).
    const std::string font = std::string(TILETRIO_SOURCE_DIR) + "/assets/Font/Comfortaa-Bold.ttf";
    struct Case {
        const char* text;
        float width;
        int size;
    };
    Node* canvas = AddCanvas();
    for (const Case& c : {Case{"Clear the tray and keep playing?", 780, 46},
                          Case{"Enjoying Tile Trio? Tap Like to rate it in the store and tell your friends!", 780, 46}}) {
        SCOPED_TRACE(c.text);
        Node* n = canvas->AddChild("caption");
        n->SetSize({c.width, 140});
        auto* label = n->AddComponent<TextLabel>(c.text);
        label->SetFont(font);
        label->SetFontSize(c.size);
        label->SetWrap(true);
        // The height at scale 1 is the reference the other scales are held against. It must be
        // above zero, or the tolerance below would be zero too and the comparison would say
        // nothing about lines.
        const Vec2 own = label->SizeAtScale(1.0f);
        ASSERT_GT(own.y, 0);
        // A line more or less changes the height by a whole line; drawing at another scale by a pixel.
        for (int step = 0; step <= 60; ++step) {
            // Runs from 0.5 through 1.0 at step 50 up to 1.1 at step 60, in hundredths, because a
            // line break that shifts with rounding may do so at a few scales only.
            const float scale = 0.5f + 0.01f * float(step);
            const Vec2 drawn = label->SizeAtScale(scale);
            // A quarter of the height is less than one line as long as the text has at most three:
            // with two lines, one more changes the height by half. Rounding to whole pixels stays
            // well within it.
            EXPECT_NEAR(drawn.y, own.y, 0.25f * own.y) << "scale " << scale;
        }
        // Removes the caption so that the next text gets a canvas without it.
        n->Destroy();
    }
}

TEST_F(RenderTest, ScreenshotIsAReadablePngOfTheFrame) {
    AddSprite("red", kRed, {0, 0, 0}, {2, 2});
    DrawFrame();
    const std::string path = (fs::path(::testing::TempDir()) / ("tiletrio_frame_" + std::to_string(getpid()) + ".png")).string();
    // Deletes what an earlier run with the same process id may have left, so the picture read back
    // below can only come from this SavePng.
    std::remove(path.c_str());
    ASSERT_TRUE(renderer.SavePng(path));
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    EXPECT_EQ(rgba->w, 1080);
    EXPECT_EQ(rgba->h, 1920);
    // Rows are stepped by pitch, which may be larger than 4 bytes x width. RGBA32 keeps its bytes
    // in the order red, green, blue, alpha in memory on every platform, so px[0] is red and px[1]
    // is green.
    const Uint8* px = static_cast<const Uint8*>(rgba->pixels) + kCy * rgba->pitch + kCx * 4;
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    // SavePng does not create folders: a path into one that does not exist makes it return false.
    EXPECT_FALSE(renderer.SavePng("/nonexistent-dir/x.png"));
}

// Ranks are compared after a frame has been drawn, from the farthest sprite up to the last canvas
// child. The two sprites differ in z alone, and the node without a picture still gets a rank,
// above its earlier siblings, because it too can be touched.
TEST_F(RenderTest, PickRankPutsUiAboveWorldAndNearerFirst) {
    Node* far = AddSprite("far", kRed, {0, 0, 0}, {2, 2}, "Floor1");
    Node* near = AddSprite("near", kRed, {0, 0, -1}, {2, 2}, "Floor1");
    Node* canvas = AddCanvas();
    Node* first = AddImage(canvas, "first", kBlue, {100, 100})->GetNode();
    Node* second = AddImage(canvas, "second", kBlue, {100, 100})->GetNode();
    Node* bare = canvas->AddChild("areaWithoutPicture");
    DrawFrame();
    // PickRank gives its answer in two numbers, the first being the more significant; a pair
    // compares in just that order, so the checks can use one comparison.
    auto rank = [&](Node* n) {
        int64_t h = 0, l = 0;
        renderer.PickRank(*n, h, l);
        return std::make_pair(h, l);
    };
    EXPECT_GT(rank(near), rank(far));
    EXPECT_GT(rank(first), rank(near));
    EXPECT_GT(rank(second), rank(first));
    EXPECT_GT(rank(bare), rank(second));
    EXPECT_GT(renderer.DrawRank(second), renderer.DrawRank(first));
}

// Both conversions go by the node they are given: a sprite's node uses the camera's world, a
// canvas child uses the canvas. No frame is drawn first, so they work from the nodes and the
// camera as they stand.
TEST_F(RenderTest, ScreenPointsMapToWorldAndCanvas) {
    Node* sprite = AddSprite("s", kRed, {2, -3, 0}, {1, 1});
    Node* canvas = AddCanvas();
    Node* corner = AddImage(canvas, "corner", kBlue, {100, 100})->GetNode();
    corner->SetAnchor({0, 1});
    corner->SetPivot({0, 1});
    Vec2 ref;
    ASSERT_TRUE(Renderer::NodeToReference(*sprite, ref));
    // World (2, -3) lands at 540 + 173.9 = 713.9 across and 960 + 260.9 = 1220.9 down; the sign of
    // y turns over because pixels count downwards.
    EXPECT_NEAR(ref.x, 540 + 2 * kPxPerUnit, 0.01f);
    EXPECT_NEAR(ref.y, 960 + 3 * kPxPerUnit, 0.01f);
    ASSERT_TRUE(Renderer::NodeToReference(*corner, ref));
    // The answer is the centre of the node's rectangle, not its pivot: the pivot sits at the
    // corner (0, 0), while the 100 x 100 picture has its middle at (50, 50).
    EXPECT_NEAR(ref.x, 50, 0.01f);
    EXPECT_NEAR(ref.y, 50, 0.01f);
    Vec2 world;
    ASSERT_TRUE(Renderer::ScreenToSpace(*sprite, {540 + kPxPerUnit, 960}, world));
    EXPECT_NEAR(world.x, 1, 1e-4f);
    EXPECT_NEAR(world.y, 0, 1e-4f);
    Vec2 ui;
    ASSERT_TRUE(Renderer::ScreenToSpace(*corner, {0, 0}, ui));
    // Canvas coordinates start at the centre with y upwards, so the top left pixel is half the
    // width to the left and half the height up.
    EXPECT_NEAR(ui.x, -540, 1e-3f);
    EXPECT_NEAR(ui.y, 960, 1e-3f);
}

TEST_F(RenderTest, RootCanvasFollowsTheScreenShape) {
    Node* canvas = AddCanvas();
    auto* c = canvas->GetComponent<Canvas>();
    EXPECT_EQ(canvas->Size(), Vec2(1080, 1920));
    screen::SetSize(1536, 2048);
    // A value of 1 matches the height alone: 2048 / 1920 = 1.0667 pixels per canvas unit, so the
    // height stays 1920 and the width becomes 1536 / 1.0667 = 1440.
    c->matchWidthOrHeight = 1;
    c->LateUpdate(0);
    EXPECT_NEAR(canvas->Size().x, 1440, 0.1f);
    EXPECT_NEAR(canvas->Size().y, 1920, 0.1f);
    // The screen size is shared by the whole process, so it has to be put back for later tests.
    // The checks above are EXPECT and not ASSERT, so this line is reached even when one of them
    // fails.
    screen::SetSize(1080, 1920);
    c->LateUpdate(0);
    EXPECT_EQ(canvas->Size(), Vec2(1080, 1920));
}

// The blocker hangs under a 200 x 200 panel that sits off centre, so covering the whole canvas
// means undoing both the panel's size and its offset. The touch point (10, 1900), near the bottom
// left corner, is far outside the panel and must still hit. The black pixel at the end shows that
// the blocker catches touches without being seen.
TEST_F(RenderTest, BlockerCoversTheCanvasInvisibly) {
    Node* canvas = AddCanvas();
    Node* panel = canvas->AddChild("panel");
    panel->SetSize({200, 200});
    panel->SetLocalPosition({300, 300, 0});
    Node* lock = panel->AddChild("lockGroup");
    Image* img = AddBlocker(lock);
    ASSERT_NE(img, nullptr);
    EXPECT_TRUE(img->raycastTarget);
    ASSERT_NE(lock->GetComponent<TouchArea>(), nullptr) << "a blocker must catch touches";
    Vec2 p;
    ASSERT_TRUE(Renderer::ScreenToSpace(*lock, {10, 1900}, p));
    EXPECT_TRUE(lock->GetComponent<TouchArea>()->LocalRect().Contains(lock->WorldToLocal(p)));
    EXPECT_EQ(lock->Size(), Vec2(1080, 1920));
    DrawFrame();
    EXPECT_TRUE(Near(At(kCx, kCy), kBlack));
}

TEST_F(RenderTest, ParticleBurstIsDeterministicAndDies) {
    // Seeds the shared generator and plays a burst on a node of its own, so two runs with one seed
    // must agree particle by particle. Fifteen steps are a quarter of a second, and all 20
    // particles are still alive by then.
    auto run = [&](uint64_t seed) {
        random::Seed(seed);
        Node* n = scene->CreateRoot("burst");
        auto* p = n->AddComponent<ParticleBurst>();
        p->count = 20;
        p->Play();
        for (int i = 0; i < 15; ++i) p->Step(1.f / 60);
        std::vector<float> xs;
        for (auto& q : p->Particles()) xs.push_back(q.position.x);
        return std::make_pair(xs, p);
    };
    auto [a, pa] = run(7);
    auto [b, pb] = run(7);
    EXPECT_EQ(a.size(), 20u);
    EXPECT_EQ(a, b);
    DrawFrame();  // draws without crashing; particles are white on black
    // With the 15 steps before, this makes 105 steps, or 1.75 seconds, by which time the particles
    // have died and the burst reports that it has stopped.
    for (int i = 0; i < 90; ++i) pa->Step(1.f / 60);
    EXPECT_FALSE(pa->IsPlaying());
}

TEST_F(RenderTest, ASeededParticleBurstLeavesTheSharedRandomAlone) {
    random::Seed(11);
    // The comma drops the first draw and keeps the second, so expected is the second number that
    // seed 11 gives. Below, the same seed is set, one number is drawn, and the burst runs before
    // the second: a single draw by the burst from the shared generator would shift the result.
    const int expected = (random::Range(0, 1000), random::Range(0, 1000));
    auto burst = [&](uint64_t seed) {
        // Set up switched off, so that the burst plays on enable with its own seed.
        Node* n = scene->CreateRoot("burst");
        n->SetActive(false);
        auto* p = n->AddComponent<ParticleBurst>();
        p->count = 12;
        // The seed must be set while the node is still off, since switching it on starts the burst
        // and the particles take their velocities then.
        p->SetSeed(seed);
        n->SetActive(true);
        std::vector<float> xs;
        for (auto& q : p->Particles()) xs.push_back(q.velocity.x);
        return xs;
    };
    random::Seed(11);
    random::Range(0, 1000);
    const auto a = burst(5);
    ASSERT_EQ(a.size(), 12u);
    EXPECT_EQ(random::Range(0, 1000), expected) << "the burst drew from the shared generator";
    EXPECT_EQ(burst(5), a);
    EXPECT_NE(burst(6), a);
}

// A one-pixel picture stretched over the screen (a dim) is a blended filled rectangle: it shows
// the pixel's colour times the tint, fills only what a fill amount shows, and no scaled copy of
// the picture is made.
TEST_F(RenderTest, OnePixelPictureIsAFilledRectangle) {
    // At 30 x 30 units the sprite is larger than the visible 22.08 units of height, so there is
    // red under every pixel, corners included.
    AddSprite("under", kRed, {0, 0, 0}, {30, 30});
    Node* canvas = AddCanvas();
    Image* dim = AddImage(canvas, "dim", kWhite, {1080, 1920});
    dim->SetTexture("Sprite/pixel");
    // Everything below is about the path for one-colour pictures, so the test stops here if the
    // texture is not recognised as one.
    ASSERT_TRUE(dim->GetTexture()->IsSolid());
    dim->color = Color{0, 0, 0, 0.5f};
    const size_t scaledBefore = Texture::ScaledBytes();
    DrawFrame();
    // Black at half alpha over red leaves 255 x 0.5, about 128, of the red. The corner pixel read
    // next shows that the stretched pixel reaches the edges of the screen at full strength, with
    // no fading from smoothing.
    EXPECT_TRUE(Near(At(kCx, kCy), SDL_Color{128, 0, 0, 255}, 4)) << Str(At(kCx, kCy));
    EXPECT_TRUE(Near(At(10, 10), SDL_Color{128, 0, 0, 255}, 4)) << Str(At(10, 10));
    EXPECT_EQ(Texture::ScaledBytes(), scaledBefore);
    // Half filled from the left: the right half is undimmed.
    dim->fillMethod = Image::FillMethod::Horizontal;
    dim->SetFillAmount(0.5f);
    DrawFrame();
    // The filled half ends at x = 540, so 200 is dimmed and 880 is not.
    EXPECT_TRUE(Near(At(200, kCy), SDL_Color{128, 0, 0, 255}, 4)) << Str(At(200, kCy));
    EXPECT_TRUE(Near(At(880, kCy), kRed)) << Str(At(880, kCy));
    // A tint of full alpha paints the tint over everything.
    dim->fillMethod = Image::FillMethod::None;
    dim->color = Color{0, 0, 1, 1};
    DrawFrame();
    EXPECT_TRUE(Near(At(kCx, kCy), kBlue)) << Str(At(kCx, kCy));
}

// Scaled copies are made only of small pictures, and all of them together stay in the budget.
TEST_F(RenderTest, ScaledCopiesAreSmallAndBounded) {
    Node* canvas = AddCanvas();
    Image* big = AddImage(canvas, "big", kWhite, {1000, 1000});
    big->SetTexture("Sprite/square");
    // The byte count covers the scaled copies of all textures together, so the test compares it
    // with its value just before and does not expect zero.
    const size_t before = Texture::ScaledBytes();
    DrawFrame();
    EXPECT_EQ(Texture::ScaledBytes(), before) << "a 1000 x 1000 copy is never made";
    EXPECT_TRUE(Near(At(kCx, kCy), kWhite));
    // Many sizes of small pictures: old copies go as new ones come.
    big->GetNode()->SetActive(false);
    std::vector<Image*> images;
    // Each picture has its own size, from 400 to 439, so none can use a copy made for another. At
    // four bytes a pixel, keeping all forty would take about 28 million bytes. Each is hidden once
    // drawn, so its copy is no longer needed by the frame that follows, and the budget is checked
    // after every step.
    for (int i = 0; i < 40; ++i) {
        Image* img = AddImage(canvas, "img", kWhite, {float(400 + i), float(400 + i)});
        img->SetTexture("Sprite/square");
        images.push_back(img);
        DrawFrame();
        img->GetNode()->SetActive(false);
        EXPECT_LE(Texture::ScaledBytes(), Texture::kScaledBudgetBytes);
    }
    // Shows that copies were made at all; without any, the budget check in the loop would hold for
    // nothing.
    EXPECT_GT(Texture::ScaledBytes(), 0u);
}

// The look signature tells frames that would draw the same picture: it changes with a move, a
// colour, a text, a fill or a picture, and with nothing else.
TEST_F(RenderTest, LookSignatureChangesWithWhatIsShownOnly) {
    Node* sprite = AddSprite("s", kRed, {0, 0, 0}, {2, 2});
    Node* canvas = AddCanvas();
    Image* img = AddImage(canvas, "img", kGreen, {100, 100});
    Node* textNode = canvas->AddChild("txt");
    auto* label = textNode->AddComponent<TextLabel>("12");
    Scene* s = scene.get();
    // The signature is taken from the collected list, so the scene has to be collected again after
    // each change; nothing needs to be drawn for it.
    auto look = [&] {
        renderer.Collect(std::span<Scene* const>(&s, 1));
        return renderer.LookSignature();
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        bool changes;
    };
    // The changes pile up on the same nodes, so the order of the rows counts: "the same text
    // again" expects no change only because the row before it has already set "13".
    const std::vector<Case> cases = {
        {"nothing", [] {}, false},
        {"a sprite moved", [&] { sprite->SetLocalPosition({0.5f, 0, 0}); }, true},
        {"a colour", [&] { img->color.a = 0.5f; }, true},
        {"a fill", [&] { img->SetFillAmount(0.3f); }, true},
        {"a picture", [&] { img->SetTexture("Sprite/blue"); }, true},
        {"a text", [&] { label->SetText("13"); }, true},
        {"the same text again", [&] { label->SetText("13"); }, false},
        {"a node hidden", [&] { textNode->SetActive(false); }, true},
        {"the camera's background", [&] { camera->background = Color{0, 0, 1, 1}; }, true},
    };
    for (const Case& c : cases) {
        // Taken afresh for every row, because the earlier rows' changes are still in place.
        const uint64_t before = look();
        c.change();
        EXPECT_EQ(look() != before, c.changes) << c.what;
    }
}

TEST_F(RenderTest, SteadyFrameAllocatesNothing) {
#if TILETRIO_COUNT_ALLOCATIONS
    // Gives the sort real work: 50 sprites over seven columns, with two pictures, orders 0 to 49
    // and three depths.
    for (int i = 0; i < 50; ++i)
        AddSprite("tile", i % 2 ? kRed : kBlue, {float(i % 7) - 3, float(i / 7) - 3, float(-(i % 3))}, {1, 1}, "Floor1",
                  i);
    Node* canvas = AddCanvas();
    for (int i = 0; i < 10; ++i) AddImage(canvas, "img", kGreen, {50, 50}, {float(i * 60), 0, 0});
    Scene* s = scene.get();
    // One frame is drawn before counting starts, so that buffers grown and pictures prepared on
    // first use are not charged to the steady frames.
    renderer.Collect(std::span<Scene* const>(&s, 1));
    renderer.DrawCollected();
    const long before = test_support::AllocationCount();
    for (int i = 0; i < 3; ++i) {
        renderer.Collect(std::span<Scene* const>(&s, 1));
        renderer.DrawCollected();
    }
    // The counter only ever means something as a difference. Nothing in the scene changes over the
    // three frames, so a single allocation in collecting, sorting or drawing makes the test fail.
    EXPECT_EQ(test_support::AllocationCount() - before, 0);
#else
    // Reported as skipped and not as passed, so that a build without the counter does not seem to
    // have checked anything.
    GTEST_SKIP() << "allocation counting is off under the address sanitizer";
#endif
}

}  // namespace
}  // namespace engine

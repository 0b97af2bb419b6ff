// The board lies in the band the game screen leaves it, between the top bar's lower edge and the
// tray's upper edge, under none of the parts of the screen above it, with the banner ad on (the tray and the booster bar stand on it) and off, and
// still fills that band's width or height. The band is read from the live screen; the placement
// of all 1000 levels is then the same function the screen calls, so the levels are not played.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "ads/ads_config.h"
#include "board/game_level_manager.h"
#include "board/item_tile.h"
#include "engine/app.h"
#include "engine/automation.h"
#include "engine/scene.h"
#include "engine/camera.h"
#include "engine/renderer.h"
#include "engine/resources.h"
#include "play_fixture.h"
#include "rules/board_fit.h"
#include "rules/level_asset.h"
#include "rules/level_validate.h"
#include "support/game_screen_now.h"

namespace screen_test {
namespace {

constexpr float kEps = 1e-3f;  // world units, about a tenth of a pixel

class BoardBandTest : public PlayFixture {
protected:
    // The simulated banner at the bottom edge, on screen before the level opens.
    void ShowBanner() {
        AdsConfig c = AdsConfig::Load();
        c.simulated.fill = true;
        c.simulated.initDelaySeconds = 0.05f;
        c.simulated.loadDelaySeconds = 0.05f;
        API::UseConfigForTests(c);
        ASSERT_NE(API::CreatePersistent(), nullptr);
        ASSERT_GT(StepUntil([] { return API::BannerHeight() > 0; }, 120), 0) << "no banner";
    }
    // Opens the level and steps past the board's entrance (level 5 opens the spin wheel as play
    // starts, so the state is not waited for), so the screen has placed the board for good.
    LevelFlow& Open(int level) {
        GamePlayManager& gpm = OpenLevel(level);
        StepSeconds(2.5f);
        return gpm.Flow();
    }
    static float WorldYOfRow(float row) { return engine::Camera::Main()->ReferenceToWorldPoint({540, row}).y; }
    static float RowOf(const char* name, bool bottomEdge) {
        engine::Node* n = engine::AutomationDriver::FindActive(name);
        EXPECT_NE(n, nullptr) << name;
        engine::Vec2 ref;
        EXPECT_TRUE(n && engine::Renderer::NodeToReference(*n, ref));
        return n ? ref.y + (bottomEdge ? 0.5f * n->Size().y : 0.0f) : 0;
    }
    // A screen part's rectangle in the board's world, as it stands on screen (inactive parts
    // too: the spin button's countdown shows only while the free spin's wait runs).
    static engine::Rect WorldRectOf(const char* name) {
        engine::Scene* scene = engine::App::Get().Scenes().Active();
        engine::Node* n = scene ? scene->Find(name, false) : nullptr;
        EXPECT_NE(n, nullptr) << name;
        engine::Vec2 c;
        if (!n || !engine::Renderer::NodeToReference(*n, c)) return {};
        const engine::Camera* camera = engine::Camera::Main();
        const engine::Vec3 a = camera->ReferenceToWorldPoint({c.x - 0.5f * n->Size().x, c.y + 0.5f * n->Size().y});
        const engine::Vec3 b = camera->ReferenceToWorldPoint({c.x + 0.5f * n->Size().x, c.y - 0.5f * n->Size().y});
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }
    // The parts of the screen that stand above the board, by name.
    static std::vector<std::pair<std::string, engine::Rect>> Furniture() {
        std::vector<std::pair<std::string, engine::Rect>> parts;
        for (const char* name : {"TopBar", "coinGroup", "countDownTimeGroup", "btnWatchVideo", "btnPause"})
            parts.emplace_back(name, WorldRectOf(name));
        return parts;
    }
};

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.w - kEps && b.x < a.x + a.w - kEps && a.y < b.y + b.h - kEps && b.y < a.y + a.h - kEps;
}

bool Inside(const engine::Rect& r, const BoardBand& b) {
    return r.x >= b.left - kEps && r.x + r.w <= b.right + kEps && r.y >= b.bottom - kEps && r.y + r.h <= b.top + kEps;
}

std::string Describe(const engine::Rect& r, const BoardBand& b) {
    return fmt::format("tiles x {:.3f}..{:.3f} y {:.3f}..{:.3f}, band x {:.3f}..{:.3f} y {:.3f}..{:.3f}", r.x, r.x + r.w, r.y,
                       r.y + r.h, b.left, b.right, b.bottom, b.top);
}

// The screen's band on level 930 (whose board is the tallest kind), banner off and on.
struct Bands {
    BoardBand off, on;
    std::vector<std::pair<std::string, engine::Rect>> furniture;
};

}  // namespace

TEST_F(BoardBandTest, TheBandRunsFromTheTopBarToTheTrayAndRisesWithTheBanner) {
    Bands b;
    b.off = Open(930).BoardBandNow();
    const float margin = WorldYOfRow(0) - WorldYOfRow(LevelFlow::BOARD_MARGIN_PX);
    const float topMargin = WorldYOfRow(0) - WorldYOfRow(LevelFlow::BOARD_TOP_MARGIN_PX);
    // The top bar's lower edge (the coin counter and the spin button sit inside the bar) and the
    // tray picture's upper edge, read off the screen.
    EXPECT_NEAR(b.off.top + topMargin, WorldYOfRow(RowOf("TopBar", true)), kEps);
    const float trayTopRow = RowOf("SlotRow", false) - 0.5f * 190.0f * ItemTile::TILE_SIZE / 140.0f * level_screen::PIXELS_PER_UNIT;
    EXPECT_NEAR(b.off.bottom - margin, WorldYOfRow(trayTopRow), 0.02f);
    ShowBanner();
    b.on = Open(930).BoardBandNow();
    EXPECT_FLOAT_EQ(b.on.top, b.off.top);
    EXPECT_NEAR(b.on.bottom - b.off.bottom, API::BannerHeight() / engine::Camera::Main()->View().PixelsPerUnit(), 0.01f)
        << "the tray stands on the banner, and the band's lower edge with it";
}

TEST_F(BoardBandTest, EveryLevelLiesInsideTheBandUnderNoScreenPartAndFillsItBannerOnAndOff) {
    Bands bands;
    bands.off = Open(930).BoardBandNow();
    bands.furniture = Furniture();
    ShowBanner();
    bands.on = Open(930).BoardBandNow();
    ASSERT_LT(bands.on.Height(), bands.off.Height());
    // The top bar's parts stay where they are with the banner up.
    EXPECT_EQ(Furniture(), bands.furniture);

    const std::filesystem::path assets = engine::Resources().AssetDir();
    int shrunk = 0;
    float smallest = 10.0f;
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        const LevelLoadResult r = LoadLevelAssetFromFile(LevelFilePath(assets, level));
        ASSERT_TRUE(r.IsValid()) << level << ": " << r.error;
        const BoardFootprint fp = FootprintOf(*r.asset, level == 1);
        for (const auto& [banner, band] : {std::pair{"off", bands.off}, std::pair{"on", bands.on}}) {
            SCOPED_TRACE(fmt::format("level {}, banner {}", level, banner));
            const BoardPlacement p = FitBoardInBand(fp, band);
            LevelAsset placed = *r.asset;
            placed.boardScale = p.scale;
            placed.boardPosition = p.position;
            // Every tile's own square, not only the bounds the fit works with.
            for (const LevelTileRect& t : LevelTileRects(placed, level == 1)) {
                const engine::Rect sq{t.center.x - 0.5f * t.side, t.center.y - 0.5f * t.side, t.side, t.side};
                ASSERT_TRUE(Inside(sq, band)) << "floor " << t.floor << " cell (" << t.cell.x << ", " << t.cell.y << "): " << Describe(sq, band);
                for (const auto& [name, part] : bands.furniture)
                    ASSERT_FALSE(Overlap(sq, part)) << "floor " << t.floor << " cell (" << t.cell.x << ", " << t.cell.y << ") lies under " << name;
            }
            // The level's own size when it fits; a board that had to shrink fills the band's width or height.
            EXPECT_LE(p.scale, fp.levelScale + 1e-6f);
            if (band.Height() == bands.off.Height()) {
                EXPECT_FLOAT_EQ(p.scale, fp.levelScale) << "without the banner every board keeps its size";
            }
            smallest = std::min(smallest, p.scale);
            if (p.scale < fp.levelScale) {
                ++shrunk;
                const engine::Rect b = PlacedBounds(fp, p);
                EXPECT_TRUE(b.w >= band.Width() - kEps || b.h >= band.Height() - kEps) << Describe(b, band);
            }
        }
    }
    // The banner takes 168 px of the band's height: most large boards shrink under it, none without.
    EXPECT_GT(shrunk, 300);
    const float smallestPx = smallest * ItemTile::TILE_SIZE * level_screen::PIXELS_PER_UNIT;
    EXPECT_GE(smallestPx, level_screen::MIN_TILE_PX) << "a tile stays big enough for a fingertip";
    RecordProperty("shrunk_under_banner", shrunk);
    RecordProperty("smallest_tile_px", int(std::round(smallestPx)));
}

// The screen places the board by that same function, banner on and off, and the tiles on screen
// stand inside the band.
TEST_F(BoardBandTest, TheLiveBoardStandsWhereTheFitPutsIt) {
    for (bool banner : {false, true}) {
        if (banner) ShowBanner();
        for (int level : {1, 5, 300, 930}) {
            SCOPED_TRACE(fmt::format("level {}, banner {}", level, banner ? "on" : "off"));
            LevelFlow& flow = Open(level);
            const BoardBand band = flow.BoardBandNow();
            const BoardPlacement p = FitBoardInBand(flow.Footprint(), band);
            engine::Node* root = test_support::BoardNow()->GetNode();
            EXPECT_FLOAT_EQ(root->LocalScale().x, p.scale);
            EXPECT_NEAR(root->LocalPosition().x, p.position.x, kEps);
            EXPECT_NEAR(root->LocalPosition().y, p.position.y, kEps);
            std::vector<ItemTile*> tiles;
            test_support::BoardNow()->FloorTiles(tiles);
            ASSERT_FALSE(tiles.empty());
            for (ItemTile* t : tiles) {
                const engine::Vec3 c = t->GetNode()->WorldPosition();
                const float side = ItemTile::TILE_SIZE * p.scale;
                const engine::Rect sq{c.x - 0.5f * side, c.y - 0.5f * side, side, side};
                EXPECT_TRUE(Inside(sq, band)) << t->GetNode()->Name() << ": " << Describe(sq, band);
            }
        }
    }
}

}  // namespace screen_test

namespace screen_test {
namespace {

// A node's rectangle in reference pixels (y down), as it stands on screen.
engine::Rect ReferenceRect(const engine::Node& n) {
    engine::Vec2 c;
    if (!engine::Renderer::NodeToReference(n, c)) return {};
    const engine::Vec2 s = n.Size();
    return {c.x - 0.5f * s.x, c.y - 0.5f * s.y, s.x, s.y};
}

bool OverlapRef(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

// Every lesson's bubble stands beside the board, between the top bar and the tray, over no tile,
// on every lesson level with the banner on and off. Level 2's Undo lesson comes after the first
// tap; it is shown here as that tap shows it.
TEST_F(BoardBandTest, LessonBubblesStandBesideTheBoardBannerOnAndOff) {
    for (bool banner : {false, true}) {
        if (banner) ShowBanner();
        for (int level : {1, 2, 3, 4, 5}) {
            SCOPED_TRACE(fmt::format("level {}, banner {}", level, banner ? "on" : "off"));
            GamePlayManager& gpm = OpenLevel(level);
            StepSeconds(2.5f);
            if (level == 2) gpm.Tutorials().ShowTut2();
            Step();
            std::vector<engine::Node*> bubbles;
            for (const auto& veil : {gpm.Tutorials().tut1Obj, gpm.Tutorials().tut2Obj, gpm.Tutorials().tut3Obj, gpm.Tutorials().tut4Obj})
                if (veil && veil->ActiveInHierarchy()) bubbles.push_back(veil->Find("message"));
            EXPECT_EQ(bubbles.size(), level == 5 ? 0u : 1u) << "the level's lesson shows";
            const engine::Camera* camera = engine::Camera::Main();
            const float sideWorld = ItemTile::TILE_SIZE * test_support::BoardNow()->GetNode()->LocalScale().x;
            const float tileSide = camera->WorldToReferencePoint({sideWorld, 0, 0}).x - camera->WorldToReferencePoint({0, 0, 0}).x;
            std::vector<ItemTile*> tiles;
            test_support::BoardNow()->FloorTiles(tiles);
            const float topBarBottom = RowOf("TopBar", true);
            const float trayTop = RowOf("SlotRow", false) - 0.5f * 190.0f * ItemTile::TILE_SIZE / 140.0f * level_screen::PIXELS_PER_UNIT;
            for (engine::Node* bubble : bubbles) {
                ASSERT_NE(bubble, nullptr);
                const engine::Rect b = ReferenceRect(*bubble);
                EXPECT_GE(b.y, topBarBottom) << "below the top bar";
                EXPECT_LE(b.y + b.h, trayTop) << "above the tray";
                for (ItemTile* t : tiles) {
                    engine::Vec2 c;
                    ASSERT_TRUE(engine::Renderer::NodeToReference(*t->GetNode(), c));
                    const engine::Rect sq{c.x - 0.5f * tileSide, c.y - 0.5f * tileSide, tileSide, tileSide};
                    EXPECT_FALSE(OverlapRef(b, sq)) << "tile " << t->GetNode()->Name() << " lies under the bubble";
                }
            }
        }
    }
}

}  // namespace screen_test

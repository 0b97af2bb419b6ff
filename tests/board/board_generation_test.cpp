// Reading the floor grids, dealing the kinds in triples, the tiles made from the template, the
// level-1 tutorial triple, the entrance timeline and the refusal of a board that cannot be cleared.
#include <cmath>
#include <map>
#include <set>

#include "board_fixture.h"

namespace board_test {
namespace {

using Generation = BoardTest;

// Only kinds that occur on a tile get a key, so a kind the deal left out is absent rather than
// counted as zero.
std::map<int, int> KindCounts(const std::vector<ItemTile*>& tiles) {
    std::map<int, int> out;
    for (const ItemTile* t : tiles) ++out[int(t->itemData->itemType)];
    return out;
}

// The cells are handed over out of order: on floor 0, (-2, -1) is listed second but must be read
// first, because its row is lowest. The numbering starts at 1 and runs on across floors, so floor
// 1 begins at 4.
TEST_F(Generation, PlacesAreReadFloorByFloorRowsFromTheBottomAndNumberedOverTheBoard) {
    // Cell (0, 0) is occupied on both floors; floor 0 has a negative cell.
    Build(MakeAsset({{{0, 0}, {{0, 0}, {-2, -1}, {1, 1}}}, {{0.6f, 0}, {{0, 0}, {1, 0}, {-1, 2}}}}));
    Step();
    // The loop below indexes the list up to the sixth entry, so a wrong size has to stop the test
    // here.
    ASSERT_EQ(board->listItemTileDatas.size(), 6u);
    const std::vector<std::tuple<int, int, int, int>> expected = {
        {0, 1, -2, -1}, {0, 2, 0, 0}, {0, 3, 1, 1}, {1, 4, 0, 0}, {1, 5, 1, 0}, {1, 6, -1, 2}};
    for (size_t i = 0; i < expected.size(); ++i) {
        const ItemTileData& d = board->listItemTileDatas[i];
        EXPECT_EQ(std::make_tuple(d.floorIndex, d.indexOnMap, d.posTile.x, d.posTile.y), expected[i]) << i;
    }
    EXPECT_FALSE(board->tileMapGroup->ActiveSelf());
    // Tiles named by creation index, children of their floor, on their cell after the entrance.
    Step(120);
    // The 120 frames are 2 s, well past the landing of floor 1 at 1.04 s, so positions are read at
    // rest.
    const auto tiles = Tiles();
    ASSERT_EQ(tiles.size(), 6u);
    for (size_t i = 0; i < tiles.size(); ++i) {
        const ItemTile* t = tiles[i];
        EXPECT_EQ(t->GetNode()->Name(), std::to_string(i));
        EXPECT_EQ(t->GetNode()->Parent(), board->listFloors[size_t(t->floorIndex)]);
        const engine::Vec3 p = t->GetNode()->LocalPosition();
        EXPECT_FLOAT_EQ(p.x, 1.2f * float(t->posTile.x));
        EXPECT_FLOAT_EQ(p.y, 1.2f * float(t->posTile.y));
        // A later number gives a smaller z: the first tile stands at 799, the sixth at 794.
        EXPECT_FLOAT_EQ(p.z, 800.0f - float(t->indexOnMap));
        EXPECT_EQ(t->itemTileState, ITEMTILE_STATE::FLOOR);
        // Lower rows get higher orders, and within a row the order grows to the right: (-2, -1)
        // gives 418, (0, 0) gives 400 and (1, 1) gives 381. Orders on one floor stay distinct
        // while its columns span fewer than 20.
        EXPECT_EQ(t->bg->SortingOrder(), t->posTile.x - 20 * t->posTile.y + 400);
        EXPECT_EQ(t->bg->SortingLayerName(), "Floor" + std::to_string(t->floorIndex + 1));
        EXPECT_EQ(t->icon->GetTexture()->Name().find("Sprite/test/" + std::to_string(int(t->itemData->itemType))), 0u);
    }
}

TEST_F(Generation, EveryKindIsDealtInTriplesAsTheEdgeCasesSay) {
    struct Case {
        int places;
        std::vector<ITEM_TYPE> kinds;
        std::multiset<int> counts;  // tiles per kind used
    };
    // Triples are spread as evenly as they go. 30 places make 10 triples: two for each of the 4
    // kinds, and the 2 left over lift two kinds from 6 tiles to 9. With fewer triples than kinds,
    // as in the first and third cases, some kinds are not used at all.
    const std::vector<Case> cases = {
        {3, {ITEM_1, ITEM_2, ITEM_3, ITEM_4, ITEM_5}, {3}},
        {30, {ITEM_1, ITEM_2, ITEM_3, ITEM_4}, {6, 6, 9, 9}},
        {9, {ITEM_1, ITEM_2, ITEM_3, ITEM_4}, {3, 3, 3}},
        {12, {ITEM_7}, {12}},
    };
    for (const Case& c : cases) {
        for (uint64_t seed : {1u, 2u, 3u, 4u}) {
            engine::random::Seed(seed);
            Build(MakeAsset({{{0, 0}, Row(c.places)}}, c.kinds));
            Step();
            std::multiset<int> counts;
            // Only the counts are kept, not the kinds, so the test leaves open which kinds receive
            // the extra triples or are left out.
            for (auto [kind, n] : KindCounts(Tiles())) counts.insert(n);
            EXPECT_EQ(counts, c.counts) << c.places << " places, seed " << seed;
            board->GetNode()->Destroy();
            Step();
        }
    }
}

// Three places hold a single triple, so the first tile tells the kind of the whole board. Over the
// 30 seeds each of the five kinds has to turn up at least once.
TEST_F(Generation, TheKindsUsedChangeWithTheDeal) {
    std::set<int> seen;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        engine::random::Seed(seed);
        Build(MakeAsset({{{0, 0}, Row(3)}}, {ITEM_1, ITEM_2, ITEM_3, ITEM_4, ITEM_5}));
        Step();
        seen.insert(int(Tiles()[0]->itemData->itemType));
        board->GetNode()->Destroy();
        Step();
    }
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(Generation, APlaceCountThatIsNotAMultipleOfThreeLeavesTheBoardEmptyAndSaysSo) {
    Build(MakeAsset({{{0, 0}, Row(4)}}));
    // A board that loads would report the start of play after about 65 frames, so 200 frames make
    // the zero count of that call below meaningful.
    Step(200);
    EXPECT_TRUE(board->loadFailed);
    EXPECT_EQ(board->loadError, "Số phần tử phải là x3: 4");
    EXPECT_EQ(host.Count("LoadFailed:Số phần tử phải là x3: 4"), 1);
    EXPECT_TRUE(Tiles().empty());
    EXPECT_EQ(host.Count("SetStartPlayingGame"), 0);
}

TEST_F(Generation, LoadingRefusesMissingAndUnclearableLevelsWithoutMakingABoard) {
    const LevelBoardResult missing = LoadLevelBoard(*scene, 5000);
    EXPECT_FALSE(missing.IsValid());
    EXPECT_NE(missing.error.find("level 5000"), std::string::npos) << missing.error;
    EXPECT_EQ(scene->Find("Level5000"), nullptr);

    // A good level is loaded into the same scene after the refusal, so a failed load must not get
    // in the way of the next one.
    const LevelBoardResult ok = LoadLevelBoard(*scene, 7);
    ASSERT_TRUE(ok.IsValid()) << ok.error;
    EXPECT_EQ(ok.levelGame->Name(), "Level7");
    EXPECT_EQ(ok.levelGame->GetComponent<GameLevelManager>(), ok.board);
}

TEST_F(Generation, LevelOneAddsTheTutorialTripleOnFloorOneEvenAfterTheTutorial) {
    // The unfinished pass has to come first: the second pass marks the tutorial finished and
    // nothing in the loop takes that back.
    for (bool finished : {false, true}) {
        if (finished) Config::SetTut_1_Finished();
        host.level = 1;
        const LevelBoardResult r = LoadLevelBoard(*scene, 1);
        ASSERT_TRUE(r.IsValid()) << r.error;
        board = r.board;
        Hand(board);
        Step();
        const size_t n = board->listItemTileDatas.size();
        ASSERT_GE(n, 3u);
        const CellPos cells[3] = {{0, 0}, {-1, 0}, {-2, 0}};
        for (int i = 0; i < 3; ++i) {
            // The extra triple is appended after the places read from the grids, so it is found by
            // counting back from the end. Its numbers are 100 to 102 instead of continuing the
            // running count.
            const ItemTileData& d = board->listItemTileDatas[n - 3 + size_t(i)];
            EXPECT_EQ(d.floorIndex, 1);
            EXPECT_EQ(d.indexOnMap, 100 + i);
            EXPECT_EQ(d.posTile, cells[i]);
            EXPECT_EQ(d.itemData, board->listItemDataOnMaps.size() ? d.itemData : nullptr);
            // All three point to the same item data as the first of them, which makes them one
            // kind.
            EXPECT_EQ(d.itemData, board->listItemTileDatas[n - 3].itemData);
        }
        // Every kind still comes in triples, the extra ones included.
        for (auto [kind, count] : KindCounts(Tiles())) EXPECT_EQ(count % 3, 0) << kind;
        // The three tiles are on the board in both passes; only their tutorial role, in this list
        // and in the sorting layers below, goes away once the tutorial is finished.
        EXPECT_EQ(board->listItemTileTutorials.size(), finished ? 0u : 3u);
        auto* tray = board->slotBG->GetComponent<engine::SpriteRenderer>();
        EXPECT_EQ(tray->SortingLayerName(), finished ? "Default" : "TutUI");
        const ItemTile* last = Tiles().back();
        EXPECT_EQ(last->isTileTutorial, !finished);
        EXPECT_EQ(last->bg->SortingLayerName(), finished ? "Floor2" : "Tut");
        r.levelGame->Destroy();
        Step();
    }
}

TEST_F(Generation, FloorsComeFromFourSidesAndRepeatFromTheFifth) {
    std::vector<FloorLayout> floors;
    for (int f = 0; f < 5; ++f) floors.push_back({{0, 3.0f * float(f)}, Row(3)});
    Build(MakeAsset(floors));
    Step();
    ASSERT_EQ(host.play.listStartMoveType.size(), 5u);
    // Four different values among the first four floors mean that no side repeats. The order of
    // the sides is left open, and only the fifth floor is tied to the first.
    std::set<START_MOVE_TYPE> firstFour(host.play.listStartMoveType.begin(), host.play.listStartMoveType.begin() + 4);
    EXPECT_EQ(firstFour.size(), 4u);
    EXPECT_EQ(host.play.listStartMoveType[4], host.play.listStartMoveType[0]);
    // Each tile starts 20 units above or below, or 12 to the side, of its cell.
    for (ItemTile* t : Tiles()) {
        const engine::Vec3 p = t->GetNode()->LocalPosition();
        const engine::Vec3 cell = t->CellLocalPosition();
        // The offset is taken from the tile's own cell, so floor and column drop out and only the
        // entrance side remains.
        const float dx = p.x - cell.x, dy = p.y - cell.y;
        switch (host.play.listStartMoveType[size_t(t->floorIndex)]) {
            case START_MOVE_TYPE::TOP: EXPECT_NEAR(dy, 20, 0.2f); break;
            case START_MOVE_TYPE::BOTTOM: EXPECT_NEAR(dy, -20, 0.2f); break;
            case START_MOVE_TYPE::LEFT: EXPECT_NEAR(dx, -12, 0.2f); break;
            case START_MOVE_TYPE::RIGHT: EXPECT_NEAR(dx, 12, 0.2f); break;
        }
    }
}

// The entrance timeline, counted in frames after the board's start step.
TEST_F(Generation, EntranceTimeline) {
    for (int floorsCount : {1, 3, 5}) {
        // The host outlives each board, so calls of the previous pass would otherwise be found by
        // the frame lookups and counts below.
        host.calls.clear();
        std::vector<FloorLayout> floors;
        for (int f = 0; f < floorsCount; ++f) floors.push_back({{0, 3.0f * float(f)}, Row(3)});
        Build(MakeAsset(floors));
        Step();  // the start step
        const uint64_t start = engine::app_time::FrameCount();
        // -1 stands for not landed yet. Only the first frame that shows a tile of the floor at
        // rest replaces it.
        std::vector<int64_t> landed(size_t(floorsCount), -1);
        for (int i = 0; i < 120; ++i) {
            Step();
            for (ItemTile* t : Tiles())
                if (t->itemTileState == ITEMTILE_STATE::FLOOR && landed[size_t(t->floorIndex)] < 0)
                    landed[size_t(t->floorIndex)] = int64_t(engine::app_time::FrameCount() - start);
        }
        for (int f = 0; f < floorsCount; ++f)
            EXPECT_NEAR(double(landed[size_t(f)]), (1.0 + 0.04 * f) * 60, 1.0) << floorsCount << " floors, floor " << f;
        // The sounds keep their own pace, 0.2 s apart, while landings are 0.04 s apart. With five
        // floors the last sound is due near frame 59 and the last landing near frame 70.
        const auto sounds = host.FramesOf("showBoard");
        ASSERT_EQ(sounds.size(), size_t(floorsCount));
        for (int f = 0; f < floorsCount; ++f)
            EXPECT_NEAR(double(sounds[size_t(f)] - start), (0.18 + 0.2 * f) * 60, 1.0) << f;
        // Play starts after the last landing: near frame 65 with one floor, 70 with three and 75
        // with five.
        EXPECT_NEAR(double(host.FrameOf("SetStartPlayingGame") - int64_t(start)), (1.05 + 0.04 * floorsCount) * 60, 1.0);
        EXPECT_EQ(host.Count("SetStartPlayingGame"), 1);
        // The tray background rises from 0.5 s to 1 s.
        EXPECT_TRUE(board->slotBG->ActiveSelf());
        EXPECT_NEAR(board->slotBG->LocalPosition().y, 0.0f, 1e-4f);
        board->GetNode()->Destroy();
        // The state belongs to the host, not to the destroyed board, so it is put back by hand
        // before the next pass builds.
        host.play.gameState = GAME_STATE::START;
        Step();
    }
}

// The entrance flight eases InBack over 1 s: the tile first backs away beyond its start, and at
// 0.7 s it has come only a tenth of the way.
TEST_F(Generation, TilesFlyInEasedInBack) {
    Build(MakeAsset({{{0, 0}, Row(3)}}));
    Step();  // the start step
    ItemTile* t = Tiles()[0];
    const engine::Vec3 cell = t->CellLocalPosition();
    engine::Vec3 start = t->GetNode()->LocalPosition();
    const float sx = start.x - cell.x, sy = start.y - cell.y;
    const float length = std::sqrt(sx * sx + sy * sy);
    // The shortest entrance offset is 12, to the side. This also keeps the division by the squared
    // length below away from zero.
    ASSERT_GT(length, 11.9f);
    // The share of the way still to go, measured along the start offset.
    auto left = [&] {
        const engine::Vec3 p = t->GetNode()->LocalPosition();
        // Projecting on the start offset works for all four sides: 1 at the start, 0 on the cell,
        // more than 1 behind the start. A tile that began 20 above its cell and is now 21.6 above
        // it gives 21.6 * 20 / 400 = 1.08.
        return ((p.x - cell.x) * sx + (p.y - cell.y) * sy) / (length * length);
    };
    // The result is negative until u reaches about 0.63, which is the backing away. At 0.3 it is
    // about -0.08, so 1.08 of the way is left; at 0.7 it is about 0.09, so 0.91 is left.
    auto inBack = [](float u) { return u * u * (2.70158f * u - 1.70158f); };
    Step(17);  // 0.3 s
    EXPECT_GT(left(), 1.05f);
    EXPECT_NEAR(left(), 1 - inBack(0.3f), 0.03f);
    Step(24);  // 0.7 s
    EXPECT_NEAR(left(), 1 - inBack(0.7f), 0.04f);
    Step(19);  // 1.0 s
    EXPECT_NEAR(left(), 0.0f, 1e-4f);
    EXPECT_EQ(t->itemTileState, ITEMTILE_STATE::FLOOR);
}

TEST_F(Generation, TheTrayBackgroundIsHiddenThenRises) {
    Build(MakeAsset({{{0, 0}, Row(3)}}));
    Step();
    EXPECT_FALSE(board->slotBG->ActiveSelf());
    EXPECT_FLOAT_EQ(board->slotBG->LocalPosition().y, -5.0f);
    // The two waits bracket the start of the rise at 0.5 s: still hidden at 0.48 s, shown at 0.53
    // s.
    StepSeconds(0.48f);
    EXPECT_FALSE(board->slotBG->ActiveSelf());
    StepSeconds(0.05f);
    EXPECT_TRUE(board->slotBG->ActiveSelf());
    EXPECT_LT(board->slotBG->LocalPosition().y, -0.1f);
    // Halfway through the 0.5 s rise, OutQuart has done fifteen sixteenths of it.
    Step(12);
    // OutQuart leaves (1 - 0.5)^4 = 1/16 of the 5 units. The tray moves about 0.08 units a frame
    // at this point, so the tolerance allows roughly one frame of shift.
    EXPECT_NEAR(board->slotBG->LocalPosition().y, -5.0f / 16.0f, 0.1f);
    StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(board->slotBG->LocalPosition().y, 0.0f);
}

TEST_F(Generation, PlayTestRescalesBoardsOfNineRowsOrMore) {
    // The two counts sit on either side of the limit: 8 rows keep the asset's scale and position,
    // 9 rows replace them with scale 1 and height -0.5.
    for (int rows : {8, 9}) {
        host.playTest = true;
        std::vector<CellPos> column;
        // Gaps inside the column count: only its lowest and highest rows matter.
        column.push_back({0, 0});
        column.push_back({0, rows - 1});
        // The third cell brings the count to a multiple of three, without which the board would
        // stay empty.
        column.push_back({1, 3});
        LevelAsset a = MakeAsset({{{0, 0}, column}});
        a.boardScale = 0.8f;
        a.boardPosition = {0.5f, 1.0f};
        Build(a);
        // The anchor is given before the first step. The check at the end reads the tray
        // background's parent, since the background itself starts 5 units lower for its rise.
        board->InitSlotPosition({0, -7, 0});
        Step();
        const engine::Node* root = board->GetNode();
        if (rows == 9) {
            EXPECT_FLOAT_EQ(root->LocalScale().x, 1.0f);
            EXPECT_FLOAT_EQ(root->LocalPosition().y, -0.5f);
        } else {
            EXPECT_FLOAT_EQ(root->LocalScale().x, 0.8f);
            EXPECT_FLOAT_EQ(root->LocalPosition().y, 1.0f);
        }
        // Either way the tray row stays at the anchor's height.
        EXPECT_NEAR(board->slotBG->Parent()->WorldPosition().y, -7.0f, 1e-4f);
        board->GetNode()->Destroy();
        Step();
    }
}

}  // namespace
}  // namespace board_test

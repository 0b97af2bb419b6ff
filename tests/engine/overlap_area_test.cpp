// An overlap area's box follows its node: after every kind of change to the node's place, or to
// an ancestor's, the next step puts the box where the node now is; a board at rest keeps its
// boxes where they are.
#include "engine/overlap_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/scene.h"

namespace engine {
namespace {

// A board under a table, a tile on the board with an area, and a tray beside the board.
struct Tree {
    std::unique_ptr<Scene> scene = std::make_unique<Scene>("Overlaps");
    Node* table = scene->CreateRoot("table");
    Node* board = table->AddChild("board");
    Node* tray = table->AddChild("tray");
    Node* tile = board->AddChild("tile");
    OverlapArea* area = nullptr;

    Tree() {
        board->SetSize({400, 300});
        board->SetLocalPosition({10, 20, 0});
        tray->SetLocalPosition({-150, 80, 0});
        tray->SetLocalScale({0.5f, 0.5f, 1});
        tile->SetLocalPosition({30, -40, 0});
        area = tile->AddComponent<OverlapArea>(Vec2{20, 10}, "tile");
        area->offset = {2, 1};
    }
};

// Where the box must be: the node's place now, worked out from scratch.
void ExpectFollows(const OverlapArea& area, const Node& node) {
    const Vec2 centre = node.LocalToWorld(area.offset);
    const Vec2 scale = node.LossyScale();
    const Vec2 half{std::fabs(area.size.x * scale.x) * 0.5f, std::fabs(area.size.y * scale.y) * 0.5f};
    const Vec2 box = Overlaps().GetCenter(area.BoxId());
    const Vec2 boxHalf = Overlaps().GetHalfExtents(area.BoxId());
    EXPECT_FLOAT_EQ(box.x, centre.x);
    EXPECT_FLOAT_EQ(box.y, centre.y);
    EXPECT_FLOAT_EQ(boxHalf.x, half.x);
    EXPECT_FLOAT_EQ(boxHalf.y, half.y);
}

TEST(OverlapAreaFollows, ItsNodeAfterEveryKindOfChangeToItsPlaceOrAnAncestors) {
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;
    };
    const Case cases[] = {
        {"nothing", [](Tree&) {}},
        {"the tile moved", [](Tree& t) { t.tile->SetLocalPosition({-5, 7, 0}); }},
        {"the tile scaled", [](Tree& t) { t.tile->SetLocalScale({1.5f, 0.25f, 1}); }},
        {"the tile mirrored", [](Tree& t) { t.tile->SetLocalScale({-1, 1, 1}); }},
        {"the tile turned", [](Tree& t) { t.tile->SetLocalRotation(90); }},
        {"the tile placed in world units", [](Tree& t) { t.tile->SetWorldPosition({100, 100, 0}); }},
        {"the tile anchored elsewhere", [](Tree& t) { t.tile->SetAnchor({0, 1}); }},
        {"the board moved", [](Tree& t) { t.board->SetLocalPosition({-60, 5, 0}); }},
        {"the board resized (the tile's anchor with it)", [](Tree& t) { t.board->SetSize({100, 50}); }},
        {"the board's pivot moved", [](Tree& t) { t.board->SetPivot({0, 0}); }},
        {"the table scaled", [](Tree& t) { t.table->SetLocalScale({2, 3, 1}); }},
        {"the table turned", [](Tree& t) { t.table->SetLocalRotation(45); }},
        {"the tile moved to the tray, keeping its world place",
         [](Tree& t) { t.tile->SetParent(t.tray, true); }},
        {"the tile moved to the tray, keeping its local place",
         [](Tree& t) { t.tile->SetParent(t.tray, false); }},
        {"the tile made a root", [](Tree& t) { t.tile->SetParent(nullptr, false); }},
        {"the tray moved after the tile joined it",
         [](Tree& t) {
             t.tile->SetParent(t.tray, false);
             OverlapArea::StepAll();
             t.tray->SetLocalPosition({300, 300, 0});
         }},
        {"the area's own offset changed", [](Tree& t) { t.area->offset = {-8, 3}; }},
        {"the area's own size changed", [](Tree& t) { t.area->size = {4, 40}; }},
        {"the tile moved while switched off",
         [](Tree& t) {
             t.tile->SetActive(false);
             t.tile->SetLocalPosition({90, 90, 0});
             t.tile->SetActive(true);
         }},
        {"the board moved twice, back to where it was",
         [](Tree& t) {
             t.board->SetLocalPosition({0, 0, 0});
             OverlapArea::StepAll();
             t.board->SetLocalPosition({10, 20, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree;
        OverlapArea::StepAll();
        ExpectFollows(*tree.area, *tree.tile);
        c.change(tree);
        OverlapArea::StepAll();
        ExpectFollows(*tree.area, *tree.tile);
        // And the step after, with nothing changed, leaves it there.
        OverlapArea::StepAll();
        ExpectFollows(*tree.area, *tree.tile);
    }
}

TEST(OverlapAreaFollows, ANodeSetToThePlaceItHasKeepsItsPlaceUnchanged) {
    Tree tree;
    const uint64_t moment = Node::PlaceClock();
    tree.tile->SetLocalPosition(tree.tile->LocalPosition());
    tree.board->SetSize(tree.board->Size());
    tree.table->SetLocalScale(tree.table->LocalScale());
    EXPECT_TRUE(tree.tile->PlaceUnchangedSince(moment));
    tree.table->SetLocalRotation(1);
    EXPECT_FALSE(tree.tile->PlaceUnchangedSince(moment));  // an ancestor's change is the tile's
    EXPECT_FALSE(tree.tray->PlaceUnchangedSince(moment));
    const uint64_t later = Node::PlaceClock();
    tree.tray->SetLocalPosition({1, 2, 0});
    EXPECT_TRUE(tree.tile->PlaceUnchangedSince(later));  // a sibling's is not
}

}  // namespace
}  // namespace engine

// What a tile reports to its board and what the board does with it: one report per tap, whatever
// the pointer did, and a board whose owner is gone plays on alone, calling nobody.
#include <memory>

#include "board_fixture.h"
#include "board/tile_events.h"
#include "engine/handle.h"

namespace board_test {
namespace {

using Reports = BoardTest;

// Stands in for a board: counts the taps it hears and answers that play is on.
class TapCounter final : public TileEvents, public engine::LifeTracked {
public:
    int taps = 0;
    void OnTileTapped(ItemTile&) override { ++taps; }
    void OnTileOnFloor(ItemTile&) override {}
    void OnTileLeftFloor(ItemTile&) override {}
    void OnTileSwung(ItemTile&) override {}
    void OnTileLanded(ItemTile&) override {}
    bool TileUnderAnother(const ItemTile&) const override { return false; }
    bool PlayOn() const override { return true; }
    bool MayHover(const ItemTile&) const override { return true; }
    START_MOVE_TYPE EntranceSide(int) const override { return START_MOVE_TYPE::TOP; }
    rules::TileCover* FloorCover() override { return nullptr; }
    ItemTile* TileAt(int) const override { return nullptr; }
};

TEST_F(Reports, EveryPointerSequenceOfOneTapReportsItOnce) {
    BuildAndPlay(MakeAsset({{{0, 0}, Row(3)}}));
    struct Case {
        const char* what;
        bool down, cutShort, up, click;
        int taps;
    };
    const Case cases[] = {
        {"press, release and click on the tile", true, false, true, true, 1},
        {"press and release, the finger slid off (no click)", true, false, true, false, 1},
        {"press cut short by the hover's end, then release and click", true, true, true, true, 1},
        {"press cut short, release off the tile", true, true, true, false, 0},
        {"a release that the tile did not see go down", false, false, true, false, 0},
    };
    ItemTile* t = Tiles()[0];
    for (const Case& c : cases) {
        TapCounter counter;
        t->SetBoard(counter, counter.AsTarget());
        if (c.down) t->OnPointerDown({});
        if (c.cutShort) t->SetLayer_Floor();  // as a hover ending between press and release
        if (c.up) t->OnPointerUp({});
        if (c.click) t->OnPointerClick({});
        EXPECT_EQ(counter.taps, c.taps) << c.what;
    }
    // A tile whose board is gone reports to nobody.
    {
        auto gone = std::make_unique<TapCounter>();
        t->SetBoard(*gone, gone->AsTarget());
        gone.reset();
        t->OnPointerDown({});
        t->OnPointerUp({});
        t->OnPointerClick({});
        t->ShowTile();  // its entrance asks the side of its floor
        Step(90);
    }
    EXPECT_TRUE(board->TraySlots().empty());
}

TEST_F(Reports, ABoardWhoseOwnerIsGoneCallsNobodyAndPlaysOnItsOwnState) {
    auto owner = std::make_unique<engine::LifeTracked>();
    Build(MakeAsset({{{0, 0}, Row(3)}, {{0.6f, 0}, Row(3)}}));
    board->SetHost(host, host.play, owner->AsTarget());
    for (int i = 0; i < 600 && host.Count("SetStartPlayingGame") == 0; ++i) Step();
    ASSERT_EQ(host.play.gameState, GAME_STATE::PLAYING);
    EXPECT_EQ(&board->Play(), &host.play);
    Take(TileNamed("3"));
    StepSeconds(1);
    ASSERT_EQ(board->TraySlots().size(), 1u);

    owner.reset();
    host.calls.clear();
    // The owner's state is no longer the board's: a fresh one, before play, so taps do nothing.
    EXPECT_NE(&board->Play(), &host.play);
    EXPECT_EQ(board->Play().gameState, GAME_STATE::START);
    Take(TileNamed("4"));
    board->UndoLastTake();
    StepSeconds(2);
    EXPECT_EQ(board->TraySlots().size(), 0u) << "Undo still works on the board itself";
    EXPECT_TRUE(host.calls.empty()) << host.calls.front().name;
}

}  // namespace
}  // namespace board_test

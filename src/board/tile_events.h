#pragma once
// What a tile tells its board and asks of it. A tile only reports (a tap, coming to lie on its floor,
// leaving it, the swing of its flight, its landing in the tray) and asks what it cannot know on its own (whether play is on, whether it
// may lift under the finger, the side its floor enters from); the board decides what a report
// means through its rules model and the lesson state. The board hands its tiles this interface
// with its own life token, so a tile outliving its board reports to nobody.
#include "data/config_types.h"

class ItemTile;
namespace rules {
class TileCover;
}

class TileEvents {
public:
    // The player tapped the tile (one report per tap: the pointer's release, or its click).
    virtual void OnTileTapped(ItemTile& tile) = 0;
    // The tile came to lie on its floor (its entrance or its way back by Undo ended): its cover
    // is counted again from the tiles that lie on it now.
    virtual void OnTileOnFloor(ItemTile& tile) = 0;
    // The tile left its floor for the tray (the hint took it): the board flies it in.
    virtual void OnTileLeftFloor(ItemTile& tile) = 0;
    // The tile's flight to the tray reached its swing (0.1 s in).
    virtual void OnTileSwung(ItemTile& tile) = 0;
    // The tile's flight to the tray ended.
    virtual void OnTileLanded(ItemTile& tile) = 0;
    // Whether a higher tile lies on the tile (its shadow and its touch follow it).
    virtual bool TileUnderAnother(const ItemTile& tile) const = 0;
    // Whether play is on: a covered tile nudges only then.
    virtual bool PlayOn() const = 0;
    // Whether the tile lifts under a finger that slides onto it.
    virtual bool MayHover(const ItemTile& tile) const = 0;
    // The cover of the tiles lying on their floors (its tiles' cover checkers switch it), null
    // before the deal; and tile t by its creation index, null once cleared.
    virtual rules::TileCover* FloorCover() = 0;
    virtual ItemTile* TileAt(int t) const = 0;
    // The side the tiles of a floor fly in from.
    virtual START_MOVE_TYPE EntranceSide(int floorIndex) const = 0;

protected:
    ~TileEvents() = default;
};

#pragma once
// Assets that come after the first frame. On the desktop every asset is on disk from the start.
// The browser's page downloads only what the first frame draws before the game starts; the
// rest of the game's assets and its music arrive while the loading splash shows (docs/web.md,
// "The first frame"). The page marks each part awaited before the game starts and arrived once
// its files are in the asset folder; the game asks before it reads a part's files.

namespace engine::late_assets {

/// A part of the assets that may come late.
enum class Part {
    kGame,   // everything the menu and the levels read beyond the splash
    kMusic,  // the background tracks
};

/// Marks a part as still on its way (its files are not in the asset folder yet).
void Await(Part part);
/// Marks a part as in: its files can be read from now on.
void Arrive(Part part);
/// Whether a part's files are in the asset folder (always, unless it was awaited and has not arrived).
bool Arrived(Part part);

}  // namespace engine::late_assets

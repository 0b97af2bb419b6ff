#pragma once
#include <SDL.h>

#include <cstddef>
#include <string>

#include "engine/late_assets.h"

// The browser's side of the platform, for the WebAssembly build only (web/web.cmake compiles
// this folder). The page (web/tiletrio.html, web/pre.js) mounts the player's data folders on the
// browser's storage before main runs and offers the automation entry to JavaScript; these
// functions are the game's half of that.

namespace engine::web {

/// Watches the page: a hidden tab is a lost focus (every pending save is flushed and copied
/// to the browser's storage), a shown tab a regained focus; the page's safe-area inset at the
/// top becomes engine::screen::SafeTop, read again on every resize. Called once by the app at start.
void WatchPage();
/// Copies the data folders to the browser's persistent storage (IndexedDB, in one transaction);
/// a call while a copy is on its way queues exactly one more. Returns at once.
void PersistFiles();
/// The parts of the assets the page still downloads when the game starts (Module.tiletrioLate)
/// are awaited (engine/late_assets.h); the page calls tiletrio_assets_arrived as each comes in.
/// Called once by the app at start, before the first scene.
void AwaitLateAssets();
/// Which late part the page's number names: 0 the game's assets, 1 the music.
late_assets::Part LatePart(int part);
/// The pixels of a picture file the page decoded itself (RGBA32), taken from the page (which
/// keeps no copy), or nullptr when it has none for that file.
SDL_Surface* TakeDecodedPicture(const std::string& file);
/// Tells the page that a frame was drawn (it records the time of the first).
void FrameDrawn();
/// A touch, click or key: browsers let a page play sound only once the first of them is over
/// (a finger lifted), so from then on the sound context wakes and the music that waited for it
/// starts. Calls before that moment and after it do nothing.
void UserGesture();

/// The page's text box (web/text_field.js) takes the keyboard's focus while a game field takes
/// text, so a phone opens its keyboard; what it holds comes back through tiletrio_text_field.
void BeginTextField(std::size_t maxChars);
/// The text box lets the focus go (a phone's keyboard closes).
void EndTextField();
/// The text box shows what the game's field holds after a change made on the game's side.
void ShowTextField(const std::string& text);

}  // namespace engine::web

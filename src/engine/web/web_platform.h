#pragma once
// The browser's side of the platform, for the WebAssembly build only (web/web.cmake compiles
// this folder). The page (web/shell.html, web/pre.js) mounts the player's data folders on the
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
/// Tells the page that a frame was drawn (it records the time of the first).
void FrameDrawn();
/// A touch, click or key: browsers let a page play sound only once the first of them is over
/// (a finger lifted), so from then on the sound context wakes and the music that waited for it
/// starts. Calls before that moment and after it do nothing.
void UserGesture();

}  // namespace engine::web

#pragma once
#include <cstddef>
#include <string>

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

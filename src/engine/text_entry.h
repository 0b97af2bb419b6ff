#pragma once
// Typing: while a field asks for text, what the player types (the window's text events, or the
// automation's `type` command) goes into one buffer that the field reads. One field at a time.
// In the browser the page's own text box holds the keyboard's focus meanwhile (so a phone opens
// its keyboard), and what it holds replaces the buffer as a whole (typed, pasted, composed).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::text_entry {

/// Starts taking typed text into an empty buffer of at most maxChars characters (shows the
/// platform's keyboard where there is one).
void Begin(std::size_t maxChars);
/// Stops taking text; the buffer keeps what was typed.
void End();
bool Active();
/// What was typed (UTF-8).
const std::string& Text();
/// Typed text arrives (ignored while not active; past the limit it is cut).
void Feed(std::string_view utf8);
/// The whole text becomes utf8, kept as Feed keeps typed text (ignored while not active).
void Replace(std::string_view utf8);
/// The last character goes.
void Backspace();
/// Moves on every change of the text: a field redraws when it moved.
std::uint64_t Revision();

}  // namespace engine::text_entry

/*
 * Keeps a single typing buffer shared by the whole program. Begin empties and opens it, Feed and
 * Backspace edit it by whole UTF-8 characters while it is open, and End closes it without clearing
 * the text.
 */
#include "engine/text_entry.h"

#include <SDL.h>

namespace engine::text_entry {
namespace {
struct Entry {
    bool active = false;
    std::size_t maxChars = 0;
    std::size_t chars = 0;
    std::string text;
    std::uint64_t revision = 0;
};
Entry& E() {
    static Entry e;
    return e;
}
bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

void Begin(std::size_t maxChars) {
    Entry& e = E();
    e.active = true;
    e.maxChars = maxChars;
    e.chars = 0;
    e.text.clear();
    ++e.revision;
    // Without SDL video the buffer still works through Feed; just the platform's text input is
    // left out.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
}

void End() {
    if (!E().active) return;
    E().active = false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

bool Active() { return E().active; }
const std::string& Text() { return E().text; }
std::uint64_t Revision() { return E().revision; }

void Feed(std::string_view utf8) {
    Entry& e = E();
    if (!e.active) return;
    for (std::size_t i = 0; i < utf8.size();) {
        // One whole character at a time; control characters are not text.
        std::size_t n = 1;
        while (i + n < utf8.size() && Continuation(static_cast<unsigned char>(utf8[i + n]))) ++n;
        const bool control = n == 1 && static_cast<unsigned char>(utf8[i]) < 0x20;
        // A stray continuation byte at the front is dropped together with those that follow it.
        if (!control && !Continuation(static_cast<unsigned char>(utf8[i]))) {
            // The limit counts characters, not bytes: a two-byte letter uses up one of maxChars.
            if (e.chars >= e.maxChars) break;
            e.text.append(utf8.substr(i, n));
            ++e.chars;
            ++e.revision;
        }
        i += n;
    }
}

void Backspace() {
    Entry& e = E();
    if (!e.active || e.text.empty()) return;
    std::size_t end = e.text.size() - 1;
    while (end > 0 && Continuation(static_cast<unsigned char>(e.text[end]))) --end;
    // Cuts from the lead byte, so no half character stays behind.
    e.text.erase(end);
    --e.chars;
    ++e.revision;
}

}  // namespace engine::text_entry

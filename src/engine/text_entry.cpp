/*
 * Keeps the one text buffer behind the typing functions. Begin empties and opens it, Feed, Replace
 * and Backspace edit it only while it is active, and End closes it without clearing the text.
 * Edits work on whole UTF-8 characters and move the revision only when the text changed.
 */
#include "engine/text_entry.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include "engine/web/web_platform.h"
#endif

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
// UTF-8 bytes after the first of a character have the form 10xxxxxx; finding them keeps a
// character from being split.
bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Appends the text's characters while there is room; control characters are not text.
bool Append(Entry& e, std::string_view utf8) {
    bool changed = false;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t n = 1;
        while (i + n < utf8.size() && Continuation(static_cast<unsigned char>(utf8[i + n]))) ++n;
        const bool control = n == 1 && static_cast<unsigned char>(utf8[i]) < 0x20;
        // Stray continuation bytes are skipped like control characters and use up no room.
        if (!control && !Continuation(static_cast<unsigned char>(utf8[i]))) {
            if (e.chars >= e.maxChars) break;
            e.text.append(utf8.substr(i, n));
            ++e.chars;
            changed = true;
        }
        i += n;
    }
    return changed;
}

// The page's text box follows every change made from the game's side (keys, the automation).
void ShowInPage([[maybe_unused]] const Entry& e) {
#ifdef __EMSCRIPTEN__
    web::ShowTextField(e.text);
#endif
}
}  // namespace

void Begin(std::size_t maxChars) {
    Entry& e = E();
    e.active = true;
    e.maxChars = maxChars;
    e.chars = 0;
    e.text.clear();
    // Moves even if the buffer was already empty, so a field starting anew redraws.
    ++e.revision;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
#ifdef __EMSCRIPTEN__
    web::BeginTextField(maxChars);
#endif
}

void End() {
    if (!E().active) return;
    E().active = false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
#ifdef __EMSCRIPTEN__
    web::EndTextField();
#endif
}

bool Active() { return E().active; }
const std::string& Text() { return E().text; }
std::uint64_t Revision() { return E().revision; }

void Feed(std::string_view utf8) {
    Entry& e = E();
    if (!e.active || !Append(e, utf8)) return;
    ++e.revision;
    ShowInPage(e);
}

void Replace(std::string_view utf8) {
    Entry& e = E();
    if (!e.active) return;
    const std::string before = e.text;
    e.text.clear();
    e.chars = 0;
    Append(e, utf8);
    // The page's box is not written back here, since its content is what arrives through this
    // call.
    if (e.text != before) ++e.revision;
}

void Backspace() {
    Entry& e = E();
    if (!e.active || e.text.empty()) return;
    // Steps back to the character's first byte: for "aé" (3 bytes) end goes from 2 to 1, and
    // erasing from there leaves "a".
    std::size_t end = e.text.size() - 1;
    while (end > 0 && Continuation(static_cast<unsigned char>(e.text[end]))) --end;
    e.text.erase(end);
    --e.chars;
    ++e.revision;
    ShowInPage(e);
}

}  // namespace engine::text_entry

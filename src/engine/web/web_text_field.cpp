// The game's text fields in the browser: the page's own text box (web/text_field.js) holds the
// keyboard's focus while a field takes text. A phone opens its on-screen keyboard only for such
// an element, and whatever the keyboard sends (keys, a paste, autocorrection, a composed word)
// lands in the box; the box's whole text then replaces the field's.
#include <emscripten.h>

#include <string>

#include "engine/text_entry.h"
#include "engine/web/web_platform.h"

namespace engine::web {
namespace {

EM_JS(void, PageBeginText, (int maxChars, const char* text), {
    if (Module.tiletrioTextField) Module.tiletrioTextField.begin(maxChars, UTF8ToString(text));
});

EM_JS(void, PageEndText, (), {
    if (Module.tiletrioTextField) Module.tiletrioTextField.end();
});

EM_JS(void, PageShowText, (const char* text), {
    if (Module.tiletrioTextField) Module.tiletrioTextField.show(UTF8ToString(text));
});

}  // namespace

void BeginTextField(std::size_t maxChars) { PageBeginText(int(maxChars), text_entry::Text().c_str()); }

void EndTextField() { PageEndText(); }

void ShowTextField(const std::string& text) { PageShowText(text.c_str()); }

}  // namespace engine::web

extern "C" {

/// The page's text box changed: its whole text replaces the field's. Returns the text the field
/// kept (control characters dropped, cut at the field's length), which the box then shows.
EMSCRIPTEN_KEEPALIVE const char* tiletrio_text_field(const char* utf8) {
    engine::text_entry::Replace(utf8 ? utf8 : "");
    return engine::text_entry::Text().c_str();
}

}  // extern "C"

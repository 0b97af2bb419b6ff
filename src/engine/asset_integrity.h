#pragma once
// Checks of an asset file's integrity that its decoder leaves out: a font opens when its
// directory is sound, whatever its glyphs hold, and a music track streams until it meets the
// damage. Each check reads the whole file once and answers what is wrong, or nothing.
#include <string>

namespace engine {

/// What is wrong with a TrueType or OpenType font file (a table outside the file, a table whose
/// checksum does not match its bytes), or an empty string when it is sound. A collection of
/// fonts is not looked into.
std::string CheckFontFile(const std::string& file);

/// What is wrong with an Ogg file (a page whose checksum does not match, bytes that are no page,
/// a stream that stops before its last page), or an empty string when it is sound. Empty too
/// where the build has no Ogg library (the browser).
std::string CheckOggFile(const std::string& file);

}  // namespace engine

/*
 * Draws text in one of two ways. Short unwrapped texts of digits, ',' and '+' are put together
 * from shared glyph pictures, so a changing counter needs no new picture; other text is rendered
 * whole and cached by the label. Draw and the size queries try Digits first and fall back to
 * Rendered when it gives nullptr. Both work in pixels at a given scale, and results are divided by
 * that scale to return to the label's local units.
 */
#include "engine/text_label.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace engine {

// One set belongs to one font path and pixel size. When ok is false some glyphs may be missing,
// and Digits then refuses the whole set.
struct TextLabel::DigitGlyphs {
    std::string path;
    int pt = 0;
    // Each digit (and the ',' of a grouped number and the '+' of a gain or a badge) rendered
    // alone, as the font renders a one-character text: its picture's left edge sits at `left`
    // from the pen, and the pen moves on by `advance`.
    static constexpr char kChars[] = "0123456789,+";
    // Leaves out the string's closing zero, giving 12 characters.
    static constexpr int kCount = int(sizeof(kChars)) - 1;
    // Must follow the order of kChars: '7' gives 7, ',' 10 and '+' 11. Call it only for text that
    // passed IsDigits, as other characters would index outside the arrays.
    static int Index(char c) { return c == ',' ? 10 : c == '+' ? 11 : c - '0'; }
    std::shared_ptr<Texture> glyph[kCount];
    int left[kCount] = {};
    int advance[kCount] = {};
    int height = 0;
    bool ok = false;
};

namespace {
std::string& DefaultFontPath() {
    static std::string path;
    return path;
}

// The text with a line break wherever a line of the font would pass `width` (greedy, at word
// gaps; a single word wider than the width keeps its own line).
std::string BreakLines(TTF_Font* font, const std::string& text, float width) {
    std::string out, line;
    auto fits = [&](const std::string& candidate) {
        int w = 0, h = 0;
        // A failed measurement counts as fitting, so it adds no line break.
        return TTF_SizeUTF8(font, candidate.c_str(), &w, &h) != 0 || float(w) <= width;
    };
    size_t start = 0;
    // With "aa bb cc" and room for "aa bb", the third word fails the test, "aa bb" goes out with a
    // line break and "cc" begins the next line. The <= lets a text ending in a line break run one
    // last round with an empty word.
    while (start <= text.size()) {
        const size_t end = std::min(text.find_first_of(" \n", start), text.size());
        const std::string word = text.substr(start, end - start);
        const std::string candidate = line.empty() ? word : line + " " + word;
        if (line.empty() || fits(candidate)) {
            line = candidate;
        } else {
            out += line + "\n";
            line = word;
        }
        if (end >= text.size()) break;
        if (text[end] == '\n') {
            out += line + "\n";
            line.clear();
        }
        start = end + 1;
    }
    return out + line;
}
bool IsDigits(const std::string& text) {
    // Refusing empty text here means DigitsWidth has at least one glyph to measure.
    if (text.empty() || text.size() > 16) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == ',' || c == '+'; });
}

// The digit glyphs of every font and size met, a few dozen at most (labels hold theirs).
std::shared_ptr<const TextLabel::DigitGlyphs> FindDigitGlyphs(const std::string& path, int pt) {
    static std::vector<std::shared_ptr<TextLabel::DigitGlyphs>> sets;
    for (const auto& g : sets)
        if (g->pt == pt && g->path == path) return g;
    auto g = std::make_shared<TextLabel::DigitGlyphs>();
    g->path = path;
    g->pt = pt;
    FontHandle font = Resources().LoadFont(path, pt);
    if (TTF_Font* f = font->Get()) {
        g->ok = true;
        g->height = TTF_FontHeight(f);
        for (int d = 0; d < TextLabel::DigitGlyphs::kCount; ++d) {
            const char text[2] = {TextLabel::DigitGlyphs::kChars[d], '\0'};
            int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
            SDL_Surface* s = TTF_GlyphMetrics32(f, Uint32(text[0]), &minx, &maxx, &miny, &maxy, &advance) == 0
                                 ? TTF_RenderUTF8_Blended(f, text, SDL_Color{255, 255, 255, 255})
                                 : nullptr;
            if (!s) {
                g->ok = false;
                break;
            }
            // Only an overhang to the left of the pen moves the picture: minx -2 gives -2, while
            // minx 3 gives 0.
            g->left[d] = std::min(0, minx);
            g->advance[d] = advance;
            g->glyph[d] = std::make_shared<Texture>(s, std::string("digit:") + text[0]);
        }
    }
    // The oldest set leaves first. A set that failed is kept too, so its font is not tried again
    // on every call.
    if (sets.size() >= 32) sets.erase(sets.begin());
    sets.push_back(g);
    return g;
}
}  // namespace

// Copies what describes the label but none of the rendered pictures; the copy makes its own when
// first needed. A new field that affects the look must be added to this list.
TextLabel::TextLabel(const TextLabel& other)
    : ComponentBase<TextLabel>(other),
      Drawable(other),
      color(other.color),
      hAlign(other.hAlign),
      vAlign(other.vAlign),
      text_(other.text_),
      fontPath_(other.fontPath_),
      fontSize_(other.fontSize_),
      wrap_(other.wrap_) {}

// Only marks the picture as stale; rendering waits until a draw or a size query, so several
// changes in a row cost one rendering.
void TextLabel::SetText(std::string_view text) {
    if (text == text_) return;
    text_ = text;
    dirty_ = true;
}

void TextLabel::SetFont(std::string_view path) {
    if (path == fontPath_) return;
    fontPath_ = path;
    dirty_ = true;
}

void TextLabel::SetFontSize(int px) {
    if (px < 1) px = 1;
    if (px == fontSize_) return;
    fontSize_ = px;
    dirty_ = true;
}

// Tries the largest size, then scales it down by the overflow: 40 px with a width of 250 in a room
// of 200 gives 32. Without a node or a positive width the largest size stays.
void TextLabel::FitFontSize(int largestPx) {
    SetFontSize(largestPx);
    const float room = GetNode() ? GetNode()->Size().x : 0;
    if (room <= 0) return;
    // The text's width grows about in step with the font size; a step or two more takes up
    // the rounding of the glyphs.
    const float width = PreferredSize().x;
    if (width <= room) return;
    SetFontSize(int(std::floor(float(fontSize_) * room / width)));
    for (int i = 0; i < 3 && fontSize_ > 1 && PreferredSize().x > room; ++i) SetFontSize(fontSize_ - 1);
}

void TextLabel::SetWrap(bool wrap) {
    if (wrap == wrap_) return;
    wrap_ = wrap;
    dirty_ = true;
}

void TextLabel::SetDefaultFont(std::string path) { DefaultFontPath() = std::move(path); }
const std::string& TextLabel::DefaultFont() { return DefaultFontPath(); }

const Texture* TextLabel::Rendered(float scale) const {
    if (scale <= 0) scale = 1;
    const float wrapWidth = (wrap_ && GetNode()) ? GetNode()->Size().x : 0;
    // The scale is compared with a small tolerance, so tiny differences do not cause a new
    // rendering.
    if (!dirty_ && cache_ && std::fabs(cacheScale_ - scale) < 1e-3f && wrapWidth == cacheWrapWidth_ &&
        (wrapWidth == 0 || cacheAlign_ == hAlign))
        return cache_.get();
    dirty_ = false;
    cacheScale_ = scale;
    cacheWrapWidth_ = wrapWidth;
    cacheAlign_ = hAlign;
    // Each failure below leaves the cache empty, so the next call tries again instead of returning
    // an old picture.
    cache_.reset();
    if (text_.empty()) return nullptr;
    const std::string& path = fontPath_.empty() ? DefaultFontPath() : fontPath_;
    if (path.empty()) return nullptr;
    // The font is loaded at the size it has on screen, for sharp text: 40 at scale 1.5 becomes 60.
    const int pt = std::max(1, int(std::lround(float(fontSize_) * scale)));
    FontHandle font = Resources().LoadFont(path, pt);
    if (!font->Get()) return nullptr;
    TTF_Font* f = font->Get();
    // The alignment is a setting of the font, not of the render call, so it must be set before
    // rendering.
    TTF_SetFontWrappedAlign(f, hAlign == HAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : hAlign == HAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                         : TTF_WRAPPED_ALIGN_CENTER);
    // Lines are broken at the label's own size, not at the size it is drawn now, so a label that
    // grows or shrinks with its panel (a popup scaling in) keeps its lines all the way.
    std::string lines = text_;
    if (wrapWidth > 0) {
        FontHandle own = Resources().LoadFont(path, fontSize_);
        if (own->Get()) lines = BreakLines(own->Get(), text_, wrapWidth);
    }
    // Rendered in white so that the label's colour can tint it when drawn, without a new picture.
    // The wrap width 0 breaks lines only at the line breaks already in the text.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, lines.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (!s) return nullptr;
    cache_ = std::make_unique<Texture>(s, "text:" + text_);
    return cache_.get();
}

// Gives nullptr for wrapped text, other characters, a missing font path or an incomplete set;
// callers then use Rendered.
const TextLabel::DigitGlyphs* TextLabel::Digits(float scale) const {
    if (scale <= 0) scale = 1;
    if (wrap_ || !IsDigits(text_)) return nullptr;
    const std::string& path = fontPath_.empty() ? DefaultFontPath() : fontPath_;
    if (path.empty()) return nullptr;
    const int pt = std::max(1, int(std::lround(float(fontSize_) * scale)));
    // The set is looked up by rounded size, so size 40 at scale 1.5 and size 60 at scale 1 share
    // one.
    if (!digits_ || digits_->pt != pt || digits_->path != path) digits_ = FindDigitGlyphs(path, pt);
    if (!digits_->ok) return nullptr;
    digitsScale_ = scale;
    if (cache_) {
        // The whole text's picture is not needed while the digits draw it.
        cache_.reset();
        dirty_ = true;
    }
    return digits_.get();
}

// Measures from the leftmost to the rightmost picture edge, not the sum of advances. Two glyphs 20
// wide with left 0 and advance 24 cover 0 to 20 and 24 to 44, so the width is 44, not 48.
int TextLabel::DigitsWidth(const DigitGlyphs& g, int* left) const {
    int pen = 0, minx = 0, maxx = 0;
    bool first = true;
    for (char c : text_) {
        const int d = DigitGlyphs::Index(c);
        const int x0 = pen + g.left[d];
        const int x1 = x0 + g.glyph[d]->Width();
        minx = first ? x0 : std::min(minx, x0);
        maxx = first ? x1 : std::max(maxx, x1);
        first = false;
        pen += g.advance[d];
    }
    if (left) *left = minx;
    return maxx - minx;
}

Vec2 TextLabel::PreferredSize() const {
    // Measuring at the cached scale lets a picture that is still valid be reused instead of
    // rendered again.
    if (const float s = cacheScale_ > 0 ? cacheScale_ : 1; const DigitGlyphs* g = Digits(s))
        return {float(DigitsWidth(*g, nullptr)) / s, float(g->height) / s};
    const Texture* t = Rendered(cacheScale_ > 0 ? cacheScale_ : 1);
    if (!t) return {};
    const float s = cacheScale_ > 0 ? cacheScale_ : 1;
    return {float(t->Width()) / s, float(t->Height()) / s};
}

// For text that is not digits this replaces the cached picture, so a later draw at another scale
// renders it once more.
Vec2 TextLabel::SizeAtScale(float scale) const {
    if (scale <= 0) scale = 1;
    if (const DigitGlyphs* g = Digits(scale)) return {float(DigitsWidth(*g, nullptr)) / scale, float(g->height) / scale};
    const Texture* t = Rendered(scale);
    if (!t) return {};
    return {float(t->Width()) / scale, float(t->Height()) / scale};
}

void TextLabel::Draw(const DrawContext& ctx) const {
    if (color.a <= 0 || !GetNode()) return;
    const float scale = std::fabs(ctx.pixelsPerUnit);
    if (const DigitGlyphs* g = Digits(scale)) {
        const float s = digitsScale_;
        int left = 0;
        const float w = float(DigitsWidth(*g, &left)) / s, h = float(g->height) / s;
        const Vec2 at = Place(w, h);
        int pen = 0;
        for (char c : text_) {
            const int d = DigitGlyphs::Index(c);
            const Texture& t = *g->glyph[d];
            if (SDL_Texture* tex = t.ForRenderer(ctx.sdl)) {
                // Taking off `left` puts the leftmost picture edge exactly at at.x, even when the
                // first glyph overhangs the pen.
                const float x = at.x + float(pen + g->left[d] - left) / s;
                DrawQuad(ctx, tex, Rect{x, at.y, float(t.Width()) / s, float(t.Height()) / s}, Rect{0, 0, 1, 1},
                         ToSdlColor(color), &t);
            }
            // The pen moves on even if a glyph has no texture, so the others keep their places.
            pen += g->advance[d];
        }
        return;
    }
    const Texture* t = Rendered(scale);
    if (!t) return;
    SDL_Texture* tex = t->ForRenderer(ctx.sdl);
    if (!tex) return;
    // Rendered may have kept a picture of a slightly different scale or replaced 0 by 1, so the
    // size is worked out from the scale it recorded.
    const float s = cacheScale_;
    const float w = float(t->Width()) / s, h = float(t->Height()) / s;
    const Vec2 at = Place(w, h);
    DrawQuad(ctx, tex, Rect{at.x, at.y, w, h}, Rect{0, 0, 1, 1}, ToSdlColor(color), t);
}

// Gives the text's lower corner, with y growing upwards. In a box from x = -50 and 100 wide, a
// text 60 wide starts at -50, -30 or -10 for left, centre and right. Text larger than the box
// sticks out, on both sides when centred.
Vec2 TextLabel::Place(float w, float h) const {
    const Rect r = GetNode()->LocalRect();
    float x = r.x, y = r.y;
    switch (hAlign) {
    case HAlign::Left: break;
    case HAlign::Center: x = r.x + (r.w - w) * 0.5f; break;
    case HAlign::Right: x = r.x + r.w - w; break;
    }
    switch (vAlign) {
    case VAlign::Top: y = r.y + r.h - h; break;
    case VAlign::Middle: y = r.y + (r.h - h) * 0.5f; break;
    case VAlign::Bottom: break;
    }
    return {x, y};
}

void TextLabel::AddLook(LookHash& hash) const {
    hash.Add(std::string_view(text_));
    hash.Add(std::string_view(fontPath_));
    hash.Add(fontSize_);
    hash.Add(wrap_);
    hash.Add(color);
    hash.Add(hAlign);
    hash.Add(vAlign);
    // The rectangle decides where Place puts the text, so a resized node must change the hash too.
    hash.Add(GetNode() ? GetNode()->LocalRect() : Rect{});
}

}  // namespace engine

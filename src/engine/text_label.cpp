/*
 * Turns text into a texture and places it in the node's rectangle. Rendered is the hub: it keeps
 * the last texture with the scale and wrap width it was made for, and the size queries and Draw
 * all go through it. The setters mark the label dirty when a value really changes, and the next
 * call to Rendered does the work. The cache fields are mutable, so const calls can replace the
 * texture.
 */
#include "engine/text_label.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {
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
        // A failed measurement counts as fitting, so an error adds no line break.
        return TTF_SizeUTF8(font, candidate.c_str(), &w, &h) != 0 || float(w) <= width;
    };
    size_t start = 0;
    while (start <= text.size()) {
        // With no separator left, find_first_of gives npos, which min turns into the end of the
        // text.
        const size_t end = std::min(text.find_first_of(" \n", start), text.size());
        const std::string word = text.substr(start, end - start);
        const std::string candidate = line.empty() ? word : line + " " + word;
        // An empty line takes the next word unmeasured; otherwise a word that is too wide would
        // push out empty lines.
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
}  // namespace

// The cache is left out, so a copy starts dirty and renders its own texture when first needed.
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

void TextLabel::SetWrap(bool wrap) {
    if (wrap == wrap_) return;
    wrap_ = wrap;
    dirty_ = true;
}

void TextLabel::SetDefaultFont(std::string path) { DefaultFontPath() = std::move(path); }
const std::string& TextLabel::DefaultFont() { return DefaultFontPath(); }

const Texture* TextLabel::Rendered(float scale) const {
    if (scale <= 0) scale = 1;
    // Zero stands for no wrapping. The width is read from the node on each call, so a resized node
    // is noticed without a setter.
    const float wrapWidth = (wrap_ && GetNode()) ? GetNode()->Size().x : 0;
    if (!dirty_ && cache_ && std::fabs(cacheScale_ - scale) < 1e-3f && wrapWidth == cacheWrapWidth_ &&
        (wrapWidth == 0 || cacheAlign_ == hAlign))
        return cache_.get();
    // The key is stored before the steps that can fail. After a failure cache_ is empty, so the
    // next call tries again.
    dirty_ = false;
    cacheScale_ = scale;
    cacheWrapWidth_ = wrapWidth;
    cacheAlign_ = hAlign;
    cache_.reset();
    if (text_.empty()) return nullptr;
    const std::string& path = fontPath_.empty() ? DefaultFontPath() : fontPath_;
    if (path.empty()) return nullptr;
    // Font size 36 at scale 1.5 is loaded at 54 points; the lower bound keeps tiny scales from
    // asking for size 0.
    const int pt = std::max(1, int(std::lround(float(fontSize_) * scale)));
    FontHandle font = Resources().LoadFont(path, pt);
    if (!font->Get()) return nullptr;
    TTF_Font* f = font->Get();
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
    // White pixels let Draw tint the texture, so a new colour needs no new rendering. Wrap length
    // 0 makes SDL_ttf break at newlines alone, which keeps the lines chosen above.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, lines.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (!s) return nullptr;
    cache_ = std::make_unique<Texture>(s, "text:" + text_);
    return cache_.get();
}

Vec2 TextLabel::PreferredSize() const {
    // Asks at the scale of the last rendering, so a layout query between draws doesn't throw away
    // a texture that still fits.
    const Texture* t = Rendered(cacheScale_ > 0 ? cacheScale_ : 1);
    if (!t) return {};
    const float s = cacheScale_ > 0 ? cacheScale_ : 1;
    return {float(t->Width()) / s, float(t->Height()) / s};
}

Vec2 TextLabel::SizeAtScale(float scale) const {
    if (scale <= 0) scale = 1;
    const Texture* t = Rendered(scale);
    if (!t) return {};
    return {float(t->Width()) / scale, float(t->Height()) / scale};
}

void TextLabel::Draw(const DrawContext& ctx) const {
    if (color.a <= 0 || !GetNode()) return;
    const Texture* t = Rendered(std::fabs(ctx.pixelsPerUnit));
    if (!t) return;
    SDL_Texture* tex = t->ForRenderer(ctx.sdl);
    if (!tex) return;
    // Divides by the scale the texture was made at, not the one asked for, since Rendered accepts
    // a small difference between them. A texture 108 pixels wide at scale 2 covers 54 units.
    const float s = cacheScale_;
    const float w = float(t->Width()) / s, h = float(t->Height()) / s;
    const Rect r = GetNode()->LocalRect();
    float x = r.x, y = r.y;
    switch (hAlign) {
    case HAlign::Left: break;
    case HAlign::Center: x = r.x + (r.w - w) * 0.5f; break;
    case HAlign::Right: x = r.x + r.w - w; break;
    }
    switch (vAlign) {
    // Y grows upwards here, so Top adds the spare height and Bottom keeps r.y.
    case VAlign::Top: y = r.y + r.h - h; break;
    case VAlign::Middle: y = r.y + (r.h - h) * 0.5f; break;
    case VAlign::Bottom: break;
    }
    DrawQuad(ctx, tex, Rect{x, y, w, h}, Rect{0, 0, 1, 1}, ToSdlColor(color), t);
}

void TextLabel::AddLook(LookHash& hash) const {
    hash.Add(std::string_view(text_));
    hash.Add(std::string_view(fontPath_));
    hash.Add(fontSize_);
    hash.Add(wrap_);
    hash.Add(color);
    hash.Add(hAlign);
    hash.Add(vAlign);
    // The rectangle decides both the placement and the wrap width, so a resized node has to change
    // the hash.
    hash.Add(GetNode() ? GetNode()->LocalRect() : Rect{});
}

}  // namespace engine

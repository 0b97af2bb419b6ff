#pragma once
// A UI text: UTF-8 text in a TrueType font, size in reference pixels, tinted, aligned inside its
// node's rectangle. The text is rendered to a texture at screen resolution and the texture is
// kept until the text, font, size, wrapping or screen scale changes. A text of digits alone on one
// line (a level's number, a count) is drawn from the ten digits' glyphs, rendered once per font
// and size and shared by every label: changing it renders and allocates nothing.
#include <memory>
#include <string>
#include <string_view>

#include "engine/drawable.h"
#include "engine/node.h"
#include "engine/resources.h"

namespace engine {

class TextLabel : public ComponentBase<TextLabel>, public Drawable {
public:
    enum class HAlign { Left, Center, Right };
    enum class VAlign { Top, Middle, Bottom };

    TextLabel() = default;
    explicit TextLabel(std::string text) : text_(std::move(text)) {}
    TextLabel(const TextLabel& other);
    TextLabel& operator=(const TextLabel&) = delete;

    const std::string& Text() const { return text_; }
    /// Sets the UTF-8 text; the texture is rebuilt on the next draw only when it changed.
    void SetText(std::string_view text);
    /// Font by path (see ResourceCache::LoadFont); empty: the default font.
    void SetFont(std::string_view path);
    const std::string& FontPath() const { return fontPath_; }
    /// Height of the font in reference pixels.
    void SetFontSize(int px);
    int FontSize() const { return fontSize_; }
    /// Sets the font size to largestPx, or smaller so that the one-line text fits the rectangle's
    /// width (a long number in a fixed frame).
    void FitFontSize(int largestPx);
    /// Wraps lines at the rectangle's width (newlines always break).
    void SetWrap(bool wrap);

    Color color = Color::White();
    HAlign hAlign = HAlign::Center;
    VAlign vAlign = VAlign::Middle;

    /// Size of the rendered text in reference pixels at scale 1 (for layout).
    Vec2 PreferredSize() const;
    /// Size of the text, in the label's units, as drawn at a render scale (screen pixels per
    /// reference pixel): a label on a panel that scales in is drawn at many.
    Vec2 SizeAtScale(float scale) const;

    /// The font used by labels that name none.
    static void SetDefaultFont(std::string path);
    static const std::string& DefaultFont();

    void Draw(const DrawContext& ctx) const override;
    void AddLook(LookHash& hash) const override;
    bool WantsUpdate() const override { return false; }

    /// The ten digits of a font at a point size, rendered once and shared.
    struct DigitGlyphs;

private:
    // The rendered texture for a given render scale (screen pixels per reference pixel).
    const Texture* Rendered(float scale) const;
    // The digits' glyphs at a render scale when the text is drawn from them (digits alone, not
    // wrapped); nullptr otherwise.
    const DigitGlyphs* Digits(float scale) const;
    // Width of the text drawn from the glyphs, in pixels, and the left edge of its first glyph.
    int DigitsWidth(const DigitGlyphs& g, int* left) const;
    // Where a text of w x h units sits in the node's rectangle by the alignment.
    Vec2 Place(float w, float h) const;

    std::string text_;
    std::string fontPath_;
    int fontSize_ = 36;
    bool wrap_ = false;

    mutable std::unique_ptr<Texture> cache_;
    mutable float cacheScale_ = 0;
    mutable float cacheWrapWidth_ = -1;
    mutable HAlign cacheAlign_ = HAlign::Center;
    mutable bool dirty_ = true;
    mutable std::shared_ptr<const DigitGlyphs> digits_;
    mutable float digitsScale_ = 0;
};

}  // namespace engine

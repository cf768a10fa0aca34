#pragma once

#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/2d/Texture.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// A text in a font file. Nothing is rasterised: the content size is a fixed
// estimate so that layouts are reproducible.
//
// Estimate: with a dimension box, the box (a 0 side of it is estimated). Else
// the widest line, summing 0.5 x size per ASCII code point and 1.0 x size per
// other code point, plus 2 x the outline width; the height is lines x 1.25 x
// size plus 2 x the outline width. Lines are split at "\n".
class Label : public Node {
public:
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                     const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment);

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    const std::string& getFontFile() const { return *_fontFile; }
    float getFontSize() const { return _fontSize; }
    // False when the font file was not found (the label works all the same).
    bool isFontAvailable() const { return _fontAvailable; }

    void setTextColor(const Color4B& color) { _textColor = color; }
    const Color4B& getTextColor() const { return _textColor; }

    void enableShadow(const Color4B& color = Color4B::BLACK, const Size& offset = Size(2, -2), int blurRadius = 0);
    void disableShadow() { _shadowEnabled = false; }
    bool isShadowEnabled() const { return _shadowEnabled; }
    const Color4B& getShadowColor() const { return _shadowColor; }
    const Size& getShadowOffset() const { return _shadowOffset; }
    int getShadowBlurRadius() const { return _shadowBlur; }

    // A width of 0 or less turns the outline off.
    void enableOutline(const Color4B& color, int width = 1);
    void disableOutline();
    bool isOutlineEnabled() const { return _outlineWidth > 0; }
    const Color4B& getOutlineColor() const { return _outlineColor; }
    int getOutlineSize() const { return _outlineWidth; }

    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _dimensions; }

    void setAlignment(TextHAlignment h) { _hAlignment = h; }
    void setAlignment(TextHAlignment h, TextVAlignment v) {
        _hAlignment = h;
        _vAlignment = v;
    }
    void setHorizontalAlignment(TextHAlignment h) { _hAlignment = h; }
    void setVerticalAlignment(TextVAlignment v) { _vAlignment = v; }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }

    // The estimate above, for any text.
    static Size estimateSize(const std::string& text, float fontSize, int outlineWidth);

    // Font files found missing, once each, in order.
    static const std::vector<std::string>& getMissingFonts();
    // Tests: forget which fonts were checked.
    static void resetFontRecord();

    const char* typeName() const override { return "Label"; }

    Label();

private:
    void updateContentSize();
    // What the estimate reads of the text at the font size: kept until either
    // changes, so that a new outline (every damage number gets one) costs no
    // second pass over the text.
    struct TextExtent {
        float widest = 0.0f;
        int lines = 0;
    };
    static TextExtent measureText(const std::string& text, float fontSize);
    static Size sizeOf(const TextExtent& extent, float fontSize, int outlineWidth);
    void textChanged() { _extentKnown = false; }
    TextExtent _extent;
    bool _extentKnown = false;

    std::string _text;
    // Kept once per font file for the whole run: every damage number names the
    // same font, and a copy of the name each would cost an allocation.
    const std::string* _fontFile;
    float _fontSize = 0.0f;
    bool _fontAvailable = false;
    Size _dimensions;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    Color4B _textColor = Color4B::WHITE;
    bool _shadowEnabled = false;
    Color4B _shadowColor = Color4B::BLACK;
    Size _shadowOffset;
    int _shadowBlur = 0;
    Color4B _outlineColor = Color4B::BLACK;
    int _outlineWidth = 0;
};

// A text drawn from a grid of equal glyphs in one picture, starting at a given
// character. Content size = characters x glyph width, by glyph height.
class LabelAtlas : public Node {
public:
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                              int itemHeight, int startCharMap);
    bool initWithString(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                        int startCharMap);
    ~LabelAtlas() override;

    // Characters outside the picture's glyphs are kept and counted, with a
    // warning. The range is only known when the picture's size is.
    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    Texture* getTexture() const { return _texture; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }
    int getMapStartChar() const { return _startChar; }
    // Glyphs the picture holds; 0 when its size is not known.
    int getGlyphCount() const;

    const char* typeName() const override { return "LabelAtlas"; }

    LabelAtlas();

private:
    std::string _text;
    Texture* _texture = nullptr;
    int _itemWidth = 0;
    int _itemHeight = 0;
    int _startChar = 0;
};

}  // namespace engine

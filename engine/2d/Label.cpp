/*
 * Sizes text by rule instead of by glyph metrics: half the font size for an ASCII character, the
 * full size for any other, and 1.25 times the size per line. Label recomputes its content size
 * when its text, outline or box changes; its font file is only checked for existence. LabelAtlas
 * instead counts characters in fixed cells and warns about those its texture has no glyph for. All
 * labels share one font record, and a Label points at its font's name inside it.
 */
#include "engine/2d/Label.h"

#include <algorithm>
#include <map>

#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"
#include "engine/platform/FileAccess.h"

namespace engine {

namespace {

// checked separates "not looked up yet" from "looked up and missing"; found means something only
// once checked is set.
struct FontState {
    bool checked = false;
    bool found = false;
};

// Labels and last point into the map, which works because a std::map never moves its entries when
// others are inserted.
struct FontRecord {
    // Font file -> what its look-up found. Entries are never erased (labels
    // keep their font's name here); forgetting only clears the checks.
    std::map<std::string, FontState> fonts;
    // In order of discovery, each file once until resetFontRecord.
    std::vector<std::string> missing;
    // The entry asked for last: damage numbers all name the same font.
    std::pair<const std::string, FontState>* last = nullptr;
};

FontRecord& fonts() {
    static FontRecord record;
    return record;
}

// Gives a label without a font something to point at, so _fontFile is never null.
const std::string& noFont() {
    static const std::string none;
    return none;
}

// Each font file is looked up once; a miss is logged once. Gives the kept name.
const std::string& checkFont(const std::string& file, bool& available) {
    FontRecord& record = fonts();
    // The map is searched only when the name differs from the last one. try_emplace returns the
    // existing entry, or adds an unchecked one that the block below then looks up.
    auto* entry = record.last && record.last->first == file ? record.last : &*record.fonts.try_emplace(file).first;
    record.last = entry;
    FontState& state = entry->second;
    if (!state.checked) {
        state.checked = true;
        state.found = FileAccess::shared().exists(file);
        if (!state.found) {
            logWarning("Label: font %s not found; the label is measured and kept without it", file.c_str());
            record.missing.push_back(file);
        }
    }
    available = state.found;
    return entry->first;
}

// Code points, decoded the same way as the rest of the engine (each bad
// sequence counts as one U+FFFD).
template <class Fn>
void forEachCodePoint(const std::string& text, Fn&& fn) {
    std::u16string units = TextUtils::utf8ToUtf16(text);
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t cp = units[i];
        // Joins a surrogate pair into one code point, so it counts as one character: d83d de00
        // gives 0x10000 + (0x3d << 10) + 0x200 = 0x1f600. A unit without its partner is passed on
        // as it is.
        if (cp >= 0xd800 && cp < 0xdc00 && i + 1 < units.size() && units[i + 1] >= 0xdc00 && units[i + 1] < 0xe000) {
            cp = 0x10000 + ((cp - 0xd800) << 10) + (units[i + 1] - 0xdc00);
            ++i;
        }
        fn(cp);
    }
}

}  // namespace

// --- text label ----------------------------------------------------------------------

Label::Label() : _fontFile(&noFont()) { _anchorPoint = Vec2(0.5f, 0.5f); }

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new (std::nothrow) Label();
    if (!label) return nullptr;
    if (!label->initWithTTF(text, fontFile, fontSize, dimensions, hAlignment, vAlignment)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!Node::init()) return false;
    _text = text;
    textChanged();
    if (fontSize < 0) {
        logError("Label: negative font size %g for \"%s\" clamped to 0", fontSize, text.c_str());
        fontSize = 0;
    }
    _fontSize = fontSize;
    _fontFile = &checkFont(fontFile, _fontAvailable);
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    // Comes last because it computes the content size, which needs the text and font size set
    // above.
    setDimensions(dimensions.width, dimensions.height);
    return true;
}

void Label::setString(const std::string& text) {
    _text = text;
    textChanged();
    updateContentSize();
}

// Unlike the outline, the shadow does not change the content size.
void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
    _shadowEnabled = true;
    _shadowColor = color;
    _shadowOffset = offset;
    _shadowBlur = blurRadius;
}

void Label::enableOutline(const Color4B& color, int width) {
    _outlineColor = color;
    // The size is refreshed afterwards because the outline widens the label on every side.
    _outlineWidth = std::max(0, width);
    updateContentSize();
}

void Label::disableOutline() {
    _outlineWidth = 0;
    updateContentSize();
}

// Zero leaves that axis to the estimate: a box of 200x0 fixes the width and lets the height follow
// the number of lines.
void Label::setDimensions(float width, float height) {
    if (width < 0 || height < 0) {
        logError("Label::setDimensions: negative box %gx%g clamped to 0", width, height);
        width = std::max(0.0f, width);
        height = std::max(0.0f, height);
    }
    _dimensions = Size(width, height);
    updateContentSize();
}

// Lines are split at '\n' alone; nothing wraps. "12\n345" at size 20 has lines of 20 and 30, so
// widest is 30 over two lines. Empty text still counts as one line, and a trailing '\n' adds an
// empty one.
Label::TextExtent Label::measureText(const std::string& text, float fontSize) {
    TextExtent extent;
    float& widest = extent.widest;
    int& lines = extent.lines;
    // Plain ASCII (every damage number) needs no decoding: one byte, one
    // half-width character, summed in the same order.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        float width = 0.0f;
        for (char c : text) {
            if (c != '\n') {
                width += 0.5f * fontSize;
                continue;
            }
            widest = std::max(widest, width);
            ++lines;
            width = 0.0f;
        }
        widest = std::max(widest, width);
        ++lines;
        return extent;
    }
    // A single non-ASCII character sends the whole text this way. Searching bytes for '\n' before
    // decoding works because UTF-8 never uses a byte below 0x80 inside a longer sequence.
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        float width = 0.0f;
        forEachCodePoint(line, [&](char32_t cp) { width += cp < 0x80 ? 0.5f * fontSize : fontSize; });
        widest = std::max(widest, width);
        ++lines;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return extent;
}

Size Label::sizeOf(const TextExtent& extent, float fontSize, int outlineWidth) {
    // Doubled since the outline lies on both sides: widest 30, two lines, size 20 and outline 2
    // give 34x54.
    float outline = 2.0f * static_cast<float>(std::max(0, outlineWidth));
    return Size(extent.widest + outline, static_cast<float>(extent.lines) * 1.25f * fontSize + outline);
}

Size Label::estimateSize(const std::string& text, float fontSize, int outlineWidth) {
    return sizeOf(measureText(text, fontSize), fontSize, outlineWidth);
}

void Label::updateContentSize() {
    Size size = _dimensions;
    // With both sides fixed, the text is not measured at all. Otherwise the extent is measured
    // once and reused, so changing only the outline or the box costs no new pass over the text. A
    // fixed side is taken as given, without the outline added.
    if (size.width <= 0 || size.height <= 0) {
        if (!_extentKnown) {
            _extent = measureText(_text, _fontSize);
            _extentKnown = true;
        }
        Size estimate = sizeOf(_extent, _fontSize, _outlineWidth);
        if (size.width <= 0) size.width = estimate.width;
        if (size.height <= 0) size.height = estimate.height;
    }
    setContentSize(size);
}

const std::vector<std::string>& Label::getMissingFonts() { return fonts().missing; }

void Label::resetFontRecord() {
    // Reset in place, so names held by labels and record.last stay valid. The next label to name a
    // font looks it up again and may log its absence again; existing labels keep the result they
    // got.
    for (auto& entry : fonts().fonts) entry.second = FontState{};
    fonts().missing.clear();
}

// --- character-map label -----------------------------------------------------------------

LabelAtlas::LabelAtlas() { _anchorPoint = Vec2(0.5f, 0.5f); }

LabelAtlas::~LabelAtlas() {
    // Null when Node::init failed, since create then deletes the label before a texture was set.
    if (_texture) _texture->release();
}

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startCharMap) {
    auto* label = new (std::nothrow) LabelAtlas();
    if (!label) return nullptr;
    if (!label->initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool LabelAtlas::initWithString(const std::string& text, const std::string& charMapFile, int itemWidth,
                                int itemHeight, int startCharMap) {
    if (!Node::init()) return false;
    if (itemWidth < 0 || itemHeight < 0) {
        logError("LabelAtlas: negative glyph size %dx%d for %s clamped to 0", itemWidth, itemHeight,
                 charMapFile.c_str());
    }
    _itemWidth = std::max(0, itemWidth);
    _itemHeight = std::max(0, itemHeight);
    _startChar = startCharMap;
    _texture = TextureCache::getInstance()->addImage(charMapFile);
    // The label's own reference, given back in the destructor.
    _texture->retain();
    // Must follow the fields above: it reads the cell size, first character and texture.
    setString(text);
    return true;
}

int LabelAtlas::getGlyphCount() const {
    if (!_texture || !_texture->hasKnownSize() || _itemWidth <= 0 || _itemHeight <= 0) return 0;
    // Whole cells only: a 250x64 texture with 32x32 cells has 7 columns and 2 rows, so 14 glyphs;
    // the leftover 26 pixels of width do not count.
    return (_texture->getPixelsWide() / _itemWidth) * (_texture->getPixelsHigh() / _itemHeight);
}

void LabelAtlas::setString(const std::string& text) {
    _text = text;
    int characters = 0;
    int outside = 0;
    // With an unknown texture size the glyph count is 0, and without this test every character
    // would be reported as outside.
    bool rangeKnown = _texture && _texture->hasKnownSize() && _itemWidth > 0 && _itemHeight > 0;
    long first = _startChar;
    // Inclusive: a first character of 48 with 10 glyphs covers 48 to 57, the digits. With no whole
    // cell, last falls below first and every character is outside.
    long last = first + getGlyphCount() - 1;
    forEachCodePoint(text, [&](char32_t cp) {
        ++characters;
        if (rangeKnown && (static_cast<long>(cp) < first || static_cast<long>(cp) > last)) ++outside;
    });
    if (outside > 0) {
        logWarning("LabelAtlas: %d character(s) of \"%s\" are outside the glyphs of %s; kept", outside,
                   text.c_str(), _texture->getPath().c_str());
    }
    // Always a single row, and characters outside the range still take up a cell: four characters
    // 16 wide give 64.
    setContentSize(Size(static_cast<float>(characters * _itemWidth), static_cast<float>(_itemHeight)));
}

}  // namespace engine

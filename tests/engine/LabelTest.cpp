/*
 * Checks how labels work out their content size from text, font size, outline and box, and how
 * they report fonts or characters they cannot find. A text label's size is an estimate made from
 * character counts, so the expected numbers can be worked out by hand; a character-map label
 * multiplies its character count by a fixed glyph width. Which fonts were already checked is
 * remembered across labels, so a missing font is logged once until that record is reset. The tests
 * count log lines to tell a repeated warning from a single one.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/2d/Label.h"
#include "tests/engine/AssetFixture.h"

using engine::Color4B;
using engine::Label;
using engine::LabelAtlas;
using engine::LogLevel;
using engine::RefPtr;
using engine::Size;
using engine::SizeManifest;
using engine::TextHAlignment;
using engine::TextVAlignment;

namespace {

class LabelTest : public engine_test::AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        // These bytes are no real font. The tests only need a file that can be found, because the
        // expected sizes do not depend on glyph shapes.
        writeFile("fonts/NanumGothic.ttf", "font bytes");
    }
};

TEST_F(LabelTest, ContentSizeEstimateCountsCodePointsLinesAndOutline) {
    struct Case {
        const char* what;
        std::string text;
        float fontSize;
        int outline;
        Size box;
        Size expected;
    };
    // An ASCII character counts half the font size and a wide one the full size; a line is 1.25
    // times the font size high, and an outline adds twice its width to both sides of the box. So
    // "ab" at 20 with outline 2 gives 2 * 10 + 4 = 24 by 25 + 4 = 29. A trailing newline opens a
    // second line, and an empty text still has the height of one. A box side above zero replaces
    // the estimate with no outline added, while a zero side is estimated.
    const Case cases[] = {
        {"ascii", "Hello", 20, 0, Size::ZERO, Size(50, 25)},
        {"korean", "\xEC\x84\xB1\xEB\xAC\xB8", 20, 0, Size::ZERO, Size(40, 25)},   // two syllables
        {"mixed", "A\xE6\x97\xA5", 20, 0, Size::ZERO, Size(30, 25)},               // A + one kanji
        {"astral", "\xF0\x9F\x8F\xB0!", 20, 0, Size::ZERO, Size(30, 25)},          // one 4-byte code point
        {"multiline", "ab\ncdef\nx", 20, 0, Size::ZERO, Size(40, 75)},            // widest line wins
        {"trailing newline", "ab\n", 16, 0, Size::ZERO, Size(16, 40)},
        {"empty", "", 16, 0, Size::ZERO, Size(0, 20)},
        {"outline", "ab", 20, 2, Size::ZERO, Size(24, 29)},
        {"outline multiline", "ab\n\xEC\x84\xB1", 20, 3, Size::ZERO, Size(26, 56)},
        {"box", "a very long text that would be wider", 20, 2, Size(100, 30), Size(100, 30)},
        {"box width only", "ab\ncd", 20, 0, Size(100, 0), Size(100, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Label> label(Label::createWithTTF(c.text, "fonts/NanumGothic.ttf", c.fontSize, c.box));
        ASSERT_TRUE(label);
        if (c.outline > 0) label->enableOutline(Color4B::BLACK, c.outline);
        EXPECT_EQ(label->getContentSize(), c.expected);
    }
}

TEST_F(LabelTest, ContentSizeFollowsTextDimensionsAndOutlineChanges) {
    RefPtr<Label> label(Label::createWithTTF("12", "fonts/NanumGothic.ttf", 24));
    EXPECT_EQ(label->getContentSize(), Size(24, 30));
    label->setString("12345");
    EXPECT_EQ(label->getContentSize(), Size(60, 30));
    label->enableOutline(Color4B(10, 20, 30, 255), 1);
    EXPECT_EQ(label->getContentSize(), Size(62, 32));
    label->setDimensions(200, 60);
    EXPECT_EQ(label->getContentSize(), Size(200, 60));
    label->setDimensions(0, 0);
    // Zero dimensions bring back the estimate, and the outline set earlier still counts: 60 + 2 by
    // 30 + 2.
    EXPECT_EQ(label->getContentSize(), Size(62, 32));
    label->disableOutline();
    EXPECT_EQ(label->getContentSize(), Size(60, 30));
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));

    // The text's measure is kept between outline changes: each new text or a
    // new start with another size must be measured again.
    label->enableOutline(Color4B::BLACK, 2);
    label->setString("a\nbcd");
    EXPECT_EQ(label->getContentSize(), Label::estimateSize("a\nbcd", 24, 2));
    label->enableOutline(Color4B::BLACK, 3);
    // A new outline replaces the old one and is not added on top of it: three characters of 12
    // plus 2 * 3, and two lines of 30 plus 2 * 3.
    EXPECT_EQ(label->getContentSize(), Size(36 + 6, 60 + 6));
    label->setString("\xed\x95\x9c\xea\xb8\x80");  // two wide characters
    EXPECT_EQ(label->getContentSize(), Size(48 + 6, 30 + 6));
    ASSERT_TRUE(label->initWithTTF("7", "fonts/NanumGothic.ttf", 40, Size::ZERO, TextHAlignment::LEFT,
                                   TextVAlignment::TOP));
    label->enableOutline(Color4B::BLACK, 1);
    EXPECT_EQ(label->getContentSize(), Size(20 + 2, 50 + 2));
}

TEST_F(LabelTest, StyleGettersReturnWhatWasSet) {
    RefPtr<Label> label(Label::createWithTTF("x", "fonts/NanumGothic.ttf", 18, Size(300, 80),
                                             TextHAlignment::CENTER, TextVAlignment::BOTTOM));
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::BOTTOM);
    label->setTextColor(Color4B(255, 200, 0, 255));
    label->enableShadow(Color4B::BLACK, Size(1, -1));
    label->enableOutline(Color4B(40, 20, 0, 255), 3);
    label->setAlignment(TextHAlignment::RIGHT, TextVAlignment::CENTER);
    EXPECT_EQ(label->getTextColor(), Color4B(255, 200, 0, 255));
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_EQ(label->getShadowColor(), Color4B::BLACK);
    EXPECT_EQ(label->getShadowOffset(), Size(1, -1));
    EXPECT_EQ(label->getOutlineColor(), Color4B(40, 20, 0, 255));
    EXPECT_EQ(label->getOutlineSize(), 3);
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::CENTER);
    // The outline, shadow and alignment changes leave the fixed box alone.
    EXPECT_EQ(label->getDimensions(), Size(300, 80));
}

TEST_F(LabelTest, MissingFontIsLoggedOnceAndTheLabelStillWorks) {
    RefPtr<Label> first(Label::createWithTTF("Start", "fonts/Missing.ttf", 20));
    RefPtr<Label> second(Label::createWithTTF("\xEC\x84\xB1", "fonts/Missing.ttf", 20));
    RefPtr<Label> found(Label::createWithTTF("ok", "fonts/NanumGothic.ttf", 20));
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->isFontAvailable());
    EXPECT_TRUE(found->isFontAvailable());
    // The estimate does not need the font, so a label without one has the same size as any other.
    EXPECT_EQ(first->getContentSize(), Size(50, 25));
    EXPECT_EQ(second->getContentSize(), Size(20, 25));
    second->setString("changed");
    EXPECT_EQ(second->getString(), "changed");
    // Two labels and a text change give a single warning, because the miss is remembered per font
    // and not per label.
    EXPECT_EQ(logLinesWith(LogLevel::Warning, "font fonts/Missing.ttf not found"), 1u);
    EXPECT_EQ(Label::getMissingFonts(), std::vector<std::string>{"fonts/Missing.ttf"});
    EXPECT_EQ(second->getFontFile(), "fonts/Missing.ttf");
    EXPECT_EQ(found->getFontFile(), "fonts/NanumGothic.ttf");

    // Forgetting the checks looks each font up again, and logs and records its
    // miss again; labels made before keep their font's name.
    Label::resetFontRecord();
    EXPECT_TRUE(Label::getMissingFonts().empty());
    RefPtr<Label> third(Label::createWithTTF("again", "fonts/Missing.ttf", 20));
    RefPtr<Label> fourth(Label::createWithTTF("ok", "fonts/NanumGothic.ttf", 20));
    EXPECT_FALSE(third->isFontAvailable());
    EXPECT_TRUE(fourth->isFontAvailable());
    // The log was not cleared in between, so this counts one warning from before the reset and one
    // from after it. The list of missing fonts started again from empty and therefore holds the
    // name once.
    EXPECT_EQ(logLinesWith(LogLevel::Warning, "font fonts/Missing.ttf not found"), 2u);
    EXPECT_EQ(Label::getMissingFonts(), std::vector<std::string>{"fonts/Missing.ttf"});
    EXPECT_EQ(first->getFontFile(), "fonts/Missing.ttf");
    EXPECT_EQ(third->getFontFile(), "fonts/Missing.ttf");
}

TEST_F(LabelTest, CharMapSizeIsCharactersTimesGlyphWidthAndOddCharactersAreKept) {
    // 12 glyphs from '.': ". / 0 1 2 3 4 5 6 7 8 9".
    writePng("ui/numSpr.png", 12 * 44, 82);
    struct Case {
        std::string text;
        float width;
        size_t outsideWarnings;
    };
    // The picture is 12 * 44 wide, which gives 12 glyphs, from '.' (46) to '9' (57). Characters
    // outside that range still take up a glyph's width, so "12:30" is 5 * 44 = 220 wide. The
    // Korean syllable shows that characters are counted and not bytes.
    const Case cases[] = {
        {"1234", 4 * 44, 0},
        {"./09", 4 * 44, 0},
        {"", 0, 0},
        {"12:30", 5 * 44, 1},       // ':' is one past the last glyph
        {"-5", 2 * 44, 1},          // '-' is one before the first
        {"\xEC\x84\xB1" "1", 2 * 44, 1},  // a Korean syllable is one character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::Log::clear();
        RefPtr<LabelAtlas> label(LabelAtlas::create(c.text, "ui/numSpr.png", 44, 82, '.'));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->getGlyphCount(), 12);
        EXPECT_EQ(label->getString(), c.text);
        EXPECT_EQ(label->getContentSize(), Size(c.width, 82));
        EXPECT_EQ(logLinesWith(LogLevel::Warning, "outside the glyphs of ui/numSpr.png"), c.outsideWarnings);
    }

    engine::Log::clear();
    // This picture was not written, yet the size still follows from the given glyph size: 5 * 30 =
    // 150.
    RefPtr<LabelAtlas> gold(LabelAtlas::create("0", "ui/numSpr2.png", 30, 46, '.'));
    gold->setString("12345");
    EXPECT_EQ(gold->getContentSize(), Size(150, 46));
    // Without the picture the glyph range is unknown: no range warnings.
    EXPECT_EQ(gold->getGlyphCount(), 0);
    EXPECT_EQ(logLinesWith(LogLevel::Warning, "outside the glyphs"), 0u);

    // A manifest size makes the range known again.
    SizeManifest::shared().registerSize("ui/numSpr3.png", Size(12 * 30, 46));
    // The registered width of 360 divided by 30 gives 12 glyphs again, though there is no picture
    // file. '9' is the last of them, so only ':' is reported.
    RefPtr<LabelAtlas> sized(LabelAtlas::create("9:", "ui/numSpr3.png", 30, 46, '.'));
    EXPECT_EQ(sized->getGlyphCount(), 12);
    EXPECT_EQ(logLinesWith(LogLevel::Warning, "outside the glyphs of ui/numSpr3.png"), 1u);
}

}  // namespace

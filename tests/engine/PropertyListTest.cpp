/*
 * Tests the property list reader from XML text to typed values, and the helpers that turn strings
 * such as {1,2} into geometry. Tables of cases go through PropertyList::parse: valid ones must
 * give the expected tree and log no error, malformed ones an invalid, empty value and exactly one
 * error. The last test reads through FileAccess from a temporary directory. Log capture is global,
 * so the fixture switches it on and off, and the loops clear it before each case to keep the
 * counts separate.
 */
#include "engine/platform/PropertyList.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileAccess.h"

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::PlistValue;
using engine::PropertyList;
using Kind = engine::PlistValue::Kind;
namespace Log = engine::Log;

namespace {

class PropertyListTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setCapture(true);
        Log::clear();
    }
    void TearDown() override {
        Log::clear();
        Log::setCapture(false);
    }
};

// Wraps a body in the usual header, so a case shows only what it is about. Cases that test the
// header or the root itself pass raw text instead.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

// The shape the frame cache reads: frames keyed by name, then metadata.
const char* kAtlas = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<!-- written by a sheet packer -->
<plist version="1.0">
    <dict>
        <key>frames</key>
        <dict>
            <key>unit_01.png</key>
            <dict>
                <key>frame</key>
                <string>{{2,4},{64,32}}</string>
                <key>offset</key>
                <string>{-1.5,0}</string>
                <key>rotated</key>
                <true/>
                <key>sourceSize</key>
                <string>{66,34}</string>
            </dict>
            <key>btn_ok.png</key>
            <dict>
                <key>textureRect</key>
                <string>{{70,4},{40,40}}</string>
                <key>spriteOffset</key>
                <string>{0,0}</string>
                <key>textureRotated</key>
                <false/>
                <key>spriteSourceSize</key>
                <string>{40,40}</string>
            </dict>
        </dict>
        <key>metadata</key>
        <dict>
            <key>format</key>
            <integer>3</integer>
            <key>realTextureFileName</key>
            <string>ui/common.png</string>
            <key>textureFileName</key>
            <string>ui/common.png</string>
        </dict>
    </dict>
</plist>
)";

TEST_F(PropertyListTest, ReadsAnAtlasInFileOrder) {
    PlistValue root = PropertyList::parse(kAtlas, "common.plist");
    ASSERT_TRUE(root.isDict());
    const PlistValue* frames = root.find("frames");
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(frames->dictValue.size(), 2u);
    // Sorted by name, btn_ok.png would come first; finding it second shows that entries keep the
    // order of the file.
    EXPECT_EQ(frames->dictValue[0].key, "unit_01.png");
    EXPECT_EQ(frames->dictValue[1].key, "btn_ok.png");

    const PlistValue& unit = frames->dictValue[0].value;
    EXPECT_EQ(unit.find("frame")->asString(), "{{2,4},{64,32}}");
    EXPECT_EQ(unit.find("rotated")->kind, Kind::Bool);
    EXPECT_TRUE(unit.find("rotated")->boolValue);
    // The fallback is true, so a false result can come only from the value in the file.
    EXPECT_FALSE(frames->dictValue[1].value.find("textureRotated")->asBool(true));
    // The parsers return an optional, and an empty one never equals a plain value, so a failed
    // parse fails here too.
    EXPECT_EQ(engine::parseRect(unit.find("frame")->asString()), engine::Rect(2, 4, 64, 32));
    EXPECT_EQ(engine::parseVec2(unit.find("offset")->asString()), engine::Vec2(-1.5f, 0));
    EXPECT_EQ(engine::parseSize(unit.find("sourceSize")->asString()), engine::Size(66, 34));

    const PlistValue* meta = root.find("metadata");
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->find("format")->kind, Kind::Integer);
    EXPECT_EQ(meta->find("format")->intValue, 3);
    EXPECT_EQ(meta->find("realTextureFileName")->asString(), "ui/common.png");
    EXPECT_EQ(meta->find("missing"), nullptr);
    EXPECT_EQ(Log::count(LogLevel::Error), 0u);
}

TEST_F(PropertyListTest, ValidInputs) {
    struct Case {
        const char* name;
        std::string xml;
        // Returns void so that a check can use ASSERT, which then leaves only that check; the loop
        // goes on with the next case.
        std::function<void(const PlistValue&)> check;
    };
    const std::vector<Case> cases = {
        {"entities in keys and strings",
         plist("<dict><key>a&amp;b</key><string>&lt;x&gt; &quot;q&quot; &apos;s&apos; &#65;&#x263A;</string></dict>"),
         [](const PlistValue& v) {
             ASSERT_NE(v.find("a&b"), nullptr);
             // The numeric references are decimal 65, the letter A, and hexadecimal 263A, which
             // takes the three bytes E2 98 BA in UTF-8.
             EXPECT_EQ(v.find("a&b")->stringValue, "<x> \"q\" 's' A\xE2\x98\xBA");
         }},
        {"string whitespace and CDATA kept as written",
         plist("<array><string>  two  words \n</string><string><![CDATA[<not> & a tag]]></string></array>"),
         [](const PlistValue& v) {
             ASSERT_EQ(v.arrayValue.size(), 2u);
             EXPECT_EQ(v.arrayValue[0].stringValue, "  two  words \n");
             EXPECT_EQ(v.arrayValue[1].stringValue, "<not> & a tag");
         }},
        {"numbers",
         plist("<array><integer> -42 </integer><integer>+7</integer><integer>9007199254740993</integer>"
               "<real>1.5</real><real>-2e3</real><real>\n0.25\n</real></array>"),
         [](const PlistValue& v) {
             ASSERT_EQ(v.arrayValue.size(), 6u);
             EXPECT_EQ(v.arrayValue[0].intValue, -42);
             EXPECT_EQ(v.arrayValue[1].intValue, 7);
             // This is 2^53 + 1, which a double cannot hold. Parsing integers by way of a double
             // would give a number ending in 992.
             EXPECT_EQ(v.arrayValue[2].intValue, 9007199254740993LL);
             EXPECT_EQ(v.arrayValue[3].kind, Kind::Real);
             EXPECT_EQ(v.arrayValue[3].realValue, 1.5);
             EXPECT_EQ(v.arrayValue[4].realValue, -2000.0);
             // Blanks and line breaks around a number are dropped, while the string case above
             // keeps them.
             EXPECT_EQ(v.arrayValue[5].realValue, 0.25);
         }},
        {"booleans in both spellings",
         plist("<array><true/><false/><true></true><false> </false></array>"),
         [](const PlistValue& v) {
             ASSERT_EQ(v.arrayValue.size(), 4u);
             for (const PlistValue& b : v.arrayValue) EXPECT_EQ(b.kind, Kind::Bool);
             EXPECT_TRUE(v.arrayValue[0].boolValue);
             EXPECT_FALSE(v.arrayValue[1].boolValue);
             EXPECT_TRUE(v.arrayValue[2].boolValue);
             // Blanks between the tags of a boolean are accepted; other text there is an error, as
             // the malformed cases show.
             EXPECT_FALSE(v.arrayValue[3].boolValue);
         }},
        {"empty containers",
         plist("<dict><key>a</key><dict/><key>b</key><array></array><key>c</key><string/><key></key><string>e</string></dict>"),
         [](const PlistValue& v) {
             ASSERT_EQ(v.dictValue.size(), 4u);
             EXPECT_TRUE(v.find("a")->isDict());
             EXPECT_TRUE(v.find("a")->dictValue.empty());
             EXPECT_TRUE(v.find("b")->isArray());
             EXPECT_TRUE(v.find("c")->isString());
             EXPECT_EQ(v.find("c")->stringValue, "");
             EXPECT_EQ(v.find("")->stringValue, "e");
         }},
        {"comments between and inside elements",
         plist("<!-- a --><dict><!-- b --><key>k<!-- c --></key><!-- d --><string>v<!-- e -->w</string></dict><!-- f -->"),
         [](const PlistValue& v) { EXPECT_EQ(v.find("k")->stringValue, "vw"); }},
        {"a later duplicate key wins in place",
         plist("<dict><key>a</key><integer>1</integer><key>b</key><integer>2</integer><key>a</key><integer>3</integer></dict>"),
         [](const PlistValue& v) {
             // Three pairs leave two entries: the second "a" overwrites the value 1 with 3 but
             // stays at index 0, ahead of "b".
             ASSERT_EQ(v.dictValue.size(), 2u);
             EXPECT_EQ(v.dictValue[0].key, "a");
             EXPECT_EQ(v.dictValue[0].value.intValue, 3);
         }},
        {"byte order mark and a bare root",
         "\xEF\xBB\xBF<array>\r\n<string>x</string>\r\n</array>\r\n",
         [](const PlistValue& v) {
             // The input has no plist element around the array, starts with the three bytes of a
             // UTF-8 mark and ends its lines with CR LF; none of these may matter.
             ASSERT_TRUE(v.isArray());
             EXPECT_EQ(v.arrayValue.at(0).stringValue, "x");
         }},
        {"nested arrays",
         plist("<array><array><array><integer>1</integer></array></array><dict/></array>"),
         [](const PlistValue& v) {
             ASSERT_EQ(v.arrayValue.size(), 2u);
             // at() throws when an element is absent, which gtest reports as a failure, where
             // plain indexing would be undefined.
             EXPECT_EQ(v.arrayValue[0].arrayValue.at(0).arrayValue.at(0).intValue, 1);
             EXPECT_TRUE(v.arrayValue[1].isDict());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::clear();
        PlistValue v = PropertyList::parse(c.xml, c.name);
        // Stops before the check runs, since many checks dereference what find returns and would
        // meet a null pointer in an empty value.
        ASSERT_TRUE(v.isValid());
        c.check(v);
        EXPECT_EQ(Log::count(LogLevel::Error), 0u);
    }
}

TEST_F(PropertyListTest, MalformedInputsGiveAnInvalidValueAndOneError) {
    std::string deep;
    // 100,000 arrays are opened and none closed. A reader that recursed for each without a limit
    // could run out of stack; the depth has to end in an ordinary error.
    for (int i = 0; i < 100000; ++i) deep += "<array>";
    // A std::string copy, so that a case below can cut the atlas at half its length, in the middle
    // of the document.
    const std::string atlas = kAtlas;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty input", ""},
        {"only blanks and a header", "<?xml version=\"1.0\"?>\n  \n"},
        {"plain text", "frames = {}"},
        {"unterminated plist", "<plist><dict>"},
        {"empty plist", "<plist version=\"1.0\"></plist>"},
        {"self-closed plist", "<plist/>"},
        {"key without value", plist("<dict><key>a</key></dict>")},
        {"value without key", plist("<dict><string>x</string></dict>")},
        {"text inside a dict", plist("<dict>junk<key>a</key><true/></dict>")},
        {"mismatched end tag", plist("<array></dict>")},
        {"nested element in a string", plist("<string>a<b/>c</string>")},
        {"key outside a dict", plist("<key>a</key>")},
        {"unsupported element", plist("<foo/>")},
        {"bad integer", plist("<integer>12x</integer>")},
        {"empty integer", plist("<integer></integer>")},
        {"integer overflow", plist("<integer>99999999999999999999</integer>")},
        {"bad real", plist("<real>abc</real>")},
        {"text in a boolean", plist("<true>yes</true>")},
        {"unknown entity", plist("<string>a &bogus; b</string>")},
        {"bare ampersand", plist("<string>a & b</string>")},
        {"null character reference", plist("<string>&#0;</string>")},
        {"surrogate character reference", plist("<string>&#xD800;</string>")},
        {"two values in plist", plist("<string>x</string><string>y</string>")},
        {"content after the root", plist("<string>x</string>") + "trailing"},
        {"unterminated comment", "<!-- never closed <plist/>"},
        {"unterminated CDATA", plist("<string><![CDATA[abc</string>")},
        {"unterminated tag", "<plist version=\"1.0\""},
        {"cut in half", atlas.substr(0, atlas.size() / 2)},
        {"nesting far too deep", "<plist>" + deep},
    };
    for (const auto& [name, xml] : cases) {
        SCOPED_TRACE(name);
        Log::clear();
        PlistValue v = PropertyList::parse(xml, "bad.plist");
        EXPECT_FALSE(v.isValid());
        // Nothing read before the error may remain: an unterminated dictionary gives no
        // half-filled one that a caller could take for a whole.
        EXPECT_TRUE(v.dictValue.empty() && v.arrayValue.empty());
        // Exactly one: the first problem ends the parse, and the levels around it must not report
        // it again.
        ASSERT_EQ(Log::count(LogLevel::Error), 1u);
        EXPECT_TRUE(Log::contains("bad.plist"));
    }
}

TEST_F(PropertyListTest, ErrorNamesTheLine) {
    // The bad integer stands on the fourth line, counting from 1 with the plist tag as the first.
    PropertyList::parse("<plist>\n<dict>\n<key>a</key>\n<integer>x</integer>\n</dict>\n</plist>", "lines.plist");
    // Counts lines of every level, so a warning beside the error would fail here as well.
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_NE(Log::lines()[0].text.find("lines.plist: line 4"), std::string::npos) << Log::lines()[0].text;
}

TEST_F(PropertyListTest, GeometryStrings) {
    using engine::Rect;
    using engine::Vec2;
    struct PairCase {
        const char* text;
        bool ok;
        Vec2 value;
    };
    // Blanks are fine around a number but not inside one, as "{1 2,3}" shows. Values must also be
    // finite as floats: nan and inf are refused, and so is 1e39, since the largest float is about
    // 3.4e38.
    for (const PairCase& c : std::vector<PairCase>{
             {"{1,2}", true, {1, 2}},
             {" { -3.5 , 4e1 } ", true, {-3.5f, 40}},
             {"{+0.25,-0}", true, {0.25f, 0}},
             {"", false, {}},
             {"{1}", false, {}},
             {"{1,2,3}", false, {}},
             {"1,2", false, {}},
             {"{1,2", false, {}},
             {"{a,b}", false, {}},
             {"{1,2}x", false, {}},
             {"{1 2,3}", false, {}},
             {"{nan,1}", false, {}},
             {"{inf,1}", false, {}},
             {"{1e39,0}", false, {}},
             {"{{1,2},{3,4}}", false, {}},
         }) {
        SCOPED_TRACE(c.text);
        auto v = engine::parseVec2(c.text);
        // The same text goes through both parsers, which have to accept and refuse alike. A size
        // may therefore be negative, as in the -3.5 case.
        auto s = engine::parseSize(c.text);
        ASSERT_EQ(v.has_value(), c.ok);
        ASSERT_EQ(s.has_value(), c.ok);
        // A refused text leaves the optionals empty, and they must not be dereferenced.
        if (c.ok) {
            EXPECT_EQ(*v, c.value);
            EXPECT_EQ(*s, engine::Size(c.value.x, c.value.y));
        }
    }
    struct RectCase {
        const char* text;
        bool ok;
        Rect value;
    };
    // The braces and the comma between the two pairs are required, and exactly two pairs are
    // allowed. A negative origin and a zero size are valid.
    for (const RectCase& c : std::vector<RectCase>{
             {"{{0,0},{64,32}}", true, {0, 0, 64, 32}},
             {"{ { 1.5, 2 } , { 3 , 4 } }", true, {1.5f, 2, 3, 4}},
             {"{{-1,-2},{0,0}}", true, {-1, -2, 0, 0}},
             {"{1,2}", false, {}},
             {"{{1,2},{3}}", false, {}},
             {"{{1,2},{3,4}", false, {}},
             {"{{1,2}{3,4}}", false, {}},
             {"{{1,2},{3,4},{5,6}}", false, {}},
         }) {
        SCOPED_TRACE(c.text);
        auto r = engine::parseRect(c.text);
        ASSERT_EQ(r.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*r, c.value);
        }
    }
}

TEST_F(PropertyListTest, LenientReadersForAtlasFields) {
    PlistValue v = PropertyList::parse(
        plist("<array><integer>7</integer><real>3.75</real><string> 12.5 </string><string>x</string>"
              "<true/><string>true</string><integer>0</integer><integer>9999999999</integer></array>"));
    // The checks below index without bounds checking, so the count has to be right first.
    ASSERT_EQ(v.arrayValue.size(), 8u);
    const auto& a = v.arrayValue;
    EXPECT_EQ(a[0].asNumber(), 7.0);
    // The fraction is cut off, not rounded: 3.75 gives 3 and not 4.
    EXPECT_EQ(a[1].asInt(), 3);
    EXPECT_EQ(a[2].asNumber(), 12.5);
    // Text that is not a number gives the caller's fallback, here -1, which could not be mistaken
    // for a parsed value.
    EXPECT_EQ(a[3].asNumber(-1), -1);
    EXPECT_EQ(a[3].asInt(-1), -1);
    EXPECT_TRUE(a[4].asBool());
    EXPECT_TRUE(a[5].asBool());
    // A readable 0 means false and beats the fallback of true.
    EXPECT_FALSE(a[6].asBool(true));
    // 9999999999 is above 2147483647, the largest 32-bit int; the fallback comes back instead of a
    // wrapped number.
    EXPECT_EQ(a[7].asInt(-1), -1);  // out of int range
    // Numbers are not turned into text: the integer 7 gives the fallback, not "7".
    EXPECT_EQ(a[0].asString("none"), "none");
    EXPECT_EQ(v.find("x"), nullptr);  // not a dictionary
}

TEST_F(PropertyListTest, ReadsFilesThroughTheFileAccess) {
    // The process id keeps test runs that share the temporary directory from touching each other's
    // files.
    const fs::path root = fs::temp_directory_path() / ("amv_plist_" + std::to_string(::getpid()));
    fs::create_directories(root / "ui");
    {
        // The inner block closes the stream, which flushes the file to disk before it is read.
        std::ofstream out(root / "ui" / "common.plist", std::ios::binary);
        out << kAtlas;
    }
    // The file access is shared by the whole process, so roots and records from earlier tests are
    // dropped before the new root is set.
    engine::FileAccess::shared().reset();
    engine::FileAccess::shared().setAssetRoots({root.string()});

    PlistValue atlas = PropertyList::readFile("ui/common.plist");
    EXPECT_TRUE(atlas.isDict());
    EXPECT_NE(atlas.find("frames"), nullptr);

    // Missing: the file access warns and records it; the reader adds no error.
    Log::clear();
    PlistValue missing = PropertyList::readFile("ui/none.plist");
    EXPECT_FALSE(missing.isValid());
    EXPECT_EQ(Log::count(LogLevel::Error), 0u);
    EXPECT_EQ(Log::count(LogLevel::Warning), 1u);
    EXPECT_TRUE(engine::FileAccess::shared().wasMissing("ui/none.plist"));

    // Reset before the directory is deleted, so that no later test inherits a root that is gone.
    engine::FileAccess::shared().reset();
    fs::remove_all(root);
}

}  // namespace

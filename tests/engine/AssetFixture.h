/*
 * Gives a test a private folder on disk and fills it with small files, size-only PNG headers and
 * plist text, which the engine then looks up through its asset root. SetUp clears the engine's
 * shared caches and records before it reads the live object count, and TearDown clears them again
 * before it compares, so both readings start from emptied caches. Tests derived from this fixture
 * must call its SetUp and TearDown if they override them.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/2d/Label.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/Texture.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/FileAccess.h"
#include "engine/ui/WebView.h"
#include "support/Harness.h"

namespace engine_test {

// An engine test whose only asset root is its own temporary folder. Teardown
// empties the picture and frame caches and checks that nothing the test made is
// still alive.
class AssetTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::random_device rd;
        _root = std::filesystem::temp_directory_path() /
                ("amv-assets-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(_root);
        resetAssets();
        engine::FileAccess::shared().setAssetRoots({_root.string()});
        // Read after resetAssets, so objects cached by an earlier test do not raise the baseline
        // and hide a leak in this one.
        _liveAtStart = engine::Ref::liveObjects();
    }

    void TearDown() override {
        EngineTest::TearDown();
        resetAssets();
        // Objects still held by the autorelease pool would count as alive, so the pool is emptied
        // after the caches and before the comparison.
        engine::AutoreleasePool::drain();
        EXPECT_EQ(engine::Ref::liveObjects(), _liveAtStart) << "engine objects outlived the test";
        std::error_code ec;
        // The error_code overload reports a failed delete through ec instead of throwing out of
        // TearDown.
        std::filesystem::remove_all(_root, ec);
    }

    static void resetAssets() {
        engine::SpriteFrameCache::getInstance()->reset();
        engine::TextureCache::getInstance()->reset();
        engine::SizeManifest::shared().reset();
        engine::Label::resetFontRecord();
        engine::WebView::resetLoadRecord();
    }

    void writeFile(const std::string& relative, const std::string& content) {
        std::filesystem::path path = _root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
    }

    // Signature and IHDR chunk only: enough for the size, no pixels.
    static std::string pngHeader(uint32_t width, uint32_t height) {
        std::string b("\x89PNG\r\n\x1a\n", 8);
        auto be32 = [&b](uint32_t v) {
            // Writes the highest byte first, as PNG requires: 13 becomes 00 00 00 0d.
            for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<char>((v >> shift) & 0xff));
        };
        be32(13);
        b += "IHDR";
        be32(width);
        be32(height);
        // The explicit length keeps the three zero bytes; built from the literal alone, the string
        // would end after two bytes.
        b += std::string("\x08\x06\x00\x00\x00", 5);
        be32(0);  // CRC, never checked
        return b;
    }

    void writePng(const std::string& relative, uint32_t width, uint32_t height) {
        writeFile(relative, pngHeader(width, height));
    }

    static std::string plist(const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
    }

    static size_t logLinesWith(engine::LogLevel level, const std::string& fragment) {
        size_t n = 0;
        for (const auto& line : engine::Log::lines())
            if (line.level == level && line.text.find(fragment) != std::string::npos) ++n;
        return n;
    }

    std::filesystem::path _root;
    long _liveAtStart = 0;
};

}  // namespace engine_test

#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

// Pixel layout a texture is said to be loaded with. Nothing is converted; the
// game only switches the setting around its big sheets and tests read it back.
enum class PixelFormat { RGBA8888, RGBA4444 };

const char* pixelFormatName(PixelFormat format);

// Sizes for pictures and frames that are not there yet, so that layouts and hit
// tests see real sizes before the art exists. Names are matched exactly: a
// picture by the path it is loaded with ("ui/numSpr.png"), a frame by its frame
// name ("btn_ok.png").
//
// Entries come from tests (registerSize) or from a manifest file: an XML
// property list whose root dictionary maps each name to a "{w,h}" string, for
// example <key>ui/numSpr.png</key><string>{528,82}</string>. The default file,
// kDefaultFile at an asset root (or in the archive), is read by the first
// look-up that finds it; its absence is silent. Registered sizes win over the
// file's.
class SizeManifest {
public:
    static constexpr const char* kDefaultFile = "placeholder_sizes.plist";
    static constexpr float kDefaultSide = 64.0f;

    static SizeManifest& shared();

    void registerSize(const std::string& name, const Size& size);
    // Reads a manifest file through the file access; false when it is missing or
    // not a dictionary. Bad entries are skipped with a warning.
    bool loadFile(const std::string& path);
    // The size for a name, if any.
    bool lookup(const std::string& name, Size& out);
    // The registered size, else the default 64 x 64.
    Size placeholderSize(const std::string& name);
    // Tests: forget everything, including whether the default file was read.
    void reset();

private:
    void loadDefaultOnce();
    std::map<std::string, Size> _registered;
    std::map<std::string, Size> _fromFile;
    bool _defaultLoaded = false;
};

// A picture known by its header only: one texture pixel is one point.
class Texture : public Ref {
public:
    ~Texture() override;

    const std::string& getPath() const { return _path; }
    Size getContentSize() const { return _size; }
    int getPixelsWide() const { return static_cast<int>(_size.width); }
    int getPixelsHigh() const { return static_cast<int>(_size.height); }
    PixelFormat getPixelFormat() const { return _format; }
    // True when the picture was missing or unreadable.
    bool isPlaceholder() const { return _placeholder; }
    // Real pictures, and placeholders whose size came from the size manifest.
    bool hasKnownSize() const { return _knownSize; }

    // The default format, kept by the texture cache.
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

    // A stand-in texture that belongs to nobody (frame placeholders use it).
    // Autoreleased.
    static Texture* createPlaceholder(const std::string& name, const Size& size, bool knownSize);

    // Reads width and height from PNG (IHDR) or JPEG (SOF) bytes. False when the
    // data is neither or the header is cut short.
    static bool readPictureSize(const std::vector<unsigned char>& bytes, int& width, int& height);

private:
    friend class TextureCache;
    Texture() = default;

    std::string _path;
    Size _size;
    PixelFormat _format = PixelFormat::RGBA8888;
    bool _placeholder = false;
    bool _knownSize = true;
};

// Process-wide texture store, keyed by the path the picture was asked for.
class TextureCache {
public:
    static TextureCache* getInstance();
    // Tests: frees the cache (reset() first).
    static void destroyInstance();

    // Get or add. Never null: a missing or unreadable picture gives a placeholder
    // of the manifest's or the default size, logged and recorded as missing.
    // The cache keeps the reference; callers retain what they keep.
    Texture* addImage(const std::string& path);
    // Null when the path was never added (or was removed since).
    Texture* getTextureForKey(const std::string& path) const;
    // Drops the entries nobody but the cache holds.
    void removeUnusedTextures();
    void removeTexture(Texture* texture);
    void removeAllTextures();
    size_t getTextureCount() const { return _textures.size(); }

    void setDefaultPixelFormat(PixelFormat format);
    PixelFormat getDefaultPixelFormat() const { return _defaultFormat; }
    struct FormatSwitch {
        PixelFormat format;
        long frame;  // director frame index at the call (0 without a director)
    };
    // Every call of setDefaultPixelFormat, in order.
    const std::vector<FormatSwitch>& getPixelFormatSwitches() const { return _switches; }

    // Paths that gave placeholders, once each, in order of the first miss.
    const std::vector<std::string>& getMissingTextures() const { return _missing; }
    bool wasMissing(const std::string& path) const;

    // Tests: releases every entry, forgets the records and restores RGBA8888.
    void reset();

private:
    TextureCache() = default;
    ~TextureCache();
    void noteMissing(const std::string& path);

    std::map<std::string, Texture*> _textures;
    // The entry added or found last: a battle asks for the same arrow picture
    // tens of thousands of times. Every erase forgets it.
    const std::pair<const std::string, Texture*>* _last = nullptr;
    PixelFormat _defaultFormat = PixelFormat::RGBA8888;
    std::vector<FormatSwitch> _switches;
    std::vector<std::string> _missing;
};

}  // namespace engine

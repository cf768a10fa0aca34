/*
 * Learns a picture's size from its PNG or JPEG header and keeps one reference-counted texture per
 * path, without decoding pixels. A request to the cache reads the file and parses its header; when
 * either step fails, the size manifest is asked for the path and 64 x 64 is the last resort, so
 * the caller still gets a texture to lay out with. The manifest prefers registered sizes to those
 * from property lists. The default pixel format lives in the cache, and the static texture
 * functions reach it there.
 */
#include "engine/2d/Texture.h"

#include <algorithm>

#include "engine/2d/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/FileAccess.h"
#include "engine/platform/PropertyList.h"

namespace engine {

const char* pixelFormatName(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8888: return "RGBA8888";
        case PixelFormat::RGBA4444: return "RGBA4444";
    }
    // Reached only by a value cast from outside the enumeration.
    return "?";
}

// --- size manifest -----------------------------------------------------------

SizeManifest& SizeManifest::shared() {
    static SizeManifest instance;
    return instance;
}

void SizeManifest::registerSize(const std::string& name, const Size& size) {
    if (size.width < 0 || size.height < 0) {
        logError("SizeManifest: negative size for %s clamped to 0", name.c_str());
    }
    // A later registration of the same name replaces the earlier one.
    _registered[name] = Size(std::max(0.0f, size.width), std::max(0.0f, size.height));
}

// Adds to the sizes already read: a name found again takes the newer size, the other names stay. A
// root that is not valid at all fails without a warning here.
bool SizeManifest::loadFile(const std::string& path) {
    PlistValue root = PropertyList::readFile(path);
    if (!root.isDict()) {
        if (root.isValid()) logWarning("SizeManifest: %s is not a dictionary; ignored", path.c_str());
        return false;
    }
    for (const PlistEntry& entry : root.dictValue) {
        std::optional<Size> size = parseSize(entry.value.asString());
        if (!size || size->width < 0 || size->height < 0) {
            logWarning("SizeManifest: bad size for %s in %s; skipped", entry.key.c_str(), path.c_str());
            continue;
        }
        // Zero passes the check above, so a {0,0} entry counts as a known size.
        _fromFile[entry.key] = *size;
    }
    return true;
}

void SizeManifest::loadDefaultOnce() {
    if (_defaultLoaded) return;
    // fullPath answers the path itself when nothing has the file, without the
    // miss being logged: the manifest is optional. Until it is found it is
    // looked for again, so a look-up made before the asset roots are set does
    // not hide it for good (look-ups only happen when a placeholder is made).
    FileAccess& files = FileAccess::shared();
    if (files.fullPath(kDefaultFile) == kDefaultFile) return;
    // Set before the read and whatever it answers, so a malformed default file is warned about
    // once and not at each later look-up.
    _defaultLoaded = true;
    loadFile(kDefaultFile);
}

// The default file is looked for only when the name is not registered. On false, out is left as it
// was, so the caller supplies its own fallback.
bool SizeManifest::lookup(const std::string& name, Size& out) {
    auto reg = _registered.find(name);
    if (reg != _registered.end()) {
        out = reg->second;
        return true;
    }
    loadDefaultOnce();
    auto file = _fromFile.find(name);
    if (file != _fromFile.end()) {
        out = file->second;
        return true;
    }
    return false;
}

Size SizeManifest::placeholderSize(const std::string& name) {
    Size size;
    if (lookup(name, size)) return size;
    return Size(kDefaultSide, kDefaultSide);
}

void SizeManifest::reset() {
    _registered.clear();
    _fromFile.clear();
    _defaultLoaded = false;
}

// --- texture -----------------------------------------------------------------

Texture::~Texture() = default;

void Texture::setDefaultAlphaPixelFormat(PixelFormat format) {
    TextureCache::getInstance()->setDefaultPixelFormat(format);
}

PixelFormat Texture::getDefaultAlphaPixelFormat() { return TextureCache::getInstance()->getDefaultPixelFormat(); }

Texture* Texture::createPlaceholder(const std::string& name, const Size& size, bool knownSize) {
    auto* texture = new Texture();
    texture->_path = name;
    texture->_size = size;
    texture->_format = getDefaultAlphaPixelFormat();
    texture->_placeholder = true;
    texture->_knownSize = knownSize;
    texture->autorelease();
    return texture;
}

namespace {

uint32_t readBE32(const unsigned char* p) {
    // Each byte is widened before its shift: as a plain int, a first byte of 0x80 or more would
    // overflow at 24 bits. The bytes 00 00 02 10 give 528.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint32_t readBE16(const unsigned char* p) { return (uint32_t(p[0]) << 8) | uint32_t(p[1]); }

bool readPng(const std::vector<unsigned char>& b, int& width, int& height) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of type, 4 of
    // width and 4 of height. The fixed offsets below rely on this check.
    if (b.size() < 24 || !std::equal(kSignature, kSignature + 8, b.begin())) return false;
    // The first chunk must be IHDR: length, type, then width and height.
    if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return false;
    uint32_t w = readBE32(&b[16]);
    uint32_t h = readBE32(&b[20]);
    // PNG caps both at 2^31 - 1; anything past that is a damaged header.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Walks the marker segments from the start until a frame header gives the size. Width and height
// are written only on success.
bool readJpeg(const std::vector<unsigned char>& b, int& width, int& height) {
    if (b.size() < 4 || b[0] != 0xff || b[1] != 0xd8) return false;
    size_t pos = 2;
    // Four bytes cover a marker and its length field. Each pass moves forward by at least one
    // byte, so damaged data cannot keep the loop going.
    while (pos + 4 <= b.size()) {
        if (b[pos] != 0xff) return false;
        unsigned char marker = b[pos + 1];
        if (marker == 0xff) {  // fill byte
            ++pos;
            continue;
        }
        // Markers without a length field.
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {
            pos += 2;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda) return false;  // end or scan before any frame header
        uint32_t length = readBE16(&b[pos + 2]);
        // The length counts its own two bytes, so a smaller value is malformed.
        if (length < 2) return false;
        // The frame headers lie in 0xc0 to 0xcf, but 0xc4 (Huffman tables), 0xc8 (reserved) and
        // 0xcc (arithmetic coding conditions) share that range and hold no size.
        bool isFrameHeader = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (isFrameHeader) {
            // length, precision, height, width
            if (length < 7 || pos + 9 > b.size()) return false;
            uint32_t h = readBE16(&b[pos + 5]);
            uint32_t w = readBE16(&b[pos + 7]);
            if (w == 0 || h == 0) return false;
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            return true;
        }
        // The length leaves out the two marker bytes. A segment at 2 with length 16 puts the next
        // marker at 20.
        pos += 2 + length;
    }
    return false;
}

}  // namespace

bool Texture::readPictureSize(const std::vector<unsigned char>& bytes, int& width, int& height) {
    return readPng(bytes, width, height) || readJpeg(bytes, width, height);
}

// --- texture cache -------------------------------------------------------------

namespace {
// A plain pointer and not a local static, so that the cache can be destroyed and the next
// getInstance() makes a new one.
TextureCache* gTextureCache = nullptr;
}

TextureCache* TextureCache::getInstance() {
    if (!gTextureCache) gTextureCache = new TextureCache();
    return gTextureCache;
}

void TextureCache::destroyInstance() {
    delete gTextureCache;
    gTextureCache = nullptr;
}

TextureCache::~TextureCache() { removeAllTextures(); }

Texture* TextureCache::addImage(const std::string& path) {
    if (_last && _last->first == path) return _last->second;
    auto found = _textures.find(path);
    if (found != _textures.end()) {
        // Keeping a pointer to the entry works because a map does not move its elements on
        // insertion; only erasing the entry invalidates it.
        _last = &*found;
        return found->second;
    }

    auto* texture = new Texture();
    texture->_path = path;
    texture->_format = _defaultFormat;

    std::vector<unsigned char> bytes;
    int width = 0;
    int height = 0;
    FileAccess& files = FileAccess::shared();
    // A real picture leaves the placeholder flag false and the known-size flag true, as the
    // members start.
    if (files.read(path, bytes) && Texture::readPictureSize(bytes, width, height)) {
        texture->_size = Size(static_cast<float>(width), static_cast<float>(height));
    } else {
        Size size;
        bool known = SizeManifest::shared().lookup(path, size);
        if (!known) size = Size(SizeManifest::kDefaultSide, SizeManifest::kDefaultSide);
        texture->_size = size;
        texture->_placeholder = true;
        texture->_knownSize = known;
        if (bytes.empty())
            logWarning("TextureCache: picture %s is missing; placeholder %gx%g", path.c_str(), size.width,
                       size.height);
        else
            logWarning("TextureCache: cannot read the size of %s (not a PNG or JPEG); placeholder %gx%g",
                       files.fullPath(path).c_str(), size.width, size.height);
        noteMissing(path);
    }
    // Placeholders are stored like real pictures, so a missing file is neither read nor logged
    // again while its entry stays. The entry takes over the reference the texture was created
    // with.
    _last = &*_textures.emplace(path, texture).first;
    return texture;
}

Texture* TextureCache::getTextureForKey(const std::string& path) const {
    auto found = _textures.find(path);
    return found == _textures.end() ? nullptr : found->second;
}

void TextureCache::removeUnusedTextures() {
    // Releasing a texture frees nothing else the cache holds, so one pass is enough.
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 is the cache's own reference.
        if (it->second->getReferenceCount() == 1) {
            Texture* texture = it->second;
            _last = nullptr;
            // The texture pointer was copied out first, since erasing destroys the entry; erase
            // also gives the next position to go on from.
            it = _textures.erase(it);
            texture->release();
        } else {
            ++it;
        }
    }
}

// Searches by pointer, not by path. A texture the cache does not hold is left alone, as there is
// no reference of the cache's to give up; one held elsewhere lives on, but a later request for its
// path makes a new object.
void TextureCache::removeTexture(Texture* texture) {
    if (!texture) return;
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            _last = nullptr;
            _textures.erase(it);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeAllTextures() {
    std::map<std::string, Texture*> textures;
    _last = nullptr;
    // The entries move to a local map first, so the cache is already empty while the textures are
    // released.
    textures.swap(_textures);
    for (auto& entry : textures) entry.second->release();
}

// Applies to textures made from now on; those in the cache keep their format. The call is recorded
// even when the format does not change.
void TextureCache::setDefaultPixelFormat(PixelFormat format) {
    _defaultFormat = format;
    Director* director = Director::peekInstance();
    _switches.push_back({format, director ? director->getFrameIndex() : 0});
}

bool TextureCache::wasMissing(const std::string& path) const {
    return std::find(_missing.begin(), _missing.end(), path) != _missing.end();
}

// The record outlives the entry: removing textures does not clear it, only reset() does.
void TextureCache::noteMissing(const std::string& path) {
    if (!wasMissing(path)) _missing.push_back(path);
}

void TextureCache::reset() {
    removeAllTextures();
    // Assigned directly, since setDefaultPixelFormat() would record a switch. The size manifest is
    // separate and keeps its entries.
    _defaultFormat = PixelFormat::RGBA8888;
    _switches.clear();
    _missing.clear();
}

}  // namespace engine

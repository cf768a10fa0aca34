// Feeds arbitrary bytes to the UTF-8 / UTF-16 conversions, as UTF-8 text and
// as UTF-16 units. The output is always well-formed and round-trips.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/base/TextUtils.h"

using engine::TextUtils::utf16Length;
using engine::TextUtils::utf16ToUtf8;
using engine::TextUtils::utf8ToUtf16;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view utf8(reinterpret_cast<const char*>(data), size);
    std::u16string units = utf8ToUtf16(utf8);
    if (utf16Length(utf8) != units.size()) fuzz::fail("utf16", "length differs from the conversion");
    std::string clean = utf16ToUtf8(units);
    if (utf8ToUtf16(clean) != units) fuzz::fail("utf16", "well-formed text does not round-trip");
    if (utf16ToUtf8(utf8ToUtf16(clean)) != clean) fuzz::fail("utf16", "conversion is not stable");

    std::u16string raw(size / 2, u'\0');
    if (!raw.empty()) std::memcpy(raw.data(), data, raw.size() * 2);
    std::string fromRaw = utf16ToUtf8(raw);
    if (utf16ToUtf8(utf8ToUtf16(fromRaw)) != fromRaw) fuzz::fail("utf16", "converted units are not well-formed");
    return 0;
}

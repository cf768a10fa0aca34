// Feeds arbitrary format texts to the checked formatter, with the arguments
// the text asks for and with ones it does not. A text that does not match
// its arguments comes back unchanged.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/base/TextUtils.h"

using engine::ArgKind;
using engine::FormatArg;

namespace {

FormatArg argOf(ArgKind kind, int n) {
    switch (kind) {
        case ArgKind::Int: return FormatArg(n * 7919 - 40000);
        case ArgKind::Real: return FormatArg(n * 1.5e10 - 3.25);
        case ArgKind::String: return FormatArg(std::string("text\xE2\x98\xBA%s%d"));
    }
    return FormatArg(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::bootQuietly();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::ConversionScan scan = engine::TextUtils::scanConversions(text);
    std::vector<FormatArg> fitting;
    for (size_t i = 0; i < scan.kinds.size(); ++i) fitting.push_back(argOf(scan.kinds[i], int(i)));
    engine::TextUtils::formatChecked(text, scan.kinds, fitting);

    // One argument too many, of the wrong kind: the text comes back as it is.
    std::vector<ArgKind> wrong = scan.kinds;
    wrong.push_back(ArgKind::String);
    std::vector<FormatArg> wrongArgs = fitting;
    wrongArgs.push_back(FormatArg(1));
    if (engine::TextUtils::formatChecked(text, wrong, wrongArgs) != text)
        fuzz::fail("format checked", "a mismatched call changed the text");
    engine::Log::clear();
    return 0;
}

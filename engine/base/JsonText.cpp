#include "engine/base/JsonText.h"

#include <rapidjson/error/en.h>

#include "engine/base/Log.h"

namespace engine::JsonText {

bool parseInPlace(std::string& text, rapidjson::Document& doc, const std::string& source) {
    // Editors on some systems save a byte-order mark; it is not JSON.
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // The in-place parser stops at a NUL byte and would take what stands before it.
    if (size_t nul = text.find('\0'); nul != std::string::npos) {
        logWarning("%s: not valid JSON at offset %zu (a NUL byte)", source.c_str(), nul);
        return false;
    }
    doc.ParseInsitu<rapidjson::kParseIterativeFlag>(text.data() + start);
    if (doc.HasParseError()) {
        logWarning("%s: not valid JSON at offset %zu (%s)", source.c_str(), doc.GetErrorOffset() + start,
                   rapidjson::GetParseError_En(doc.GetParseError()));
        return false;
    }
    return true;
}

}  // namespace engine::JsonText

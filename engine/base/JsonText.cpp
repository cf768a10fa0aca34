#include "engine/base/JsonText.h"

#include <rapidjson/error/en.h>

namespace engine::JsonText {

std::string parseInPlace(std::string& text, rapidjson::Document& doc) {
    // Editors on some systems save a byte-order mark; it is not JSON.
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // The in-place parser stops at a NUL byte and would take what stands before it.
    if (size_t nul = text.find('\0'); nul != std::string::npos)
        return "not valid JSON at offset " + std::to_string(nul) + " (a NUL byte)";
    doc.ParseInsitu<rapidjson::kParseIterativeFlag>(text.data() + start);
    if (doc.HasParseError())
        return "not valid JSON at offset " + std::to_string(doc.GetErrorOffset() + start) + " (" +
               rapidjson::GetParseError_En(doc.GetParseError()) + ")";
    return {};
}

}  // namespace engine::JsonText

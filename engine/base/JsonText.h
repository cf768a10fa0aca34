#pragma once

#include <string>

#include <rapidjson/document.h>

namespace engine {

// Every JSON the program reads from outside goes through here: rapidjson's
// iterative parser, so a deeply nested file costs heap, never stack.
namespace JsonText {

// Parses text in place (the document's strings point into it, so text must
// outlive doc). A UTF-8 byte-order mark is skipped. On failure one warning
// "<source>: not valid JSON at offset N (reason)" and false.
bool parseInPlace(std::string& text, rapidjson::Document& doc, const std::string& source);

}  // namespace JsonText

}  // namespace engine

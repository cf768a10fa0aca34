#pragma once

#include <string>

#include <rapidjson/document.h>

namespace engine {

// Every JSON the program reads from outside goes through here: rapidjson's
// iterative parser, so a deeply nested file costs heap, never stack.
namespace JsonText {

// Parses text in place (the document's strings point into it, so text must
// outlive doc). A UTF-8 byte-order mark is skipped. Returns "" on success,
// else the problem ("not valid JSON at offset N (reason)") for the caller's log.
std::string parseInPlace(std::string& text, rapidjson::Document& doc);

}  // namespace JsonText

}  // namespace engine

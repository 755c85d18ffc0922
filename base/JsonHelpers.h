// Parsing JSON text with jsoncpp's default reader.
#pragma once
#include <json/value.h>

#include <string>

namespace us {

// True when the whole text is one valid JSON document (comments allowed, any
// value as root). On false, root holds whatever was built; do not read it.
bool ParseJson(const std::string& text, Json::Value& root);

}  // namespace us

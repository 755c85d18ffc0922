// jsoncpp with its default features.
#include "base/JsonHelpers.h"

#include <json/reader.h>

namespace us {

bool ParseJson(const std::string& text, Json::Value& root) {
    Json::Reader reader;
    return reader.parse(text, root);
}

}  // namespace us

// jsoncpp with its default features.
#include "base/JsonHelpers.h"

#include <json/reader.h>

#include <exception>

namespace us {

bool ParseJson(const std::string& text, Json::Value& root) {
    Json::Reader reader;
    // The reader throws on input nested beyond its depth limit: that is
    // unparsable text like any other, not a reason to end the client.
    try {
        return reader.parse(text, root);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace us

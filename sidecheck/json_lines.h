// sidecheck's report for machines: JSON Lines, one object a line. A path is
// {"text": "..."} when it is valid UTF-8 and {"bytes": "<base64>"} when it is
// not, so that every path is recovered byte for byte; other text (a tool's
// words, a reason) is a JSON string, with U+FFFD for each byte that is not
// UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sidecheck {

// True when `text` is UTF-8 that a JSON string can hold (no surrogate).
bool isValidUtf8(const std::string& text);
// `bytes` in base64 (RFC 4648, with padding).
std::string base64(const std::string& bytes);

// Builds one object, key by key, in the order they are added.
class JsonObject {
public:
    JsonObject& string(const char* key, const std::string& value);
    JsonObject& path(const char* key, const std::string& value);
    JsonObject& paths(const char* key, const std::vector<std::string>& values);
    JsonObject& number(const char* key, std::size_t value);
    JsonObject& object(const char* key, const JsonObject& value);
    // The object, without a line end.
    std::string text() const { return text_ + "}"; }

private:
    void key(const char* name);
    std::string text_ = "{";
};

}  // namespace sidecheck

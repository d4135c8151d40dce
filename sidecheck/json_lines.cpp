/*
 * Builds JSON objects as text, appending each member to one growing string. Member names, plain
 * strings and the text form of paths go through the same quoting, which escapes or replaces what
 * JSON cannot hold. A path is first tested with the character check that quoting uses, so one
 * written as text never has a character replaced; other paths go out as base64.
 */
#include "sidecheck/json_lines.h"

#include <cstdint>

#include "platform/unicode.h"

namespace sidecheck {
namespace {

// Whether the character at `text[at]` is one a JSON string can hold, and its
// length; a byte that starts none is 1 long.
bool validAt(const std::string& text, std::size_t at, std::size_t& length) {
    char32_t value = 0;
    if (!platform::decodeCharacter(text, at, value, length)) {
        // Callers advance by this length even on failure, so it must not be 0 or their loops would
        // not end.
        length = 1;
        return false;
    }
    return !platform::isSurrogate(value);
}

// `text` as a JSON string, quotes included.
std::string quoted(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20 || c == 0x7F) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
            ++at;
            continue;
        }
        std::size_t length = 1;
        out += validAt(text, at, length) ? text.substr(at, length) : std::string("\xEF\xBF\xBD");
        at += length;
    }
    return out + "\"";
}

// A path's value: its text where it is UTF-8, else its bytes in base64.
std::string pathValue(const std::string& value) {
    // Base64 digits need no escaping, so they go between the quotes as they are. An empty path
    // counts as valid and gives {"text":""}.
    return isValidUtf8(value) ? "{\"text\":" + quoted(value) + "}" : "{\"bytes\":\"" + base64(value) + "\"}";
}

}  // namespace

bool isValidUtf8(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        if (!validAt(text, at, length)) return false;
        at += length;
    }
    return true;
}

std::string base64(const std::string& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t left = bytes.size() - at;
        // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the
        // rest of the group.
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 16;
        if (left > 1) group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
        if (left > 2) group |= static_cast<unsigned char>(bytes[at + 2]);
        out += kDigits[(group >> 18) & 63];
        out += kDigits[(group >> 12) & 63];
        // The two bytes "Ma" make the group 0x4D6100, whose digits 19, 22 and 4 give "TWE", and
        // the missing third byte gives "=".
        out += left > 1 ? kDigits[(group >> 6) & 63] : '=';
        out += left > 2 ? kDigits[group & 63] : '=';
    }
    return out;
}

void JsonObject::key(const char* name) {
    // A size of 1 means only the opening brace is there, so the first member gets no comma.
    // Repeated names are not detected.
    if (text_.size() > 1) text_ += ",";
    text_ += quoted(name) + ":";
}

JsonObject& JsonObject::string(const char* key, const std::string& value) {
    // The parameter hides the method of the same name, hence this->.
    this->key(key);
    text_ += quoted(value);
    return *this;
}

JsonObject& JsonObject::path(const char* key, const std::string& value) {
    this->key(key);
    text_ += pathValue(value);
    return *this;
}

JsonObject& JsonObject::paths(const char* key, const std::vector<std::string>& values) {
    this->key(key);
    text_ += "[";
    // An empty list leaves [].
    for (std::size_t i = 0; i < values.size(); ++i) text_ += (i == 0 ? "" : ",") + pathValue(values[i]);
    text_ += "]";
    return *this;
}

JsonObject& JsonObject::number(const char* key, std::size_t value) {
    this->key(key);
    text_ += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::object(const char* key, const JsonObject& value) {
    this->key(key);
    // This copies the closed text of value, so members added to value later do not appear here.
    text_ += value.text();
    return *this;
}

}  // namespace sidecheck

#include "platform/quoted_name.h"

#include <cstdio>

#include "platform/directory_search.h"
#include "platform/unicode.h"

namespace platform {
namespace {

// True for a character that a quoted name shows by its value (\uXXXX).
bool shownByValue(char32_t value) {
    return (value >= 0x80 && value <= 0x9F) || isDirectionControl(value) || value == 0x2028 || value == 0x2029 ||
           isSurrogate(value);
}

// The short escape of an ASCII byte ("\\n" for a line end), or nullptr.
const char* shortEscape(unsigned char byte) {
    switch (byte) {
    case '\n':
        return "\\n";
    case '\t':
        return "\\t";
    case '\r':
        return "\\r";
    case '\a':
        return "\\a";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\v':
        return "\\v";
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    default:
        return nullptr;
    }
}

bool isControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

void appendOctal(std::string& out, unsigned char byte) {
    char text[5];
    std::snprintf(text, sizeof text, "\\%03o", static_cast<unsigned>(byte));
    out += text;
}

}  // namespace

bool isDirectionControl(char32_t value) {
    return value == 0x061C || value == 0x200E || value == 0x200F || (value >= 0x202A && value <= 0x202E) ||
           (value >= 0x2066 && value <= 0x2069);
}

std::string quotedName(const std::string& name) {
    std::string out = "\"";
    bool escaped = false;
    for (std::size_t at = 0; at < name.size();) {
        const auto byte = static_cast<unsigned char>(name[at]);
        char32_t value = 0;
        std::size_t length = 1;
        if (!decodeNameCharacter(name, at, value, length)) {
            appendOctal(out, byte);
            escaped = true;
            at += 1;
            continue;
        }
        if (length == 1 && shortEscape(byte) != nullptr) {
            out += shortEscape(byte);
            // Where a backslash separates folders (Windows), it alone
            // makes no quotes; within quotes it is escaped like any other.
            if (byte != '\\' || !isFolderSeparator('\\')) escaped = true;
        } else if (length == 1 && isControlByte(byte)) {
            appendOctal(out, byte);
            escaped = true;
        } else if (shownByValue(value)) {
            char text[8];
            std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(value));
            out += text;
            escaped = true;
        } else {
            out.append(name, at, length);
        }
        at += length;
    }
    if (!escaped) return name;
    out += '"';
    return out;
}

}  // namespace platform

#include "sideview/html_text.h"

#include <cstdio>

#include "platform/quoted_name.h"
#include "platform/unicode.h"

namespace sideview {
namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
const char kEllipsis[] = "\xE2\x80\xA6";     // U+2026

// The length of the valid UTF-8 sequence at `at`, or 0 when the byte there
// does not start one. Only the shortest form of each character is valid, and
// no surrogate or value past U+10FFFF.
std::size_t sequenceLength(const unsigned char* at, std::size_t left) {
    const unsigned char lead = at[0];
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong form
        if (lead == 0xED) high = 0x9F;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // no overlong form
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (left < length || at[1] < low || at[1] > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (at[i] < 0x80 || at[i] > 0xBF) return 0;
    }
    return length;
}

}  // namespace

void appendText(std::string& out, const std::string& bytes, std::size_t maxCharacters) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t characters = 0;
    for (std::size_t i = 0; i < size;) {
        if (characters == maxCharacters) {
            out += kEllipsis;
            return;
        }
        ++characters;
        const unsigned char byte = data[i];
        const std::size_t length = sequenceLength(data + i, size - i);
        std::size_t decoded = 0;
        if (length == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        if (length == 1) {
            switch (byte) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    out += kReplacement;
                } else {
                    out += static_cast<char>(byte);
                }
            }
        } else if (byte == 0xC2 && data[i + 1] <= 0x9F) {
            out += kReplacement;  // a C1 control character
        } else if (char32_t value = 0;
                   platform::decodeCharacter(bytes, i, value, decoded) && platform::isDirectionControl(value)) {
            // Shown, not obeyed: it cannot turn the text around it.
            char text[8];
            std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(value));
            out += text;
        } else {
            out.append(bytes, i, length);
        }
        i += length;
    }
}

std::string pageText(const std::string& bytes, std::size_t maxCharacters) {
    std::string out;
    appendText(out, bytes, maxCharacters);
    return out;
}

}  // namespace sideview

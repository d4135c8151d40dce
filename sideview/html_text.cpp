#include "sideview/html_text.h"

#include <cstdio>

#include "platform/quoted_name.h"
#include "platform/unicode.h"

namespace sideview {
namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
const char kEllipsis[] = "\xE2\x80\xA6";     // U+2026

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
        // A byte that starts no character, and a surrogate (which a page
        // cannot hold), each show as U+FFFD.
        char32_t value = 0;
        std::size_t length = 1;
        if (!platform::decodeCharacter(bytes, i, value, length) || platform::isSurrogate(value)) {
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
        } else if (platform::isDirectionControl(value)) {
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

#include "sideview/html_text.h"

#include <algorithm>
#include <cstdio>

#include "platform/quoted_name.h"
#include "platform/unicode.h"

namespace sideview {
namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
const char kEllipsis[] = "\xE2\x80\xA6";     // U+2026

// The bytes that stand for themselves: printable ASCII but for the five
// characters that mean something in HTML.
struct PlainBytes {
    unsigned char plain[256] = {};
    constexpr PlainBytes() {
        for (int byte = 0x20; byte < 0x7F; ++byte) plain[byte] = 1;
        for (char special : {'&', '<', '>', '"', '\''}) plain[static_cast<unsigned char>(special)] = 0;
    }
};
constexpr PlainBytes kPlain;

bool plain(unsigned char byte) { return kPlain.plain[byte] != 0; }

// Whether the eight bytes at `bytes` are all plain: looked up together,
// with no branch for each byte.
bool plainEight(const unsigned char* bytes) {
    const unsigned char* p = kPlain.plain;
    return (p[bytes[0]] & p[bytes[1]] & p[bytes[2]] & p[bytes[3]] & p[bytes[4]] & p[bytes[5]] & p[bytes[6]] &
            p[bytes[7]]) != 0;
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
        // Plain bytes are most of what the page writes (the data of its
        // paths is nothing else): a run of them goes at once, looked at
        // eight at a time while it lasts.
        if (plain(data[i])) {
            const std::size_t most = std::min(size - i, maxCharacters - characters);
            std::size_t run = 1;
            while (run + 8 <= most && plainEight(data + i + run)) run += 8;
            while (run < most && plain(data[i + run])) ++run;
            out.append(bytes, i, run);
            characters += run;
            i += run;
            continue;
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
                out += kReplacement;  // a control character: every other is plain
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

void appendName(std::string& out, const std::string& bytes) {
    // The bytes after which a name may wrap are ASCII: no character of
    // more bytes is ever cut in two.
    std::size_t from = 0;
    for (std::size_t at = bytes.find_first_of("_/.\\"); at != std::string::npos && at + 1 < bytes.size();
         at = bytes.find_first_of("_/.\\", at + 1)) {
        appendText(out, bytes.substr(from, at + 1 - from));
        out += "<wbr>";
        from = at + 1;
    }
    appendText(out, from == 0 ? bytes : bytes.substr(from));
}

std::string pageName(const std::string& bytes) {
    std::string out;
    appendName(out, bytes);
    return out;
}

}  // namespace sideview

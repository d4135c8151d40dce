/*
 * Converts between UTF-8 bytes and UTF-16 units, carrying a lone surrogate as three bytes. Whether
 * bytes form a character is judged in decodeCharacter alone; the functions that read UTF-8 build
 * on it and differ in how they meet a refusal: fail, count one byte, or put in U+FFFD. No state is
 * shared between calls. The decoders read the lead byte before any length check, so a position
 * must lie inside the text.
 */
#include "platform/unicode.h"

namespace platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
bool isHighSurrogate(char32_t value) { return value >= 0xD800 && value <= 0xDBFF; }
bool isLowSurrogate(char32_t value) { return value >= 0xDC00 && value <= 0xDFFF; }

// Takes values up to 0x10FFFF; a lone surrogate passes through as one unit. U+1F600 less 0x10000
// is 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give D83D DE00.
void appendUnits(std::u16string& units, char32_t value) {
    if (value < 0x10000) {
        units.push_back(static_cast<char16_t>(value));
    } else {
        value -= 0x10000;
        units.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
        units.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
    }
}

}  // namespace

// On false, `value` and `length` may already be overwritten, so a caller must step by one byte,
// not by `length`.
bool decodeCharacter(const std::string& text, std::size_t at, char32_t& value, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        value = lead;
        length = 1;
        return true;
    }
    // The second byte's range shuts out longer forms and values that are too large: after E0 it
    // starts at A0 (U+0800), after F0 at 90 (U+10000), and after F4 it ends at 8F (U+10FFFF). ED
    // is not narrowed, which lets surrogates through.
    unsigned char secondLow = 0x80, secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) secondLow = 0xA0;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) secondLow = 0x90;
        if (lead == 0xF4) secondHigh = 0x8F;
    } else {
        return false;
    }
    // Must come before byte(1) is read, as the text may end right after the lead byte.
    if (text.size() - at < length) return false;
    if (byte(1) < secondLow || byte(1) > secondHigh) return false;
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuation(byte(i))) return false;
        // Each byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (byte(i) & 0x3F);
    }
    return true;
}

// A surrogate refused here leaves `length` at 3.
bool decodeNameCharacter(const std::string& text, std::size_t at, char32_t& value, std::size_t& length) {
    return decodeCharacter(text, at, value, length) && (kNamesHoldSurrogates || !isSurrogate(value));
}

std::size_t characterLength(const std::string& text, std::size_t at) {
    char32_t value = 0;
    std::size_t length = 1;
    return decodeCharacter(text, at, value, length) ? length : 1;
}

// Returns 0 when the first character is longer than `limit`, so a caller that loops must handle no
// progress.
std::size_t wholeCharactersWithin(const std::string& text, std::size_t start, std::size_t limit) {
    if (start >= text.size()) return 0;
    if (text.size() - start <= limit) return text.size() - start;
    // Only a character of several bytes can cross the cut, and it starts at
    // most three bytes before it: the nearest byte there that is not a
    // continuation byte starts it if anything does, and nothing before that
    // byte reaches past it.
    const std::size_t cut = start + limit;
    // For 61 E2 82 AC with limit 3, the walk skips 82 and stops at E2, whose 3 bytes exceed the 2
    // left before the cut: the result is 1.
    for (std::size_t at = cut; at > start && cut - at < 3;) {
        --at;
        if (isContinuation(static_cast<unsigned char>(text[at]))) continue;
        return characterLength(text, at) > cut - at ? at - start : limit;
    }
    return limit;
}

std::string utf8FromUtf16(const std::u16string& units) {
    std::string text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t value = units[i];
        if (isHighSurrogate(value) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
            // Takes both units of the pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            value = 0x10000 + ((value - 0xD800) << 10) + (units[++i] - 0xDC00);
        }
        if (value < 0x80) {
            text.push_back(static_cast<char>(value));
        } else if (value < 0x800) {
            text.push_back(static_cast<char>(0xC0 | (value >> 6)));
            text.push_back(static_cast<char>(0x80 | (value & 0x3F)));
        } else if (value < 0x10000) {
            text.push_back(static_cast<char>(0xE0 | (value >> 12)));
            text.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (value & 0x3F)));
        } else {
            text.push_back(static_cast<char>(0xF0 | (value >> 18)));
            text.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (value & 0x3F)));
        }
    }
    return text;
}

bool utf16FromUtf8(const std::string& text, std::u16string& units) {
    units.clear();
    units.reserve(text.size());
    bool afterHighSurrogate = false;
    for (std::size_t at = 0; at < text.size();) {
        char32_t value = 0;
        std::size_t length = 0;
        // A high surrogate's form followed by a low one's is not what
        // utf8FromUtf16 makes of a pair: taking it would give one name two
        // spellings.
        if (!decodeCharacter(text, at, value, length) || (afterHighSurrogate && isLowSurrogate(value))) {
            units.clear();
            return false;
        }
        // Only the character just before counts, so a low form followed by a high one passes as
        // two lone units.
        afterHighSurrogate = isHighSurrogate(value);
        appendUnits(units, value);
        at += length;
    }
    return true;
}

void replaceSurrogateForms(std::string& text) {
    for (std::size_t at = 0; at + 2 < text.size(); ++at) {
        if (static_cast<unsigned char>(text[at]) != 0xED) continue;
        char32_t value = 0;
        std::size_t length = 0;
        if (decodeCharacter(text, at, value, length) && (isHighSurrogate(value) || isLowSurrogate(value))) {
            // Old and new forms are both three bytes, so later positions hold; with the loop's own
            // step, `at` lands just past the replacement.
            text.replace(at, 3, "\xef\xbf\xbd");
            at += 2;
        }
    }
}

std::u16string utf16ForDisplay(const std::string& text) {
    std::u16string units;
    units.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t value = 0;
        std::size_t length = 1;
        if (decodeCharacter(text, at, value, length)) {
            appendUnits(units, value);
            at += length;
        } else {
            // One mark per byte: a character cut short after E2 82 shows as two.
            units.push_back(kReplacement);
            ++at;
        }
    }
    return units;
}

}  // namespace platform

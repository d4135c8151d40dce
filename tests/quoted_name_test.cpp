// The one form in which sidecheck and sideview print a name: bare when it is
// harmless, otherwise quoted with escapes that a script can undo.
#include <gtest/gtest.h>

#include <string>

#include "platform/directory_search.h"
#include "platform/quoted_name.h"
#include "platform/unicode.h"

namespace md3test {
namespace {

// Undoes the quoting as a script would: \n \t \r \a \b \f \v \" \\, \ooo as
// one byte, \uXXXX as the character's UTF-8 bytes (a surrogate's three-byte
// form too).
std::string unquoted(const std::string& shown) {
    if (shown.empty() || shown[0] != '"') return shown;
    std::string out;
    for (std::size_t i = 1; i + 1 < shown.size(); ++i) {
        if (shown[i] != '\\') {
            out += shown[i];
            continue;
        }
        const char kind = shown[++i];
        const std::string simple = "ntrabfv\"\\";
        const std::string bytes = "\n\t\r\a\b\f\v\"\\";
        if (simple.find(kind) != std::string::npos) {
            out += bytes[simple.find(kind)];
        } else if (kind == 'u') {
            const unsigned long value = std::stoul(shown.substr(i + 1, 4), nullptr, 16);
            i += 4;
            if (value < 0x800) {
                out += static_cast<char>(0xC0 | (value >> 6));
            } else {
                out += static_cast<char>(0xE0 | (value >> 12));
                out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
            }
            out += static_cast<char>(0x80 | (value & 0x3F));
        } else {
            out += static_cast<char>(std::stoul(shown.substr(i, 3), nullptr, 8));
            i += 2;
        }
    }
    return out;
}

TEST(QuotedName, EveryNameThatCouldForgeALineIsQuotedAndUndone) {
    struct Case {
        const char* what;
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"plain", "t/ship.md3", "t/ship.md3"},
        {"spaces and UTF-8", "my ship \xC3\xA9t\xC3\xA9.md3", "my ship \xC3\xA9t\xC3\xA9.md3"},
        {"a line end", "x\nok t/ship.md3\nz/m.md3", "\"x\\nok t/ship.md3\\nz/m.md3\""},
        {"a tab and a carriage return", "a\tb\rc.md3", "\"a\\tb\\rc.md3\""},
        {"a backslash within quotes", "a\\b\t.md3", "\"a\\\\b\\t.md3\""},
        {"a double quote", "say \"hi\".md3", "\"say \\\"hi\\\".md3\""},
        {"a leading quote", "\"ship.md3", "\"\\\"ship.md3\""},
        {"an escape character", "\x1b[31mred.md3", "\"\\033[31mred.md3\""},
        {"NUL-free controls", std::string("\x01\x7f.md3"), "\"\\001\\177.md3\""},
        {"bytes that are not UTF-8", "bad\xFF\xC3.md3", "\"bad\\377\\303.md3\""},
        {"an overlong form", "\xC0\xAF.md3", "\"\\300\\257.md3\""},
        {"a C1 control", "a\xC2\x85z.md3", "\"a\\u0085z.md3\""},
        {"a right-to-left override", "ship\xE2\x80\xAEsdnuob.md3", "\"ship\\u202Esdnuob.md3\""},
        {"a direction isolate", "\xE2\x81\xA6x\xE2\x81\xA9.md3", "\"\\u2066x\\u2069.md3\""},
        {"a line separator", "a\xE2\x80\xA8z.md3", "\"a\\u2028z.md3\""},
        // A Windows name's lone surrogate is one unit of the name; elsewhere
        // its three-byte form is three bytes that are not UTF-8.
        {"a surrogate's form", "a\xED\xA0\x80z.md3",
         platform::kNamesHoldSurrogates ? "\"a\\uD800z.md3\"" : "\"a\\355\\240\\200z.md3\""},
        {"an overlong line end", "a\xC0\x8Az.md3", "\"a\\300\\212z.md3\""},
        {"an overlong three-byte form", "\xE0\x80\xAF.md3", "\"\\340\\200\\257.md3\""},
        {"a paragraph separator", "a\xE2\x80\xA9z.md3", "\"a\\u2029z.md3\""},
        {"an Arabic letter mark", "a\xD8\x9Cz.md3", "\"a\\u061Cz.md3\""},
        {"a cut-short character", "a\xE2\x80", "\"a\\342\\200\""},
        {"a character beyond the BMP", "\xF0\x9F\x9A\x80.md3", "\xF0\x9F\x9A\x80.md3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shown = platform::quotedName(c.name);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(unquoted(shown), c.name);
        EXPECT_EQ(shown.find('\n'), std::string::npos);
    }
}

// A backslash alone: a name character on POSIX, quoted; the folders'
// separator on Windows, where a path keeps its form.
TEST(QuotedName, BackslashAloneIsQuotedWhereNamesMayHoldIt) {
    const bool separates = platform::isFolderSeparator('\\');
    EXPECT_EQ(platform::quotedName("a\\b.md3"), separates ? "a\\b.md3" : "\"a\\\\b.md3\"");
}

}  // namespace
}  // namespace md3test

// The conversions between the tools' UTF-8 strings and the 16-bit units of
// Windows names, and the cutting of a name between two characters.
#include <gtest/gtest.h>

#include "platform/unicode.h"

namespace {

using platform::utf16FromUtf8;
using platform::utf8FromUtf16;

std::u16string units(std::initializer_list<char16_t> list) { return std::u16string(list); }

// Names in every script, and names that are no valid UTF-16 (an unpaired
// surrogate, which Windows allows in a name) go to UTF-8 and back unchanged.
TEST(Unicode, EveryNameConvertsToUtf8AndBack) {
    const struct {
        const char* title;
        std::u16string name;
        std::string utf8;
    } cases[] = {
        {"empty", u"", ""},
        {"ASCII", u"ship.md3", "ship.md3"},
        {"accented Latin", u"caf\u00e9.md3", "caf\xc3\xa9.md3"},
        {"Cyrillic", u"\u043a\u043e\u0440\u0430\u0431\u043b\u044c.md3",
         "\xd0\xba\xd0\xbe\xd1\x80\xd0\xb0\xd0\xb1\xd0\xbb\xd1\x8c.md3"},
        {"CJK", u"\u8239.md3", "\xe8\x88\xb9.md3"},
        {"a surrogate pair", u"ship\U0001F680.md3", "ship\xf0\x9f\x9a\x80.md3"},
        {"the last character", u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
        {"U+FFFD itself", u"\ufffd", "\xef\xbf\xbd"},
        {"an unpaired high surrogate", units({u'a', 0xD83D, u'.'}), "a\xed\xa0\xbd."},
        {"an unpaired low surrogate at the end", units({u'a', 0xDE80}), "a\xed\xba\x80"},
        {"a low surrogate before a high one", units({0xDE80, 0xD83D}), "\xed\xba\x80\xed\xa0\xbd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(utf8FromUtf16(c.name), c.utf8);
        std::u16string back = u"stale";
        EXPECT_TRUE(utf16FromUtf8(c.utf8, back));
        EXPECT_EQ(back, c.name);
    }
}

// No name converts to these: taking them would reach a file of another name
// (or give one name two spellings), so they are refused.
TEST(Unicode, StringsThatNoNameConvertsToAreRefused) {
    const struct {
        const char* title;
        std::string text;
    } cases[] = {
        {"a Latin-1 byte", "caf\xe9.md3"},
        {"a lone continuation byte", "a\x80"},
        {"a sequence cut short at the end", "\xe8\x88"},
        {"a sequence cut short by an ASCII byte", "\xe8\x88.md3"},
        {"a two-byte form of ASCII", "\xc0\xae"},
        {"a three-byte form of a two-byte character", "\xe0\x83\xa9"},
        {"a four-byte form of a three-byte character", "\xf0\x88\x88\xb9"},
        {"a value past U+10FFFF", "\xf4\x90\x80\x80"},
        {"a byte that starts nothing", "\xff"},
        {"a surrogate pair as two three-byte forms", "\xed\xa0\xbd\xed\xba\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::u16string result = u"stale";
        EXPECT_FALSE(utf16FromUtf8(c.text, result));
        EXPECT_EQ(result, u"");
    }
}

TEST(Unicode, DisplayShowsEveryStrayByteAsOneReplacementCharacter) {
    EXPECT_EQ(platform::utf16ForDisplay(""), u"");
    EXPECT_EQ(platform::utf16ForDisplay("caf\xc3\xa9 \xf0\x9f\x9a\x80"), u"caf\u00e9 \U0001F680");
    EXPECT_EQ(platform::utf16ForDisplay("caf\xe9!"), u"caf\ufffd!");
    EXPECT_EQ(platform::utf16ForDisplay("\xe8\x88"), u"\ufffd\ufffd");
    EXPECT_EQ(platform::utf16ForDisplay("a\xed\xa0\xbd"), units({u'a', 0xD83D}));
}

TEST(Unicode, SurrogateFormsBecomeReplacementCharactersForAReaderOfUtf8) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"a\xed\xa0\xbd.md3", "a\xef\xbf\xbd.md3"},
        {"\xed\xba\x80\xed\xa0\xbd", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"\xed\x9f\xbf caf\xc3\xa9 \xf0\x9f\x9a\x80", "\xed\x9f\xbf caf\xc3\xa9 \xf0\x9f\x9a\x80"},  // U+D7FF stays
        {"\xed\xa0", "\xed\xa0"},  // cut short: no character, left as the bytes it is
        {"part\xe9", "part\xe9"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        platform::replaceSurrogateForms(text);
        EXPECT_EQ(text, c.shown);
    }
}

TEST(Unicode, NamesAreCutBetweenCharactersOnly) {
    const std::string name = "a\xe8\x88\xb9\xf0\x9f\x9a\x80.md3";  // a, 船, 🚀, .md3
    const struct {
        std::size_t start;
        std::size_t limit;
        std::size_t taken;
    } cases[] = {
        {0, 0, 0}, {0, 1, 1}, {0, 3, 1}, {0, 4, 4}, {0, 7, 4}, {0, 8, 8}, {0, 100, name.size()}, {1, 5, 3}, {4, 4, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::wholeCharactersWithin(name, c.start, c.limit), c.taken) << c.start << " " << c.limit;
    }
    // A stray byte counts as a character of its own.
    EXPECT_EQ(platform::wholeCharactersWithin("\xe9\xe9\xe9", 0, 2), 2u);
    // The same as taking characters one by one from the start, for every
    // start and limit over whole, cut and stray sequences.
    const std::string mixed = "a\xc3\xa9\xe8\x88\xb9\xf0\x9f\x9a\x80\xe8\x88\x80\xbf\xed\xa0\x80\xc3\xf4\x90\x80\x80z";
    for (std::size_t start = 0; start <= mixed.size(); ++start) {
        for (std::size_t limit = 0; limit <= mixed.size() + 1; ++limit) {
            std::size_t taken = 0;
            while (start + taken < mixed.size() && taken + platform::characterLength(mixed, start + taken) <= limit) {
                taken += platform::characterLength(mixed, start + taken);
            }
            EXPECT_EQ(platform::wholeCharactersWithin(mixed, start, limit), taken) << start << " " << limit;
        }
    }
    EXPECT_EQ(platform::characterLength("\xe8\x88", 0), 1u);
}

}  // namespace

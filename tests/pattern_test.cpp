#include <gtest/gtest.h>

#include "platform/directory_search.h"
#include "platform/pattern.h"

namespace {

TEST(MatchesPattern, ModelNamesInAnyCaseAndNothingElse) {
    struct Case {
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"ship.md3", true}, {"SHIP.MD3", true},   {"a.b.Md3", true},  {".md3", true}, {"notes.md3.txt", false},
        {"ship.md", false}, {"ship.md3x", false}, {"shipmd3", false}, {"md3", false}, {"a.md3.md3", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::matchesPattern(c.name, "*.md3"), c.matches) << c.name;
    }
    EXPECT_TRUE(platform::matchesPattern("abc", "a?c"));
    // The walk and the tools tell a model by its last bytes alone: the same
    // answer as the pattern, bytes that start no character and cut
    // characters before ".md3" included.
    const char* const names[] = {"ship.md3",
                                 "SHIP.MD3",
                                 ".mD3",
                                 "a.b.Md3",
                                 "notes.md3.txt",
                                 "md3",
                                 ".md",
                                 "shipmd3",
                                 "\xc3.md3",
                                 "\xe8\x88.md3",
                                 "x\xf0\x9f\x9a.md3",
                                 "\xd1\x8c.md3",
                                 "\xed\xa0\x80.md3",
                                 "ship.m\xc4\x8f"
                                 "3",
                                 "ship.md\xc3",
                                 "ship.\xcd\xa4"
                                 "3"};
    for (const char* name : names) {
        EXPECT_EQ(platform::isModelName(name), platform::matchesPattern(name, "*.md3")) << name;
    }
    for (const Case& c : cases) EXPECT_EQ(platform::isModelName(c.name), c.matches) << c.name;
    EXPECT_FALSE(platform::matchesPattern("ac", "a?c"));
    EXPECT_FALSE(platform::matchesPattern(std::string(5000, 'a'), "*a*a*a*b*"));
}

// Names are UTF-8: '?' takes one character of any length, and a character
// is never split between '*' and what follows it.
TEST(MatchesPattern, WildcardsTakeWholeCharacters) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"\xd0\xba\xd0\xbe\xd1\x80\xd0\xb0\xd0\xb1\xd0\xbb\xd1\x8c.md3", "*.md3", true},  // корабль
        {"\xd0\xba\xd0\xbe\xd1\x80\xd0\xb0\xd0\xb1\xd0\xbb\xd1\x8c.md3", "???????.md3", true},
        {"\xd0\xba\xd0\xbe\xd1\x80\xd0\xb0\xd0\xb1\xd0\xbb\xd1\x8c.md3", "????????.md3", false},
        {"\xe8\x88\xb9.md3", "?.md3", true},  // 船
        {"\xe8\x88\xb9.md3", "??.md3", false},
        {"ship\xf0\x9f\x9a\x80.md3", "ship?.md3", true},    // ship🚀
        {"ship\xf0\x9f\x9a\x80.md3", "ship?\x9f*", false},  // '?' never stops inside a character
        {"ship\xf0\x9f\x9a\x80.md3", "*\x9a\x80.md3", false},
        {"caf\xc3\xa9.md3", "*\xc3\xa9.md3", true},  // café
        {"caf\xc3\xa9.MD3", "CAF\xc3\xa9.md3", true},
        {"caf\xc3\x89.md3", "caf\xc3\xa9.md3", false},  // É and é: only ASCII case is ignored
        {"\xc3\xa9\xc3\xa9x", "*??x", true},
        {"\xc3\xa9x", "*??x", false},
        {"a\xe9.md3", "a?.md3", true},  // a stray byte is one character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::matchesPattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
    }
}

}  // namespace

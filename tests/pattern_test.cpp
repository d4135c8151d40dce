#include <gtest/gtest.h>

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
    EXPECT_FALSE(platform::matchesPattern("ac", "a?c"));
    EXPECT_FALSE(platform::matchesPattern(std::string(5000, 'a'), "*a*a*a*b*"));
}

}  // namespace

// The option table of sidecheck and sideview: every spelling that people
// type parses to the same command line, wrong ones say why, and the help is
// printed from the same table.
#include "tree/command_line.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace md3test {
namespace {

// Fields in order: the short letter, the long name, the placeholder for a value (nullptr for a
// plain flag), the phrase that completes "needs ..." in an error, and the help text. A short
// letter of 0 means the option has only its long name; the character '0' is a real letter, typed
// as -0.
const std::vector<tree::Option> kTable = {
    {'r', "recursive", nullptr, nullptr, "also below"}, {'q', "quiet", nullptr, nullptr, "fewer lines"},
    {'j', "jobs", "N", "a number", "N at once"},        {'0', "null", nullptr, nullptr, "NUL-separated"},
    {0, "update", nullptr, nullptr, "make them"},       {0, "shard", "K/N", "K/N", "part K of N"},
};

struct Parsed {
    bool ok;
    std::vector<std::string> paths;
    std::map<std::string, int> times;
    std::map<std::string, std::string> values;
    std::string error;
    bool operator==(const Parsed& o) const {
        return ok == o.ok && paths == o.paths && times == o.times && values == o.values && error == o.error;
    }
};

// Puts a program name in front, because the reader skips the first word as it would argv[0];
// without it the first real word would be lost. The results are copied out even when parsing
// fails, so paths and counts mean something only if ok is true.
Parsed parse(std::vector<std::string> words) {
    words.insert(words.begin(), "program");
    tree::CommandLine line;
    Parsed parsed;
    parsed.ok = tree::readCommandLine(words, kTable, line, parsed.error);
    parsed.paths = line.paths;
    parsed.times = line.times;
    parsed.values = line.values;
    return parsed;
}

TEST(CommandLine, EverySpellingParsesToTheSameLine) {
    // In a cluster, j takes the rest of its word as the value (-rqj2), or the next word if nothing
    // is left (-rqj 2). Options still count after a path, and their order leaves no trace because
    // the maps are keyed by long name.
    const std::vector<std::vector<std::string>> spellings = {
        {"-r", "-q", "-j", "2", "assets"},
        {"-rq", "-j2", "assets"},
        {"-qr", "--jobs=2", "assets"},
        {"--recursive", "--quiet", "--jobs", "2", "assets"},
        {"-rqj2", "assets"},
        {"-rqj", "2", "assets"},
        {"assets", "-q", "--jobs=2", "-r"},
        {"-r", "-q", "-j2", "--", "assets"},
    };
    // The first spelling is the reference for the others, so it is checked on its own first;
    // otherwise all of them could fail alike and still compare equal.
    const Parsed expected = parse(spellings.front());
    ASSERT_TRUE(expected.ok) << expected.error;
    EXPECT_EQ(expected.paths, std::vector<std::string>{"assets"});
    EXPECT_EQ(expected.values.at("jobs"), "2");
    for (const std::vector<std::string>& words : spellings) {
        SCOPED_TRACE(::testing::PrintToString(words));
        EXPECT_TRUE(parse(words) == expected);
    }
}

TEST(CommandLine, WordsAfterTheEndOfOptionsAndCountsAndMistakes) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> paths;
        std::string error;
    };
    // Only the first "--" ends the options; a later one is a path, as is a lone "-". Flags may
    // repeat, but an option with a value may not, even under its other name. Errors name the
    // option as typed, and from a cluster just the letter at fault: -rx gives -x. Long names can't
    // be abbreviated.
    const Case cases[] = {
        {{"--", "-r", "--jobs=2", "--"}, {"-r", "--jobs=2", "--"}, ""},
        {{"-", "a.md3"}, {"-", "a.md3"}, ""},
        {{"-qq"}, {}, ""},
        {{"--jobs=2", "-j", "3"}, {}, "-j given twice"},
        {{"-j"}, {}, "-j needs a number"},
        {{"-rj"}, {}, "-j needs a number"},
        {{"--jobs="}, {}, "--jobs needs a number"},
        {{"--update=yes"}, {}, "--update takes no value"},
        {{"-rx"}, {}, "unknown option -x"},
        {{"--quit"}, {}, "unknown option --quit"},
        {{"--upd"}, {}, "unknown option --upd"},
        {{"--shard", "1/2", "x"}, {"x"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        const Parsed parsed = parse(c.words);
        EXPECT_EQ(parsed.ok, c.error.empty());
        EXPECT_EQ(parsed.error, c.error);
        // Rows that expect an error leave paths empty as a filler, so paths are compared only
        // after success.
        if (parsed.ok) {
            EXPECT_EQ(parsed.paths, c.paths);
        }
    }
    // Both spellings add to one count, kept under the long name.
    EXPECT_EQ(parse({"-qq"}).times.at("quiet"), 2);
    EXPECT_EQ(parse({"-q", "--quiet"}).times.at("quiet"), 2);
}

// Each option of the table is in the help, with its names and value, and
// no line is wider than 79 columns.
TEST(CommandLine, HelpComesFromTheTable) {
    const std::vector<std::string> lines = tree::optionLines(kTable);
    // The longest names, "--recursive" and "--shard K/N", take 11 characters, so every help text
    // starts after 6 + 11 + 2 = 19 columns.
    const std::vector<std::string> expected = {
        "  -r, --recursive  also below",    "  -q, --quiet      fewer lines", "  -j, --jobs N     N at once",
        "  -0, --null       NUL-separated", "      --update     make them",   "      --shard K/N  part K of N",
    };
    EXPECT_EQ(lines, expected);
    std::string words;
    // 60 times 6 makes 360 characters, far more than one line of 79 can hold, so the text has to
    // wrap.
    for (int i = 0; i < 60; ++i) words += "words ";
    const std::vector<tree::Option> wordy = {{'o', "a-very-long-option-name", "FILE", "a file name", words.c_str()}};
    const std::vector<std::string> wrapped = tree::optionLines(wordy);
    // Names this long, 36 columns with the indent, stand alone and the help text starts on the
    // next line.
    EXPECT_EQ(wrapped.front(), "  -o, --a-very-long-option-name FILE");
    for (const std::string& line : wrapped) EXPECT_LE(line.size(), 79u) << line;
}

}  // namespace
}  // namespace md3test

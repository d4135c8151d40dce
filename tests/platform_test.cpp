// The operating system's side of the tools: directory search and files, run
// against whichever side the tests are built for.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/directory_search.h"
#include "platform/files.h"
#include "tests/temp_folder.h"

namespace md3test {
namespace {

namespace fs = std::filesystem;

// Works in `folder` while it lives: the search looks at the current directory.
class InFolder {
public:
    explicit InFolder(const std::string& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(previous_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path previous_;
};

std::vector<std::string> searchAll(const std::string& pattern) {
    platform::DirectorySearch search;
    std::vector<std::string> names;
    std::string name;
    for (bool more = search.first(pattern, name); more; more = search.next(name)) names.push_back(name);
    EXPECT_FALSE(search.next(name));  // stays at the end
    search.end();
    search.end();
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DirectorySearch, DeliversBareNamesThatEndInMd3InAnyCase) {
    TempFolder folder;
    for (const char* name : {"a.md3", "B.MD3", "a long model name.Md3", "c.md3x", "notes.md3.txt", "md3"}) {
        folder.write(name, "x");
    }
    fs::create_directory(folder.file("models.md3"));
    InFolder in(folder.path());
    // c.md3x has a short name ending in .MD3 where the system keeps short
    // names; it is not a model all the same.
    EXPECT_EQ(searchAll("*.md3"), (std::vector<std::string>{"B.MD3", "a long model name.Md3", "a.md3", "models.md3"}));

    TempFolder empty;
    InFolder inEmpty(empty.path());
    EXPECT_EQ(searchAll("*.md3"), std::vector<std::string>{});
}

// Bytes that a text-mode stream would change: line ends, a lone CR and the
// Ctrl+Z that ends text on Windows.
const std::string kBinaryBytes = std::string(
    "ab\ncd\r\nef\rgh\x1a"
    "ij\0kl",
    16);

TEST(InputFile, ReadsBytesUnchangedAtAnyPosition) {
    TempFolder folder;
    folder.write("m.md3", kBinaryBytes);
    fs::create_directory(folder.file("dir.md3"));

    platform::InputFile in;
    EXPECT_FALSE(in.open(folder.file("missing.md3")));
    EXPECT_FALSE(in.open(folder.file("dir.md3")));
    EXPECT_FALSE(in.isOpen());

    ASSERT_TRUE(in.open(folder.file("m.md3")));
    EXPECT_EQ(in.size(), 16);
    std::string got(32, '-');
    EXPECT_EQ(in.read(&got[0], 32), 16u);
    EXPECT_EQ(got.substr(0, 16), kBinaryBytes);
    EXPECT_EQ(in.tell(), 16);
    EXPECT_EQ(in.read(&got[0], 1), 0u);

    ASSERT_TRUE(in.seek(4));
    EXPECT_EQ(in.read(&got[0], 3), 3u);
    EXPECT_EQ(got.substr(0, 3), "d\r\n");
    EXPECT_EQ(in.tell(), 7);
    EXPECT_TRUE(in.seek(1000));  // past the end: nothing to read there
    EXPECT_EQ(in.read(&got[0], 4), 0u);
    EXPECT_FALSE(in.seek(-1));

    in.close();
    in.close();
    EXPECT_FALSE(in.isOpen());
    EXPECT_EQ(in.read(&got[0], 4), 0u);
}

TEST(OutputFile, ReplacesTheSideFileWholeAndOnlyAtClose) {
    TempFolder folder;
    folder.write("m.tag", std::string(300000, 'z'));
    fs::create_directory(folder.file("dir.tag"));

    platform::OutputFile out;
    EXPECT_FALSE(out.open(folder.file("dir.tag")));
    EXPECT_FALSE(out.isOpen());
    EXPECT_FALSE(out.write("x", 1));

    // More than one collected piece, so that the bytes reach the file in
    // several transfers; the earlier file stays whole until the close.
    std::string expected;
    ASSERT_TRUE(out.open(folder.file("m.tag")));
    for (int i = 0; i < 10000; ++i) {
        ASSERT_TRUE(out.write(kBinaryBytes.data(), kBinaryBytes.size()));
        expected += kBinaryBytes;
    }
    EXPECT_EQ(folder.read("m.tag"), std::string(300000, 'z'));
    EXPECT_TRUE(out.close());
    EXPECT_FALSE(out.close());
    EXPECT_EQ(folder.read("m.tag"), expected);

    ASSERT_TRUE(out.open(folder.file("m.tag")));
    EXPECT_TRUE(out.close());
    EXPECT_EQ(folder.read("m.tag"), "");
    EXPECT_EQ(folder.list(), (std::vector<std::string>{"dir.tag", "m.tag"}));
}

TEST(OutputFile, SideFileNotClosedIsDiscarded) {
    TempFolder folder;
    folder.write("kept.bounds", "earlier");
    {
        platform::OutputFile out;
        ASSERT_TRUE(out.open(folder.file("kept.bounds")));
        ASSERT_TRUE(out.write("new", 3));
        // A second open drops the first file unwritten.
        ASSERT_TRUE(out.open(folder.file("other.bounds")));
    }
    EXPECT_EQ(folder.read("kept.bounds"), "earlier");
    EXPECT_EQ(folder.list(), (std::vector<std::string>{"kept.bounds"}));
}

#ifndef _WIN32
TEST(OutputFile, LinksAreReplacedNeverWrittenThrough) {
    TempFolder folder;
    folder.write("ship.md3", "model");
    fs::create_symlink("ship.md3", folder.file("ship.bounds"));
    fs::create_hard_link(folder.file("ship.md3"), folder.file("ship.tag"));
    fs::create_symlink("nowhere", folder.file("dangling.tag"));

    for (const char* name : {"ship.bounds", "ship.tag", "dangling.tag"}) {
        SCOPED_TRACE(name);
        platform::OutputFile out;
        ASSERT_TRUE(out.open(folder.file(name)));
        ASSERT_TRUE(out.write("side", 4));
        ASSERT_TRUE(out.close());
        EXPECT_FALSE(fs::is_symlink(folder.file(name)));
        EXPECT_EQ(folder.read(name), "side");
    }
    EXPECT_EQ(folder.read("ship.md3"), "model");
    EXPECT_FALSE(fs::exists(folder.file("nowhere")));
}
#endif

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

TEST(OutputFile, TemporaryNameStaysInTheFolderAndIsNeverAModel) {
    const struct {
        std::string path;
        std::string temporary;
    } cases[] = {
        {"ship.bounds", ".ship.bounds.42.tmp"},
        {"models/ship.tag", "models/.ship.tag.42.tmp"},
        {"/a.b/x.md3", "/a.b/.x.md3.42.tmp"},
        {std::string(250, 'n') + ".tag", "." + std::string(200, 'n') + ".42.tmp"},
        // Cut between two characters (of three bytes each, behind one of one).
        {"n" + repeated("\xe8\x88\xb9", 70) + ".tag", ".n" + repeated("\xe8\x88\xb9", 66) + ".42.tmp"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::temporaryNameFor(c.path, 42), c.temporary) << c.path;
}

}  // namespace
}  // namespace md3test

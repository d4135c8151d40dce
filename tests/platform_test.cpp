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
    EXPECT_EQ(searchAll("*.md3"),
              (std::vector<std::string>{"B.MD3", "a long model name.Md3", "a.md3", "models.md3"}));

    TempFolder empty;
    InFolder inEmpty(empty.path());
    EXPECT_EQ(searchAll("*.md3"), std::vector<std::string>{});
}

// Bytes that a text-mode stream would change: line ends, a lone CR and the
// Ctrl+Z that ends text on Windows.
const std::string kBinaryBytes = std::string("ab\ncd\r\nef\rgh\x1a" "ij\0kl", 16);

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

TEST(OutputFile, WritesBytesUnchangedAndTruncates) {
    TempFolder folder;
    folder.write("m.tag", std::string(300000, 'z'));
    fs::create_directory(folder.file("dir.tag"));

    platform::OutputFile out;
    EXPECT_FALSE(out.open(folder.file("dir.tag")));
    EXPECT_FALSE(out.isOpen());
    EXPECT_FALSE(out.write("x", 1));

    // More than one collected piece, so that the bytes reach the file in
    // several transfers.
    std::string expected;
    ASSERT_TRUE(out.open(folder.file("m.tag")));
    for (int i = 0; i < 10000; ++i) {
        ASSERT_TRUE(out.write(kBinaryBytes.data(), kBinaryBytes.size()));
        expected += kBinaryBytes;
    }
    EXPECT_TRUE(out.close());
    EXPECT_FALSE(out.close());
    EXPECT_EQ(folder.read("m.tag"), expected);

    ASSERT_TRUE(out.open(folder.file("m.tag")));
    EXPECT_TRUE(out.close());
    EXPECT_EQ(folder.read("m.tag"), "");
}

}  // namespace
}  // namespace md3test

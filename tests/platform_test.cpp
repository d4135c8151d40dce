// The operating system's side of the tools: directory search and files, run
// against whichever side the tests are built for.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/directory_search.h"
#include "platform/files.h"
#include "sidefile/records.h"
#include "tests/temp_folder.h"
#include "tree/tree_walk.h"

namespace md3test {
namespace {

namespace fs = std::filesystem;

// Works in `folder` while it lives: the search looks at the current directory.
class InFolder {
public:
    explicit InFolder(const std::string& folder) : previous_(fs::current_path()) {
        fs::current_path(fs::u8path(folder));
    }
    ~InFolder() { fs::current_path(previous_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path previous_;
};

// The models of the current folder, sorted.
std::vector<std::string> searchAll() {
    std::vector<std::string> names;
    EXPECT_TRUE(platform::findModels(".", names));
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ModelSearch, DeliversBareNamesThatEndInMd3InAnyCase) {
    TempFolder folder;
    for (const char* name : {"a.md3", "B.MD3", "a long model name.Md3", "c.md3x", "notes.md3.txt", "md3"}) {
        folder.write(name, "x");
    }
    fs::create_directory(folder.file("models.md3"));
    InFolder in(folder.path());
    // c.md3x has a short name ending in .MD3 where the system keeps short
    // names; it is not a model all the same.
    EXPECT_EQ(searchAll(), (std::vector<std::string>{"B.MD3", "a long model name.Md3", "a.md3", "models.md3"}));

    TempFolder empty;
    InFolder inEmpty(empty.path());
    EXPECT_EQ(searchAll(), std::vector<std::string>{});
}

// Names in every script, made and read here through UTF-8 paths of the
// standard library (on Windows it turns them into the system's own names), so
// that a name the platform spells wrongly is a file that is not there.
fs::path utf8Path(const TempFolder& folder, const std::string& name) {
    return fs::u8path(folder.path()) / fs::u8path(name);
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good()) << path.u8string();
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> utf8Names(const TempFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::u8path(folder.path()))) {
        names.push_back(entry.path().filename().u8string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Cyrillic, CJK, an emoji (a surrogate pair in UTF-16) and accented Latin.
const std::vector<std::string> kModelsInEveryScript = {
    "\xd0\xba\xd0\xbe\xd1\x80\xd0\xb0\xd0\xb1\xd0\xbb\xd1\x8c.md3",  // корабль.md3
    "\xe8\x88\xb9.md3",                                              // 船.md3
    "ship\xf0\x9f\x9a\x80.md3",                                      // ship🚀.md3
    "caf\xc3\xa9.md3",                                               // café.md3
};

TEST(ModelSearch, NamesInEveryScriptAreFoundReadAndWrittenBeside) {
    TempFolder folder;
    std::vector<std::string> expected;
    for (const std::string& model : kModelsInEveryScript) {
        writeFile(utf8Path(folder, model), model);
        expected.push_back(model);
        expected.push_back(sidefile::sideFileName(model, "bounds"));
    }
    // Not a model, whatever its short name ends in.
    writeFile(utf8Path(folder, kModelsInEveryScript[0] + "x"), "x");
    expected.push_back(kModelsInEveryScript[0] + "x");
    const std::string subfolder = "\xd0\xbc\xd0\xbe\xd0\xb4\xd0\xb5\xd0\xbb\xd0\xb8";  // модели
    fs::create_directory(utf8Path(folder, subfolder));
    writeFile(utf8Path(folder, subfolder + "/" + kModelsInEveryScript[1]), "inside");
    expected.push_back(subfolder);
    std::sort(expected.begin(), expected.end());

    InFolder in(folder.path());
    std::vector<std::string> models = kModelsInEveryScript;
    std::sort(models.begin(), models.end());
    EXPECT_EQ(searchAll(), models);
    for (const std::string& model : kModelsInEveryScript) {
        SCOPED_TRACE(model);
        platform::InputFile input;
        ASSERT_TRUE(input.open(model));
        std::string got(model.size() + 1, '-');
        EXPECT_EQ(input.read(&got[0], got.size()), model.size());
        EXPECT_EQ(got.substr(0, model.size()), model);

        const std::string side = sidefile::sideFileName(model, "bounds");
        writeFile(utf8Path(folder, side), "earlier");
        platform::OutputFile output;
        ASSERT_TRUE(output.open(side));
        ASSERT_TRUE(output.write(side.data(), side.size()));
        ASSERT_TRUE(output.close());
        EXPECT_EQ(readFile(utf8Path(folder, side)), side);
    }
    // Nothing else: no temporary file left, no name spelled another way.
    EXPECT_EQ(utf8Names(folder), expected);

    InFolder inSubfolder(subfolder);
    EXPECT_EQ(searchAll(), std::vector<std::string>{kModelsInEveryScript[1]});
}

#ifdef _WIN32
// A byte string that no name converts to is refused: converted carelessly
// ("caf\xe9" as "caf" U+FFFD, or as "caf" with the byte dropped), it would
// reach a file of another name.
TEST(OutputFile, AStringThatIsNoNameReachesNoFile) {
    TempFolder folder;
    for (const char* name : {"caf\xef\xbf\xbd.tag", "caf.tag"}) writeFile(utf8Path(folder, name), name);
    const std::vector<std::string> before = utf8Names(folder);
    InFolder in(folder.path());
    platform::InputFile input;
    EXPECT_FALSE(input.open("caf\xe9.tag"));
    platform::OutputFile output;
    EXPECT_FALSE(output.open("caf\xe9.tag"));
    std::vector<platform::FolderEntry> entries;
    EXPECT_FALSE(platform::listFolder("caf\xe9", entries));
    EXPECT_EQ(utf8Names(folder), before);
    for (const char* name : {"caf\xef\xbf\xbd.tag", "caf.tag"}) EXPECT_EQ(readFile(utf8Path(folder, name)), name);
}

// Windows allows an unpaired surrogate in a name: such a model is found,
// read and written beside like any other.
TEST(ModelSearch, ANameWithAnUnpairedSurrogateIsFoundReadAndWrittenBeside) {
    TempFolder folder;
    const std::wstring model = {L'a', wchar_t(0xD800), L'.', L'm', L'd', L'3'};
    const std::wstring side = {L'a', wchar_t(0xD800), L'.', L't', L'a', L'g'};
    const fs::path modelPath = fs::u8path(folder.path()) / model;
    { std::ofstream(modelPath, std::ios::binary) << "model"; }
    if (!fs::exists(modelPath)) GTEST_SKIP() << "this file system takes no such name";

    InFolder in(folder.path());
    const std::string found = "a\xed\xa0\x80.md3";
    EXPECT_EQ(searchAll(), std::vector<std::string>{found});
    platform::InputFile input;
    ASSERT_TRUE(input.open(found));
    EXPECT_EQ(input.size(), 5);
    platform::OutputFile output;
    ASSERT_TRUE(output.open(sidefile::sideFileName(found, "tag")));
    ASSERT_TRUE(output.write("side", 4));
    ASSERT_TRUE(output.close());
    EXPECT_EQ(readFile(fs::u8path(folder.path()) / side), "side");
}
#endif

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
    EXPECT_EQ(in.read(&got[0], 1), 0u);

    ASSERT_TRUE(in.seek(4));
    EXPECT_EQ(in.read(&got[0], 3), 3u);
    EXPECT_EQ(got.substr(0, 3), "d\r\n");
    EXPECT_EQ(in.read(&got[0], 1), 1u);  // on from where the last read ended
    EXPECT_EQ(got[0], kBinaryBytes[7]);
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
    EXPECT_EQ(out.failure(), "a folder is in the way");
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

// A side file that another holds open at the moment it is replaced (a
// reader, or another run replacing it too): Windows refuses the rename while
// the other holds it, so the rename is tried again until the other lets go,
// within a bounded time. Elsewhere nothing waits.
TEST(OutputFile, ReplacesASideFileThatAnotherHoldsOpenForAMoment) {
    TempFolder folder;
    folder.write("ship.bounds", "old");
    platform::InputFile reader;
    ASSERT_TRUE(reader.open(folder.file("ship.bounds")));
    platform::OutputFile out;
    ASSERT_TRUE(out.open(folder.file("ship.bounds")));
    ASSERT_TRUE(out.write("new", 3));
    std::thread letGo([&reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        reader.close();
    });
    const bool closed = out.close();
    letGo.join();
    EXPECT_TRUE(closed) << out.failure();
    EXPECT_EQ(folder.read("ship.bounds"), "new");
    EXPECT_EQ(folder.list(), std::vector<std::string>{"ship.bounds"});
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
        {"ship.bounds", ".ship.bounds.42.00c0ffee.tmp"},
        {"models/ship.tag", "models/.ship.tag.42.00c0ffee.tmp"},
        {"/a.b/x.md3", "/a.b/.x.md3.42.00c0ffee.tmp"},
        // A long name is shortened before its extension, which stays.
        {std::string(250, 'n') + ".tag", "." + std::string(196, 'n') + ".tag.42.00c0ffee.tmp"},
        // Cut between two characters (of three bytes each, behind two of one).
        {"nn" + repeated("\xe8\x88\xb9", 70) + ".tag", ".nn" + repeated("\xe8\x88\xb9", 64) + ".tag.42.00c0ffee.tmp"},
        // No extension in the name (a dot only in a folder's), or one too long
        // to be one: cut as a whole.
        {"a.b/" + std::string(250, 'n'), "a.b/." + std::string(200, 'n') + ".42.00c0ffee.tmp"},
        {std::string(230, 'n') + "." + std::string(40, 'x'), "." + std::string(200, 'n') + ".42.00c0ffee.tmp"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::temporaryNameFor(c.path, 42, 0xc0ffee), c.temporary) << c.path;
}

// The temporary file of a side file or a page, of any name, is what a killed
// run leaves behind: the walk must know it for a leftover, and the system
// must take its name (255 bytes at most) with the largest process number.
TEST(OutputFile, TemporaryNameOfAnyLengthIsALeftover) {
    const std::string ship = "\xe8\x88\xb9";      // three bytes
    const std::string boat = "\xf0\x9f\x9a\xa4";  // four bytes
    const struct {
        std::string name;
        std::size_t kept;  // bytes kept of the part before the extension
    } cases[] = {
        {std::string(193, 'a') + ".bounds", 193},       // 200 bytes: kept whole
        {std::string(194, 'a') + ".bounds", 193},       // one over
        {std::string(196, 'a') + ".tag", 196},          // 200 bytes
        {std::string(197, 'a') + ".tag", 196},          // one over
        {std::string(195, 'p') + ".html", 195},         // 200 bytes
        {std::string(250, 'p') + ".html", 195},         // far over
        {"n" + repeated(ship, 84) + ".tag", 196},       // cut between two characters
        {"nn" + repeated(ship, 84) + ".tag", 194},      // cut inside a character
        {repeated(boat, 62) + ".bounds", 192},          // cut inside a character
        {"x" + repeated(boat, 62) + ".bounds", 193},    // cut between two characters
        {"a.b.c" + repeated(ship, 80) + ".html", 194},  // dots before the extension
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string extension = c.name.substr(c.name.rfind('.'));
        const std::string stem = c.name.substr(0, c.name.size() - extension.size());
        for (const unsigned long process : {42ul, std::numeric_limits<unsigned long>::max()}) {
            const std::string temporary = platform::temporaryNameFor("models/" + c.name, process, 0xffffffff);
            ASSERT_EQ(temporary.rfind("models/.", 0), 0u);
            const std::string name = temporary.substr(std::string("models/").size());
            EXPECT_TRUE(tree::isLeftover(name)) << name;
            EXPECT_LE(name.size(), 255u);
            EXPECT_EQ(name.substr(0, 1 + c.kept + extension.size() + 1),
                      "." + stem.substr(0, c.kept) + extension + ".");
        }
    }
}

}  // namespace
}  // namespace md3test

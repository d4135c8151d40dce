// md3tools/sidefile.h on what the tools write: the side files of every
// catalogue model read back to the byte, each shortened or lengthened copy
// refused, and the header's example run over them.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "md3tools/sidefile.h"
#include "tests/temp_folder.h"
#include "testsupport/md3_builder.h"
#include "testsupport/model_catalogue.h"
#include "testsupport/tool_checks.h"

#ifdef READ_SIDE_FILES_EXAMPLE
#include <sys/wait.h>

#include "tests/tool_runner.h"
#endif

namespace md3test {
namespace {

std::vector<NamedModel> catalogue() {
    std::vector<NamedModel> models = wellFormedModels();
    for (auto& more : {unidentifiedModels(), hostileModels(2048)})
        models.insert(models.end(), more.begin(), more.end());
    return models;
}

std::int32_t records(std::int32_t count) { return count > 0 ? count : 0; }

// The floats at `at`, bit for bit as the file holds them (the host is
// little-endian, as the tools' records require).
bool sameFloats(const float* values, const std::string& bytes, std::size_t at, std::size_t count) {
    return std::memcmp(values, bytes.data() + at, 4 * count) == 0;
}

// Checks a side file the tools wrote against its own bytes, record for
// record, and every copy of it one byte shorter or longer.
void checkSideFile(const std::string& bytes, md3tools_sidefile_kind kind) {
    md3tools_sidefile file;
    ASSERT_EQ(md3tools_sidefile_check(bytes.data(), bytes.size(), &file), MD3TOOLS_SIDEFILE_OK);
    ASSERT_EQ(file.kind, kind);
    const bool bounds = kind == MD3TOOLS_SIDEFILE_BOUNDS;
    const std::int32_t surfaces = bounds ? records(getInt32(bytes, 8)) : 0;
    EXPECT_EQ(file.surface_count, surfaces);
    EXPECT_EQ(file.tag_count, records(getInt32(bytes, bounds ? 12 : 8)));

    for (std::int32_t i = 0; i < file.surface_count; ++i) {
        md3tools_sidefile_surface surface;
        ASSERT_TRUE(md3tools_sidefile_get_surface(&file, i, &surface));
        const std::size_t at = 16 + 88 * static_cast<std::size_t>(i);
        EXPECT_EQ(surface.record, reinterpret_cast<const unsigned char*>(bytes.data()) + at);
        EXPECT_EQ(std::string(surface.name), bytes.substr(at, bytes.find('\0', at) - at)) << i;
        EXPECT_TRUE(sameFloats(surface.mins, bytes, at + 64, 3) && sameFloats(surface.maxs, bytes, at + 76, 3)) << i;
    }
    for (std::int32_t i = 0; i < file.tag_count; ++i) {
        md3tools_sidefile_tag tag;
        ASSERT_TRUE(md3tools_sidefile_get_tag(&file, i, &tag));
        const std::size_t at = 16 + 88 * static_cast<std::size_t>(surfaces) + 112 * static_cast<std::size_t>(i);
        EXPECT_EQ(tag.record, reinterpret_cast<const unsigned char*>(bytes.data()) + at);
        EXPECT_EQ(std::memcmp(tag.name, bytes.data() + at, 64), 0) << i;
        EXPECT_EQ(tag.name[64], '\0');
        EXPECT_TRUE(sameFloats(tag.origin, bytes, at + 64, 3) && sameFloats(&tag.axis[0][0], bytes, at + 76, 9)) << i;
    }
    md3tools_sidefile_surface surface;
    md3tools_sidefile_tag tag;
    EXPECT_FALSE(md3tools_sidefile_get_surface(&file, file.surface_count, &surface));
    EXPECT_FALSE(md3tools_sidefile_get_tag(&file, file.tag_count, &tag));

    // Copies of their own length, so that a read past either end is seen by
    // the sanitizers.
    std::vector<std::size_t> taken;
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const std::vector<char> copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        md3tools_sidefile other;
        if (md3tools_sidefile_check(copy.data(), copy.size(), &other) == MD3TOOLS_SIDEFILE_OK) taken.push_back(length);
    }
    std::vector<char> longer(bytes.begin(), bytes.end());
    longer.push_back('\0');
    md3tools_sidefile other;
    if (md3tools_sidefile_check(longer.data(), longer.size(), &other) == MD3TOOLS_SIDEFILE_OK) {
        taken.push_back(longer.size());
    }
    EXPECT_EQ(taken, std::vector<std::size_t>{}) << "lengths taken besides " << bytes.size();
}

TEST(SidefileHeader, ReadsTheSideFilesOfEveryCatalogueModel) {
    TempFolder scratch;
    int bounds = 0, tags = 0, empty = 0;
    for (const NamedModel& model : catalogue()) {
        SCOPED_TRACE(model.name);
        // The side files the tools' own code leaves: none, a whole one, or
        // (the tag tool, for tags that run past the model's end) an empty one.
        const ToolResult boundsTool = checkBoundsTool(model.bytes, scratch.path());
        const ToolResult tagTool = checkTagTool(model.bytes, scratch.path());
        if (boundsTool.sideFileExists) {
            checkSideFile(boundsTool.sideFile, MD3TOOLS_SIDEFILE_BOUNDS);
            ++bounds;
        }
        if (tagTool.sideFileExists && tagTool.sideFile.empty()) {
            md3tools_sidefile file;
            EXPECT_EQ(md3tools_sidefile_check_tags(tagTool.sideFile.data(), 0, &file), MD3TOOLS_SIDEFILE_EMPTY);
            ++empty;
        } else if (tagTool.sideFileExists) {
            checkSideFile(tagTool.sideFile, MD3TOOLS_SIDEFILE_TAGS);
            ++tags;
        }
    }
    // The catalogue holds models of each kind of outcome.
    EXPECT_GT(bounds, 5);
    EXPECT_GT(tags, 5);
    EXPECT_GT(empty, 0);
}

#ifdef READ_SIDE_FILES_EXAMPLE
// The example prints one line per file, the count of each kind of record or
// the reader's message, and exits with 1 when a file is refused.
TEST(SidefileHeader, ExamplePrintsEachFile) {
    TempFolder scratch, folder;
    std::vector<std::string> names, expected;
    for (const NamedModel& model : wellFormedModels()) {
        const ToolResult boundsTool = checkBoundsTool(model.bytes, scratch.path());
        const ToolResult tagTool = checkTagTool(model.bytes, scratch.path());
        const std::string stem = model.name.substr(0, model.name.size() - 4);
        const std::int32_t tags = records(getInt32(model.bytes, offsets::kNumOfTags));
        if (boundsTool.sideFileExists) {
            folder.write(stem + ".bounds", boundsTool.sideFile);
            names.push_back(stem + ".bounds");
            expected.push_back(stem + ".bounds: " + std::to_string(records(getInt32(boundsTool.sideFile, 8))) +
                               " surfaces, " + std::to_string(tags) + " tags");
        }
        if (tagTool.sideFileExists) {
            folder.write(stem + ".tag", tagTool.sideFile);
            names.push_back(stem + ".tag");
            expected.push_back(stem +
                               ".tag: " + (tagTool.sideFile.empty() ? "empty file" : std::to_string(tags) + " tags"));
        }
    }
    folder.write("failed.tag", "");
    folder.write("ship.md3", buildModel(sampleShip()).bytes);
    names.insert(names.end(), {"failed.tag", "ship.md3", "missing.tag"});
    expected.insert(expected.end(), {"failed.tag: empty file", "ship.md3: magic \"IDP3\", not \"BND3\" or \"TAG3\"",
                                     "missing.tag: No such file or directory"});

    std::string command = "cd '" + folder.path() + "' && " + shellCommandFor(READ_SIDE_FILES_EXAMPLE);
    for (const std::string& name : names) command += " '" + name + "'";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string printed;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, out)) > 0;) printed.append(buffer, got);
    const int status = pclose(out);
    std::string wanted;
    for (const std::string& line : expected) wanted += line + "\n";
    EXPECT_EQ(printed, wanted);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}
#endif

}  // namespace
}  // namespace md3test

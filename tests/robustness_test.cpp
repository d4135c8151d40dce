// Damaged and hostile models. Both tools end each with their settled lines,
// within a bounded address space, never write a bounds file for a model the
// bounds tool rejects, and keep every rule the fuzz targets check: for the
// catalogue models, for every shortened copy of a model, and for every input
// kept in fuzz/regressions/.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tests/tool_runner.h"
#include "testsupport/md3_builder.h"
#include "testsupport/model_catalogue.h"
#include "testsupport/tool_checks.h"

namespace md3test {
namespace {

using md3test::ToolResult;
using Lines = std::vector<std::string>;

const char* const kTruncated = "Truncated or corrupt file:";

// The address space a tool run may have. None is set for a tool built with
// AddressSanitizer, nor for a command other than the native tool (an
// emulator needs room of its own).
std::uint64_t addressSpaceLimit(const std::string& tool) {
    return isNativeTool(tool) && canLimitAddressSpace() ? std::uint64_t{256} << 20 : 0;
}

std::string joinLines(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

struct Checked {
    ToolResult bounds;
    ToolResult tags;
    Lines faults;
};

// Both tools' code on one model, in this process, under the fuzz targets'
// rules (the agreement rule included, where the model's tags follow its
// frames).
Checked checkBothTools(const std::string& bytes) {
    Checked c;
    c.bounds = md3test::checkBoundsTool(bytes);
    c.tags = md3test::checkTagTool(bytes);
    c.faults = c.bounds.faults;
    c.faults.insert(c.faults.end(), c.tags.faults.begin(), c.tags.faults.end());
    const Lines disagreements = md3test::checkAgreement(bytes, c.bounds, c.tags);
    c.faults.insert(c.faults.end(), disagreements.begin(), disagreements.end());
    return c;
}

// What the real tools must do with one model: the pass each prints, the
// bounds tool's trace, and each side file (absent when not set).
struct Expected {
    std::string boundsPass;
    std::string trace;
    bool boundsFile = false;
    std::string boundsBytes;
    std::string tagPass;
    bool tagFile = false;
    std::string tagBytes;
};

// The tag tool's part follows from the model's bytes alone.
Expected withTagToolPart(const NamedModel& model) {
    Expected e;
    const md3test::ExpectedTagFile tagFile = md3test::expectedTagFile(model.bytes);
    const std::string tagName = sideName(model.name, "tag");
    e.tagPass = "File Found: " + model.name + "\n";
    switch (tagFile.outcome) {
    case md3test::TagOutcome::NotOpened:
        e.tagPass += "Failed to load md3\n";
        break;
    case md3test::TagOutcome::Written:
        e.tagPass += "Writing Tag File: " + tagName + "\nTag file created successfully\n";
        break;
    default:
        e.tagPass += "Writing Tag File: " + tagName + "\nFailed to write tag file\n";
    }
    e.tagFile = tagFile.outcome == md3test::TagOutcome::Written || tagFile.outcome == md3test::TagOutcome::Unreadable;
    e.tagBytes = tagFile.bytes;
    return e;
}

// A model the bounds tool must reject as truncated or corrupt.
Expected rejectedAsTruncated(const NamedModel& model) {
    Expected e = withTagToolPart(model);
    e.boundsPass = "File Found:" + model.name + "\n" + kTruncated + model.name + "!\nFailed to load md3\n";
    return e;
}

// What the bounds tool's own code does with the model in this process, held
// to the shared checks' rules.
Expected asTheCodeDoes(const NamedModel& model) {
    Expected e = withTagToolPart(model);
    const ToolResult bounds = md3test::checkBoundsTool(model.bytes, model.name);
    const Checked c = checkBothTools(model.bytes);
    EXPECT_EQ(c.faults, Lines{}) << model.name;
    e.boundsPass = joinLines(bounds.err);
    if (bounds.accepted) {
        e.trace = joinLines(bounds.out);
        e.boundsFile = true;
        e.boundsBytes = bounds.sideFile;
    }
    return e;
}

std::vector<Expected> asTheCodeDoes(const std::vector<NamedModel>& models) {
    std::vector<Expected> expected;
    for (const NamedModel& model : models) expected.push_back(asTheCodeDoes(model));
    return expected;
}

// Runs each real tool once on a folder holding `models` and compares every
// pass, the trace and every side file with `expected`.
void expectToolRuns(const std::vector<NamedModel>& models, const std::vector<Expected>& expected) {
    TempFolder folder;
    Lines boundsPasses, traces, tagPasses;
    for (std::size_t i = 0; i < models.size(); ++i) {
        folder.write(models[i].name, models[i].bytes);
        boundsPasses.push_back(expected[i].boundsPass);
        if (!expected[i].trace.empty()) traces.push_back(expected[i].trace);
        tagPasses.push_back(expected[i].tagPass);
    }
    std::sort(boundsPasses.begin(), boundsPasses.end());
    std::sort(traces.begin(), traces.end());
    std::sort(tagPasses.begin(), tagPasses.end());

    ToolRun bounds = runTool("extentgen", folder.path(), Streams::Separate, {}, addressSpaceLimit("extentgen"));
    EXPECT_TRUE(bounds.exited);
    EXPECT_EQ(bounds.exitCode, 0);
    EXPECT_EQ(sortedPasses(bounds.err, "File Found:"), boundsPasses);
    // (The trace is not printed whole: it can be long.)
    EXPECT_TRUE(sortedPasses(bounds.out, "this->numOfObjects:") == traces) << "the trace differs";

    ToolRun tags = runTool("attachgen", folder.path(), Streams::Separate, {}, addressSpaceLimit("attachgen"));
    EXPECT_TRUE(tags.exited);
    EXPECT_EQ(tags.exitCode, 0);
    EXPECT_EQ(sortedPasses(tags.out, "File Found: "), tagPasses);

    for (std::size_t i = 0; i < models.size(); ++i) {
        SCOPED_TRACE(models[i].name);
        const std::string boundsName = sideName(models[i].name, "bounds");
        ASSERT_EQ(folder.exists(boundsName), expected[i].boundsFile);
        if (expected[i].boundsFile) {
            EXPECT_TRUE(folder.read(boundsName) == expected[i].boundsBytes) << "the bounds file differs";
        }
        const std::string tagName = sideName(models[i].name, "tag");
        ASSERT_EQ(folder.exists(tagName), expected[i].tagFile);
        if (expected[i].tagFile) {
            EXPECT_TRUE(folder.read(tagName) == expected[i].tagBytes) << "the tag file differs";
        }
    }
}

TEST(Robustness, CatalogueModelsMeetTheirKindInProcess) {
    const Lines truncated{"File Found:model.md3", kTruncated + std::string("model.md3!"), "Failed to load md3"};
    for (const NamedModel& model : wellFormedModels()) {
        SCOPED_TRACE(model.name);
        const Checked c = checkBothTools(model.bytes);
        EXPECT_EQ(c.faults, Lines{});
        EXPECT_TRUE(c.bounds.accepted);
    }
    for (const NamedModel& model : unidentifiedModels()) {
        SCOPED_TRACE(model.name);
        const Checked c = checkBothTools(model.bytes);
        EXPECT_EQ(c.faults, Lines{});
        EXPECT_FALSE(c.bounds.accepted);
    }
    for (const NamedModel& model : hostileModels(64 << 10)) {
        SCOPED_TRACE(model.name);
        const Checked c = checkBothTools(model.bytes);
        EXPECT_EQ(c.faults, Lines{});
        EXPECT_EQ(c.bounds.err, truncated);
    }
}

// The crafted headers with an 8 MiB block that 32 surfaces (or one surface
// a thousand times) claim: a loader that trusted them would need gigabytes.
// Within 256 MiB each tool still ends every model with its settled lines.
TEST(Robustness, ToolsEndEveryCatalogueModelWithinBoundedMemory) {
    std::vector<NamedModel> models = wellFormedModels();
    const std::vector<NamedModel> unidentified = unidentifiedModels();
    models.insert(models.end(), unidentified.begin(), unidentified.end());
    std::vector<Expected> expected = asTheCodeDoes(models);
    // The large hostile models are not loaded in this process, which has no
    // limit: what the bounds tool must do with them is settled.
    for (const NamedModel& model : hostileModels(8 << 20)) {
        models.push_back(model);
        expected.push_back(rejectedAsTruncated(model));
    }
    expectToolRuns(models, expected);
}

// Every shortened copy of a model with several surfaces, three frames of two
// tags and junk behind its last surface. The bounds tool fails every copy that
// cuts into a block it reads and loads the rest; the tag tool succeeds exactly
// when the header and the first frame's tags are whole.
TEST(Robustness, EveryShortenedCopyOfAModel) {
    ModelShape shape = sampleShip();
    const std::size_t junk = 24;
    shape.surfaces.back().gap = junk;
    const BuiltModel built = buildModel(shape);
    const std::string& full = built.bytes;
    const std::size_t tagsEnd = static_cast<std::size_t>(built.tagsAt) + shape.tags.size() * sizeof(md3::Md3Tag);
    const std::size_t readEnd = full.size() - junk;

    const Checked whole = checkBothTools(full);
    ASSERT_TRUE(whole.bounds.accepted);
    const Lines truncated{"File Found:model.md3", kTruncated + std::string("model.md3!"), "Failed to load md3"};
    const Lines tooShort{"File Found:model.md3", "Failed to load md3"};

    // Every length in this process, through the tools' own code.
    std::vector<std::size_t> wrong;
    for (std::size_t length = 0; length <= full.size(); ++length) {
        const Checked c = checkBothTools(full.substr(0, length));
        const bool loads = length >= readEnd;
        const Lines failureLines = length < sizeof(md3::Md3Header) ? tooShort : truncated;
        const bool settled =
            c.faults.empty() && c.bounds.accepted == loads && (loads || c.bounds.err == failureLines) &&
            (!loads || c.bounds.sideFile == whole.bounds.sideFile) && c.tags.accepted == (length >= tagsEnd);
        if (!settled) wrong.push_back(length);
    }
    EXPECT_EQ(wrong, std::vector<std::size_t>{}) << "lengths whose outcome is not the settled one";

    // The real tools on a few telling lengths: nothing, a header cut by one
    // byte, a header alone, the first frame's tags cut by one byte and whole,
    // a surface header cut, the last block cut by one byte, the junk cut, and
    // the whole file.
    std::vector<NamedModel> copies;
    const std::size_t secondSurface = static_cast<std::size_t>(built.surfaceAt[1]);
    for (std::size_t length : {std::size_t{0}, std::size_t{107}, std::size_t{108}, tagsEnd - 1, tagsEnd,
                               secondSurface + 50, readEnd - 1, readEnd + 5, full.size()}) {
        copies.push_back({"cut_" + std::to_string(length) + ".md3", full.substr(0, length)});
    }
    expectToolRuns(copies, asTheCodeDoes(copies));
}

// Every input a fuzzer ever broke a rule with, through both tools' code, as
// found and as the agreement target makes it; then through the real tools.
TEST(Robustness, FuzzRegressionsKeepEveryRule) {
    std::vector<NamedModel> regressions;
    for (const auto& entry : std::filesystem::directory_iterator(MD3TOOLS_REGRESSIONS)) {
        if (entry.path().extension() != ".md3") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        regressions.push_back({entry.path().filename().string(),
                               std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    ASSERT_FALSE(regressions.empty());

    for (const NamedModel& model : regressions) {
        SCOPED_TRACE(model.name);
        EXPECT_EQ(checkBothTools(model.bytes).faults, Lines{});
        std::string agreeing = model.bytes;
        if (md3test::makeToolsShareTags(agreeing)) {
            EXPECT_EQ(checkBothTools(agreeing).faults, Lines{});
        }
    }
    expectToolRuns(regressions, asTheCodeDoes(regressions));
}

}  // namespace
}  // namespace md3test

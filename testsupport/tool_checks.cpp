/*
 * Runs the code of the bounds tool and the tag tool on a model held in memory and compares the
 * printed lines, the side file and the refusal with what the model's bytes call for. Both checks
 * go through outcomeOf, whose callbacks gather the output in a ToolResult; broken rules are then
 * appended to its faults as sentences. The expectations are worked out apart from the tools'
 * results: LayoutWalk decides whether a model should load, and expectedTagFile builds the tag
 * file. checkAgreement needs the results of both checks, so it comes after them.
 */
#include "testsupport/tool_checks.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>

#include "attachgen/tag_outcome.h"
#include "extentgen/bounds_outcome.h"
#include "md3/byte_source.h"
#include "md3/identification.h"
#include "md3/md3_loader.h"
#include "md3/model.h"
#include "md3/records.h"
#include "md3/sizes.h"
#include "testsupport/md3_builder.h"
#include "testsupport/side_files.h"

namespace md3test {
namespace {

using md3::recordsOf;

namespace offsets = md3test::offsets;
// Four bytes of ident and three 32-bit integers: 4 + 3 * 4 = 16. Both side files begin this way,
// which is why checkAgreement can use one constant for the two.
constexpr std::int64_t kSideHeaderSize = 16;
// A 64-byte name, then mins and maxs at 12 bytes apiece: 64 + 12 + 12 = 88.
constexpr std::int64_t kObjectBoundsSize = 88;

// Signed on purpose: for a 3-byte string, size - 4 is -1, where the unsigned size would wrap to a
// huge limit and let the range checks pass.
std::int64_t size(const std::string& bytes) { return static_cast<std::int64_t>(bytes.size()); }

// The range test must come first, since std::string::compare throws for a position past the end. A
// string shorter than four bytes gives a negative limit, so no position passes.
bool identAt(const std::string& model, std::int64_t position) {
    return position >= 0 && position <= size(model) - 4 &&
           model.compare(static_cast<std::size_t>(position), 4, md3::kSurfaceIdent, 4) == 0;
}

// Where the bounds tool reads the tags and the first surface: one block
// behind the other, unless the header's ofsSurfaces points at a surface
// ("IDP3") elsewhere and none begins where the blocks one behind the other
// put it; then where the header's ofsTags and ofsSurfaces say.
struct BlockStarts {
    std::int64_t tags = 0;
    std::int64_t surfaces = 0;
};

// Reads its counts from the header, so callers make sure first that the model holds a whole one.
// The positions returned are not checked against the file's size; LayoutWalk does that with fits.
BlockStarts blockStarts(const std::string& model) {
    const std::int32_t frames = getInt32(model, offsets::kNumOfFrames);
    BlockStarts starts;
    starts.tags = md3::kHeaderSize + md3::kFrameSize * recordsOf(frames);
    starts.surfaces =
        md3::blockEnd(starts.tags, recordsOf(frames, getInt32(model, offsets::kNumOfTags)), md3::kTagSize);
    // All the conditions must hold before the header's offsets win. If a surface begins at both
    // places, the blocks one behind the other are kept, and a model without surfaces never
    // switches.
    const std::int32_t ofsSurfaces = getInt32(model, offsets::kOfsSurfaces);
    if (getInt32(model, offsets::kNumOfSurfaces) > 0 && ofsSurfaces >= md3::kHeaderSize &&
        ofsSurfaces != starts.surfaces && identAt(model, ofsSurfaces) && !identAt(model, starts.surfaces)) {
        // Both starts switch together, so the tags are then read at ofsTags even if that is
        // negative or past the end; a non-empty tag block there fails in fits.
        starts.tags = getInt32(model, offsets::kOfsTags);
        starts.surfaces = ofsSurfaces;
    }
    return starts;
}

std::int64_t tagBlockStart(const std::string& model) { return blockStarts(model).tags; }

// The tool's outcome for the model `bytes`, found as `name`, worked out by
// `work`, and carried out by `carryOut` as the tool does when its side file
// can be written: the lines it prints, and the side file it leaves.
template <typename Work, typename CarryOut>
ToolResult outcomeOf(const std::string& bytes, const std::string& name, Work work, CarryOut carryOut) {
    ToolResult result;
    md3::MemorySource source(bytes.data(), bytes.size());
    result.outcome = work(name, md3::ModelFile{&source, std::string()});
    // These callbacks stand in for the console and the disk: lines are kept in the order printed,
    // and returning true reports the side file as written. They hold result by reference, so kept
    // must not outlive this call.
    const sidefile::ToolOutput kept{
        [&result](const std::string& line) { result.out.push_back(line); },
        [&result](const std::string& line) { result.err.push_back(line); },
        [&result](const std::string&, const std::vector<unsigned char>& side, const std::function<void()>& opened) {
            if (opened) opened();
            // Set apart from the contents, because a side file of no bytes still counts as left
            // behind. checkTagTool relies on this to tell an empty tag file from none.
            result.sideFileExists = true;
            result.sideFile.assign(side.begin(), side.end());
            return true;
        }};
    carryOut(name, result.outcome, kept);
    // Catches both directions: a file written for an outcome that makes none, and an outcome that
    // makes one without any being written.
    if (result.sideFileExists != result.outcome.makesSideFile()) {
        result.faults.push_back("the side file written is not the one the outcome makes");
    }
    return result;
}

// The settled layout rules, walked over the bytes without reading anything
// into memory: every non-empty block the bounds tool reads lies within the
// file, and all of them together claim no more bytes than it holds.
class LayoutWalk {
public:
    // Keeps a reference, so the string must outlive the walk.
    explicit LayoutWalk(const std::string& bytes) : bytes_(bytes) {}

    // Tests one block and, if it lies in the file, adds its bytes to claimed_, so a call changes
    // the state that later calls are judged by. In a 100-byte file, 8-byte records at position 40
    // have (100 - 40) / 8 = 7 places: 7 records lie in the file and 8 do not.
    bool fits(std::int64_t position, std::int64_t records, std::int64_t recordSize) {
        // An empty block reads nothing, so it passes at any position, even a negative one, and
        // claims nothing.
        if (records == 0) return true;
        // The position is tested first so that the subtraction cannot go negative. Dividing the
        // room left, instead of multiplying the records, keeps a huge count from overflowing.
        if (position < 0 || position > size(bytes_) || records > (size(bytes_) - position) / recordSize) {
            return false;
        }
        // The product cannot overflow here, as the test above has bounded it by the file's size.
        claimed_ += records * recordSize;
        // Blocks that overlap are charged separately: two 60-byte blocks may both lie inside a
        // 100-byte file, yet together they claim 120 and fail.
        return claimed_ <= size(bytes_);
    }

    // Gives the verdict the loader is held to, stopping at the first rule that fails. The order
    // matters: the size is tested before the header is copied, and a surface is tested before its
    // fields are used.
    bool loads() {
        if (size(bytes_) < md3::kHeaderSize) return false;
        md3::Md3Header header;
        std::memcpy(&header, bytes_.data(), sizeof header);
        if (!md3::isIdentified(header)) return false;
        // The header is charged like a block, and the assignment also restarts the count if the
        // walk is run again.
        claimed_ = md3::kHeaderSize;
        const std::int64_t frames = recordsOf(header.numOfFrames);
        const std::int64_t tags = recordsOf(header.numOfFrames, header.numOfTags);
        if (!fits(md3::kHeaderSize, frames, md3::kFrameSize)) return false;
        // Needs a test of its own, because a tag block that comes to no records would pass fits.
        if (header.numOfTags > 0 && header.numOfFrames <= 0) return false;
        const BlockStarts starts = blockStarts(bytes_);
        if (!fits(starts.tags, tags, md3::kTagSize)) return false;
        std::int64_t start = starts.surfaces;
        // A negative surface count runs no pass. An ofsEnd of zero or less can lead back over
        // bytes already walked, yet the loop still ends: a pass claims at least one more surface
        // header, until the claims exceed the file's size.
        for (std::int32_t i = 0; i < header.numOfSurfaces; ++i) {
            if (!fits(start, 1, md3::kSurfaceSize)) return false;
            md3::Md3Surface s;
            // Copied out rather than read in place, since start comes from offsets in the file and
            // need not be aligned for the struct.
            std::memcpy(&s, bytes_.data() + start, sizeof s);
            // The shaders are taken directly behind the surface header, while the other three
            // blocks lie at offsets counted from the surface's own start. Vertices are stored per
            // frame, so their count is the frames times the vertices.
            if (!fits(start + md3::kSurfaceSize, recordsOf(s.numOfShaders), md3::kShaderSize) ||
                !fits(start + s.ofsTriangles, recordsOf(s.numOfTriangles), md3::kTriangleSize) ||
                !fits(start + s.ofsTexCoords, recordsOf(s.numOfVerts), md3::kTexCoordSize) ||
                !fits(start + s.ofsVertices, recordsOf(s.numOfFrames, s.numOfVerts), md3::kVertexSize)) {
                return false;
            }
            // ofsEnd counts from this surface's start, so the surfaces form a chain in which one
            // wrong value misplaces those after it.
            start += s.ofsEnd;
        }
        return true;
    }

private:
    const std::string& bytes_;
    // Bytes charged so far, the header included; fits compares it with the file's size.
    std::int64_t claimed_ = 0;
};

template <typename T>
std::int64_t arrayBytes(const std::vector<T>& array) {
    // Goes by size() and not capacity(), so spare room kept by a vector does not count as held.
    return static_cast<std::int64_t>(array.size() * sizeof(T));
}

// The limits are inclusive, so a flat box at the origin passes. A NaN in any coordinate makes its
// comparison false and the box fails.
bool holdsOrigin(const md3::Vector3& mins, const md3::Vector3& maxs) {
    return mins.x <= 0 && mins.y <= 0 && mins.z <= 0 && maxs.x >= 0 && maxs.y >= 0 && maxs.z >= 0;
}

// A point on a face counts as inside, which matters because a tight box has vertices on its faces.
// A NaN is never inside.
bool inside(const md3::Vector3& p, const md3::Vector3& mins, const md3::Vector3& maxs) {
    return mins.x <= p.x && p.x <= maxs.x && mins.y <= p.y && p.y <= maxs.y && mins.z <= p.z && p.z <= maxs.z;
}

// What a loaded Model must hold: every surface became an object, the tag
// count is the header's, the arrays match their counts, no name outgrows the
// 64-byte field, every box holds the origin and the first frame, and nothing
// takes memory out of proportion to the file.
void checkLoadedModel(const md3::Model& model, const std::string& bytes, std::vector<std::string>& faults) {
    const std::int32_t surfaces = getInt32(bytes, offsets::kNumOfSurfaces);
    if (static_cast<std::int64_t>(model.objects.size()) != recordsOf(surfaces)) {
        faults.push_back("the objects held are not the header's surface count");
    }
    if (model.numOfTags != getInt32(bytes, offsets::kNumOfTags)) faults.push_back("numOfTags is not the header's");
    // The model keeps one frame's tags, so the count is numOfTags alone and not multiplied by the
    // frames.
    if (static_cast<std::int64_t>(model.tags.size()) != recordsOf(model.numOfTags)) {
        faults.push_back("the tag array does not hold the first frame's numOfTags records");
    }

    std::int64_t held = arrayBytes(model.tags);
    for (const md3::ModelObject& object : model.objects) {
        held += arrayBytes(object.vertices) + arrayBytes(object.triangles);
        // The longest name that passes is 63 bytes, which leaves one byte of the field for the
        // closing zero.
        if (md3::boundedNameLength(object.name) >= md3::kNameSize) {
            faults.push_back("an object name does not fit a 64-byte field");
        }
        // The two arrays are held to different rules: the vertices may be fewer than the count but
        // not more, while the triangles must match it exactly.
        if (object.vertices.size() > static_cast<std::size_t>(recordsOf(object.numOfVertices)) ||
            object.triangles.size() != static_cast<std::size_t>(recordsOf(object.numOfTriangles))) {
            faults.push_back("an object's arrays do not match its counts");
        }
        if (!holdsOrigin(object.mins, object.maxs)) faults.push_back("a box does not hold the origin");
        for (const md3::Vector3& v : object.vertices) {
            if (!inside(v, object.mins, object.maxs)) {
                faults.push_back("a first-frame vertex lies outside its box");
                // One fault per object is enough; a wrong box would otherwise repeat the sentence
                // for many vertices.
                break;
            }
        }
    }
    // Decoded vertices take 12 bytes for 8 read, triangles 12 for 12.
    if (held > 2 * size(bytes)) faults.push_back("the model holds more than twice the file's size");
}

// The bounds file of a loaded model: its length and header follow from the
// counts, each object record carries its object, and the tag records are the
// bytes stored directly behind the frame block.
void checkBoundsFile(const md3::Model& model, const std::string& bytes, const ToolResult& result,
                     std::vector<std::string>& faults) {
    const auto objects = static_cast<std::int64_t>(model.objects.size());
    const std::int64_t tags = recordsOf(model.numOfTags);
    const std::string& file = result.sideFile;
    // Returns on a wrong length because the comparisons below take their positions from the same
    // counts, and compare throws when a position lies past the end.
    if (size(file) != kSideHeaderSize + kObjectBoundsSize * objects + md3::kTagSize * tags) {
        faults.push_back("the bounds file's length does not follow from its counts");
        return;
    }
    // Builds the expected 16 bytes: ident at 0, the number 1 at 4, the object count at 8 and the
    // tag count at 12. checkAgreement reads the last two back from those places.
    std::string header = "BND3";
    appendInt32(header, 1);
    appendInt32(header, static_cast<std::int32_t>(objects));
    appendInt32(header, model.numOfTags);
    if (file.compare(0, header.size(), header) != 0) faults.push_back("wrong bounds file header");

    for (std::int64_t i = 0; i < objects; ++i) {
        const md3::ModelObject& object = model.objects[static_cast<std::size_t>(i)];
        // Cuts the name to at most 63 bytes and fills the rest with zeros, so the field ends in a
        // zero and carries no leftover bytes. A 5-byte name gets 59 zeros.
        std::string record(object.name, md3::boundedNameLength(object.name, md3::kNameSize, md3::kNameSize - 1));
        record.resize(md3::kNameSize, '\0');
        record.append(reinterpret_cast<const char*>(&object.mins), sizeof object.mins);
        record.append(reinterpret_cast<const char*>(&object.maxs), sizeof object.maxs);
        if (file.compare(static_cast<std::size_t>(kSideHeaderSize + kObjectBoundsSize * i), record.size(), record) !=
            0) {
            faults.push_back("an object record does not carry its object");
            break;
        }
    }

    const auto tagBytes = static_cast<std::size_t>(md3::kTagSize * tags);
    // Skipped without tags, since the start of an empty tag block may lie past the end of the
    // model, where compare would throw.
    if (tagBytes > 0 && file.compare(static_cast<std::size_t>(kSideHeaderSize + kObjectBoundsSize * objects), tagBytes,
                                     bytes, static_cast<std::size_t>(tagBlockStart(bytes)), tagBytes) != 0) {
        faults.push_back("the bounds file's tags are not the records where the bounds tool finds them");
    }

    // Three objects and one tag give 2 + 4 * 3 + 2 * 1 = 16 lines. The total is at least 2, so
    // once the sizes match, front() has a line to read.
    const std::size_t traceLines = static_cast<std::size_t>(2 + 4 * objects + 2 * tags);
    if (result.out.size() != traceLines || result.out.front() != "this->numOfObjects:" + std::to_string(objects)) {
        faults.push_back("the trace does not have its lines");
    }
}

}  // namespace

// Model and loader live here, outside the callback, so that after the run the checks can look into
// the model the tool filled. A written side file is what counts as loaded, and it selects which
// set of rules applies.
ToolResult checkBoundsTool(const std::string& bytes, const std::string& name) {
    md3::Model model;
    md3::Md3Loader loader;
    ToolResult result = outcomeOf(
        bytes, name,
        [&model, &loader](const std::string& n, const md3::ModelFile& source) {
            return extentgen::boundsOutcome(n, source, loader, &model);
        },
        extentgen::carryOut);
    const bool loaded = result.sideFileExists;
    result.accepted = loaded;
    if (loaded) {
        checkLoadedModel(model, bytes, result.faults);
        checkBoundsFile(model, bytes, result, result.faults);
    } else {
        // A load that fails part of the way must not leave half a model behind for its caller.
        if (model.numOfTags != 0 || !model.objects.empty() || !model.tags.empty()) {
            result.faults.push_back("a failed load left data in the model");
        }
        if (!result.out.empty()) result.faults.push_back("a rejected model printed a trace");
    }

    // The lines on standard error: "File Found:", then for a model that
    // loaded "Writing bounds File:" and the outcome line; for one that did
    // not the loader's own line (none for a file shorter than a header; for
    // any other exactly one, naming the model) and "Failed to load md3".
    std::vector<std::string> settled{"File Found:" + name};
    if (loaded) {
        // Dropping the last three characters keeps the dot: "model.md3" becomes "model.bounds".
        settled.push_back("Writing bounds File:" + name.substr(0, name.size() - 3) + "bounds");
        settled.push_back("Bounds file created successfully");
    } else if (size(bytes) >= md3::kHeaderSize) {
        md3::Md3Header header;
        std::memcpy(&header, bytes.data(), sizeof header);
        // The identity is settled first, from the header alone. Running out of memory cannot be
        // foretold from the bytes, so that case is taken from the tool's own second line; the size
        // test guards the index.
        if (!md3::isIdentified(header)) {
            settled.push_back("Invalid file format (Version not 15):" + name + "!");
        } else if (result.err.size() > 1 && result.err[1].rfind("Not enough memory", 0) == 0) {
            settled.push_back("Not enough memory for the file:" + name + "!");
        } else {
            settled.push_back("Truncated or corrupt file:" + name + "!");
        }
    }
    if (!loaded) settled.push_back("Failed to load md3");
    // Compares whole lists, so a missing, extra or misplaced line is a fault as well as a wrong
    // one.
    if (result.err != settled) result.faults.push_back("the lines on standard error are not the settled ones");
    // Loading and having a refusal must exclude each other: the test is true when both hold or
    // neither does.
    if (loaded == !result.outcome.refusal.empty()) result.faults.push_back("the refusal does not match the outcome");
    if (result.outcome.refusal.empty() != result.outcome.reason.empty()) {
        result.faults.push_back("a refusal without its reason in plain words, or a reason without a refusal");
    }

    // Whether it loaded at all: as the layout rules say, unless memory ran out.
    const bool outOfMemory = result.err.size() > 1 && result.err[1].rfind("Not enough memory", 0) == 0;
    if (!outOfMemory && result.accepted != LayoutWalk(bytes).loads()) {
        result.faults.push_back(result.accepted ? "loaded a model the layout rules reject"
                                                : "rejected a model the layout rules accept");
    }
    return result;
}

// Goes by the size, the tag count and the tag offset alone; unlike LayoutWalk, it does not look at
// the ident or the version. The result starts as NotOpened, which is what the early return for a
// short model hands back.
ExpectedTagFile expectedTagFile(const std::string& bytes) {
    ExpectedTagFile expected;
    if (size(bytes) < md3::kHeaderSize) return expected;
    const std::int32_t count = getInt32(bytes, offsets::kNumOfTags);
    const std::int32_t ofsTags = getInt32(bytes, offsets::kOfsTags);
    // Tested before the empty-block rule, so a negative offset is refused even for a model without
    // tags.
    if (ofsTags < 0) {
        expected.outcome = TagOutcome::Refused;
        return expected;
    }
    // An empty block reads nothing, wherever the offset points.
    const std::int64_t tagBytes = md3::kTagSize * recordsOf(count);
    // Compares the tags with the room behind the offset: at offset 400 in a 500-byte file, they
    // may take 100 bytes at most.
    if (tagBytes > 0 && (ofsTags > size(bytes) || tagBytes > size(bytes) - ofsTags)) {
        expected.outcome = TagOutcome::Unreadable;
        return expected;
    }
    expected.outcome = TagOutcome::Written;
    expected.bytes = "TAG3";
    appendInt32(expected.bytes, 1);
    // The count goes in as the model's header holds it, whatever its value.
    appendInt32(expected.bytes, count);
    // The header's 16 bytes plus the records' bytes, in 32-bit arithmetic that wraps, as the count
    // may be any 32-bit value. A count of 0 gives 16.
    appendInt32(expected.bytes, md3::wrapAdd(16, md3::wrapMul(static_cast<std::int32_t>(md3::kTagSize), count)));
    if (tagBytes > 0) {
        expected.bytes.append(bytes, static_cast<std::size_t>(ofsTags), static_cast<std::size_t>(tagBytes));
    }
    return expected;
}

// Compares the run with expectedTagFile. This tool's lines all belong on standard output, where
// the bounds tool uses standard error for its messages, and its "File Found: " has a space before
// the name.
ToolResult checkTagTool(const std::string& bytes, const std::string& name) {
    ToolResult result = outcomeOf(bytes, name, attachgen::tagOutcome, attachgen::carryOut);
    result.accepted = result.outcome.action == sidefile::SideFileAction::Write;

    // The lines on standard output: "File Found: ", then "Failed to load
    // md3" for a model shorter than a header; else "Writing Tag File: " and
    // the outcome line.
    const ExpectedTagFile expected = expectedTagFile(bytes);
    std::vector<std::string> settled{"File Found: " + name};
    if (expected.outcome == TagOutcome::NotOpened) {
        settled.push_back("Failed to load md3");
    } else {
        // This line is due for a refused model too, as it comes before the outcome is told;
        // "model.md3" gives "model.tag".
        settled.push_back("Writing Tag File: " + name.substr(0, name.size() - 3) + "tag");
        settled.push_back(expected.outcome == TagOutcome::Written ? "Tag file created successfully"
                                                                  : "Failed to write tag file");
    }
    if (result.out != settled) result.faults.push_back("the lines on standard output are not the settled ones");
    if (!result.err.empty()) result.faults.push_back("the tag tool printed on standard error");
    if (result.accepted == !result.outcome.refusal.empty()) {
        result.faults.push_back("the refusal does not match the outcome");
    }
    if (result.outcome.refusal.empty() != result.outcome.reason.empty()) {
        result.faults.push_back("a refusal without its reason in plain words, or a reason without a refusal");
    }

    // Unreadable tags still leave a file, an empty one. expected.bytes is empty in that case, so
    // the comparison below covers it without a branch of its own.
    const bool fileExpected = expected.outcome == TagOutcome::Written || expected.outcome == TagOutcome::Unreadable;
    if (result.sideFileExists != fileExpected) {
        result.faults.push_back(fileExpected ? "no tag file where one belongs" : "a tag file was touched");
    } else if (fileExpected && result.sideFile != expected.bytes) {
        result.faults.push_back("the tag file is not the header and the records at the tag offset");
    }
    return result;
}

bool toolsShareTags(const std::string& bytes) {
    // The size test guards the header reads. The 32-bit offset is compared with a 64-bit start, so
    // a start too large for the header never matches by wrapping.
    return size(bytes) >= md3::kHeaderSize && getInt32(bytes, offsets::kOfsTags) == tagBlockStart(bytes);
}

bool makeToolsShareTags(std::string& bytes) {
    if (size(bytes) < md3::kHeaderSize) return false;
    // Worked out, and tested for its range, before any byte changes, so a false return leaves the
    // model as it was. Writing ofsTags later does not move the block: its place either does not
    // depend on that field or is that field's value.
    const std::int64_t tagsAt = tagBlockStart(bytes);
    if (tagsAt > std::numeric_limits<std::int32_t>::max()) return false;
    const auto ofsTags = static_cast<std::int32_t>(tagsAt);
    const std::int32_t version = md3::kVersion;
    // Each replacement is as long as what it replaces, so nothing behind it shifts and the model's
    // other offsets keep their meaning.
    bytes.replace(0, sizeof md3::kMagic, md3::kMagic, sizeof md3::kMagic);
    bytes.replace(4, sizeof version, reinterpret_cast<const char*>(&version), sizeof version);
    bytes.replace(offsets::kOfsTags, sizeof ofsTags, reinterpret_cast<const char*>(&ofsTags), sizeof ofsTags);
    return true;
}

std::vector<std::string> checkAgreement(const std::string& bytes, const ToolResult& bounds, const ToolResult& tags) {
    std::vector<std::string> faults;
    // No faults here means that there was nothing to compare, not that the tools agreed. It also
    // keeps the reads below away from side files that a tool did not complete.
    if (!toolsShareTags(bytes) || !bounds.accepted || !tags.accepted) return faults;
    const std::int64_t objects = recordsOf(getInt32(bounds.sideFile, 8));
    // The tags follow the header and the object records: with three objects they begin at 16 + 88
    // * 3 = 280. In the tag file they begin at 16.
    const std::string boundsTags =
        bounds.sideFile.substr(static_cast<std::size_t>(kSideHeaderSize + kObjectBoundsSize * objects));
    const std::string tagFileTags = tags.sideFile.substr(kSideHeaderSize);
    // The tag count is the fourth field of the bounds file but the third of the tag file, hence 12
    // against 8.
    if (getInt32(bounds.sideFile, 12) != getInt32(tags.sideFile, 8)) {
        faults.push_back("the two side files carry different tag counts");
    }
    if (boundsTags != tagFileTags) faults.push_back("the two side files carry different tag records");
    return faults;
}

}  // namespace md3test

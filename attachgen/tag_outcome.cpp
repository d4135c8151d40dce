#include "attachgen/tag_outcome.h"

#include <cstring>
#include <utility>

#include "md3/allocation.h"
#include "md3/identification.h"
#include "md3/records.h"
#include "md3/sizes.h"
#include "sidefile/side_file_writer.h"

namespace attachgen {
namespace {

const char* const kFailedToLoad = "Failed to load md3";
const char* const kFailedToWrite = "Failed to write tag file";

}  // namespace

TagFileContent tagFileOf(const md3::ModelFile& file, sidefile::TagFile& tagFile, std::string* reason) {
    std::string unused;
    std::string& why = reason != nullptr ? *reason : unused;
    if (file.bytes == nullptr) {
        why = file.failure;
        return TagFileContent::NotOpened;
    }
    md3::ByteSource& bytes = *file.bytes;
    md3::Md3Header header;
    if (!bytes.readAt(0, &header, sizeof header)) {
        why = md3::noHeaderReason(bytes);
        return TagFileContent::NotOpened;
    }
    // The tool reads no magic, but a file that is no model at all is said
    // to be so where the tool refuses it: that, not what its bytes would
    // mean as a header, is why.
    if (header.ofsTags < 0) {
        why = md3::notAModel(bytes);
        if (why.empty()) why = "its tag offset is negative (" + std::to_string(header.ofsTags) + ")";
        return TagFileContent::None;
    }

    // The first frame's tags are read in full before any byte of the file is
    // made, so a model whose tags cannot be read leaves an empty tag file,
    // never a header without its records. The count is checked against the
    // bytes the model really holds, and their size against what this
    // program can hold, before any buffer is reserved for them.
    const std::int64_t records = md3::recordsOf(header.numOfTags);
    if (!md3::blockFits(header.ofsTags, records, md3::kTagSize, bytes.size())) {
        why = md3::notAModel(bytes);
        if (why.empty()) why = "its tags run past the end of the file";
        return TagFileContent::Empty;
    }
    if (!md3::tryResize(tagFile.tags, records)) {
        why = "its tags are more than this program can hold";
        return TagFileContent::Empty;
    }
    const std::size_t tagBytes = tagFile.tags.size() * sizeof(md3::Md3Tag);
    if (tagBytes > 0 && !bytes.readAt(header.ofsTags, tagFile.tags.data(), tagBytes)) {
        tagFile.tags.clear();
        why = "its tags cannot be read";
        return TagFileContent::Empty;
    }

    std::memcpy(tagFile.header.magic, sidefile::kTagFileMagic, sizeof tagFile.header.magic);
    tagFile.header.version = sidefile::kTagFileVersion;
    tagFile.header.numOfTags = header.numOfTags;
    tagFile.header.ofsEnd = sidefile::tagFileEnd(header.numOfTags);
    return TagFileContent::Whole;
}

sidefile::Outcome tagOutcome(const std::string& name, const md3::ModelFile& file) {
    sidefile::Outcome outcome;
    sidefile::TagFile tagFile;
    const TagFileContent content = tagFileOf(file, tagFile, &outcome.reason);
    if (content == TagFileContent::NotOpened) {
        outcome.refusal.before = kFailedToLoad;
        return outcome;
    }
    outcome.sideFile = sidefile::sideFileName(name, "tag");
    if (content == TagFileContent::Whole) {
        outcome.action = sidefile::SideFileAction::Write;
        outcome.bytes = sidefile::tagFileBytes(tagFile);
        return outcome;
    }
    if (content == TagFileContent::Empty) outcome.action = sidefile::SideFileAction::WriteEmptyAndFail;
    outcome.refusal.before = kFailedToWrite;
    return outcome;
}

sidefile::Outcome outOfMemoryOutcome() {
    sidefile::Outcome outcome;
    outcome.refusal.before = kFailedToLoad;
    outcome.reason = "there is not the memory to read it";
    return outcome;
}

void carryOut(const std::string& name, const sidefile::Outcome& outcome, const sidefile::ToolOutput& output) {
    output.out("File Found: " + name);
    if (outcome.sideFile.empty()) {
        output.out(kFailedToLoad);
        return;
    }
    output.out("Writing Tag File: " + outcome.sideFile);
    bool whole = false;
    if (outcome.makesSideFile()) {
        whole =
            output.write(outcome.sideFile, outcome.bytes, nullptr) && outcome.action == sidefile::SideFileAction::Write;
    }
    output.out(whole ? "Tag file created successfully" : kFailedToWrite);
}

}  // namespace attachgen

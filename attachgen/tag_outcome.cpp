#include "attachgen/tag_outcome.h"

#include <cstring>
#include <utility>

#include "md3/allocation.h"
#include "md3/identification.h"
#include "md3/records.h"
#include "md3/sizes.h"
#include "sidefile/side_file_writer.h"

namespace attachgen {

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

sidefile::Outcome tagOutcome(const std::string& name, const md3::ModelFile& file, sidefile::Console console) {
    sidefile::Outcome outcome;
    const bool lines = console == sidefile::Console::Lines;
    if (lines) outcome.lines.push_back(sidefile::outLine("File Found: " + name));
    sidefile::TagFile tagFile;
    const TagFileContent content = tagFileOf(file, tagFile, &outcome.reason);
    const std::string failed = "Failed to write tag file";
    if (content == TagFileContent::NotOpened) {
        if (lines) outcome.lines.push_back(sidefile::outLine("Failed to load md3"));
        outcome.refusal = "Failed to load md3";
        return outcome;
    }

    outcome.sideFile = sidefile::sideFileName(name, "tag");
    if (lines) outcome.lines.push_back(sidefile::outLine("Writing Tag File: " + outcome.sideFile));
    if (content == TagFileContent::None) {
        if (lines) outcome.lines.push_back(sidefile::outLine(failed));
    } else {
        if (content == TagFileContent::Whole) {
            outcome.action = sidefile::SideFileAction::Write;
            outcome.bytes = sidefile::tagFileBytes(tagFile);
        } else {
            outcome.action = sidefile::SideFileAction::WriteEmptyAndFail;
        }
        if (lines) {
            outcome.written = sidefile::outLine("Tag file created successfully");
            outcome.notWritten = sidefile::outLine(failed);
        }
    }
    if (content != TagFileContent::Whole) outcome.refusal = failed;
    return outcome;
}

}  // namespace attachgen

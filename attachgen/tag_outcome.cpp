#include "attachgen/tag_outcome.h"

#include <cstring>
#include <utility>

#include "md3/allocation.h"
#include "md3/records.h"
#include "md3/sizes.h"
#include "sidefile/side_file_writer.h"

namespace attachgen {

TagFileContent tagFileOf(md3::ByteSource* file, sidefile::TagFile& tagFile) {
    md3::Md3Header header;
    if (file == nullptr || !file->readAt(0, &header, sizeof header)) return TagFileContent::NotOpened;
    if (header.ofsTags < 0) return TagFileContent::None;

    // The first frame's tags are read in full before any byte of the file is
    // made, so a model whose tags cannot be read leaves an empty tag file,
    // never a header without its records. The count is checked against the
    // bytes the model really holds, and their size against what this
    // program can hold, before any buffer is reserved for them.
    const std::int64_t records = md3::recordsOf(header.numOfTags);
    if (!md3::blockFits(header.ofsTags, records, md3::kTagSize, file->size()) ||
        !md3::tryResize(tagFile.tags, records)) {
        return TagFileContent::Empty;
    }
    const std::size_t bytes = tagFile.tags.size() * sizeof(md3::Md3Tag);
    if (bytes > 0 && !file->readAt(header.ofsTags, tagFile.tags.data(), bytes)) {
        tagFile.tags.clear();
        return TagFileContent::Empty;
    }

    std::memcpy(tagFile.header.magic, sidefile::kTagFileMagic, sizeof tagFile.header.magic);
    tagFile.header.version = sidefile::kTagFileVersion;
    tagFile.header.numOfTags = header.numOfTags;
    tagFile.header.ofsEnd = sidefile::tagFileEnd(header.numOfTags);
    return TagFileContent::Whole;
}

sidefile::Outcome tagOutcome(const std::string& name, md3::ByteSource* file) {
    sidefile::Outcome outcome;
    outcome.lines.push_back(sidefile::outLine("File Found: " + name));
    sidefile::TagFile tagFile;
    const TagFileContent content = tagFileOf(file, tagFile);
    if (content == TagFileContent::NotOpened) {
        outcome.lines.push_back(sidefile::outLine("Failed to load md3"));
        outcome.refusal = "Failed to load md3";
        return outcome;
    }

    outcome.sideFile = sidefile::sideFileName(name, "tag");
    outcome.lines.push_back(sidefile::outLine("Writing Tag File: " + outcome.sideFile));
    const sidefile::Line failed = sidefile::outLine("Failed to write tag file");
    if (content == TagFileContent::None) {
        outcome.lines.push_back(failed);
    } else {
        outcome.leavesSideFile = true;
        outcome.whole = content == TagFileContent::Whole;
        if (outcome.whole) outcome.bytes = sidefile::tagFileBytes(tagFile);
        outcome.written = sidefile::outLine("Tag file created successfully");
        outcome.notWritten = failed;
    }
    if (content != TagFileContent::Whole) outcome.refusal = failed.text;
    return outcome;
}

}  // namespace attachgen

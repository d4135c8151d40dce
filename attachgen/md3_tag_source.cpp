#include "attachgen/md3_tag_source.h"

#include <cstring>
#include <vector>

#include "md3/allocation.h"
#include "md3/layout.h"

namespace attachgen {

bool Md3TagSource::open(const std::string& path) {
    if (file.isOpen()) return false;
    if (!file.open(path)) return false;
    return readHeader();
}

bool Md3TagSource::openBytes(const void* data, std::size_t size) {
    if (file.isOpen()) return false;
    file.openBytes(data, size);
    return readHeader();
}

bool Md3TagSource::readHeader() { return file.read(&header, sizeof header) == sizeof header; }

bool Md3TagSource::writeTagFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    const TagFileContent content = tagFileContent(bytes);
    if (content == TagFileContent::None) return false;

    platform::OutputFile out;
    if (!out.open(path)) return false;
    const bool written = out.write(bytes.data(), bytes.size());
    return out.close() && written && content == TagFileContent::Whole;
}

Md3TagSource::TagFileContent Md3TagSource::tagFileContent(std::vector<unsigned char>& bytes) {
    bytes.clear();
    if (!file.isOpen() || !file.seek(header.ofsTags)) return TagFileContent::None;
    const std::int32_t count = header.numOfTags;

    // The first frame's tags are read in full before any byte of the file is
    // made, so a model whose tags cannot be read leaves an empty tag file,
    // never a header without its records. The count is checked against the
    // bytes the model really holds before any buffer is reserved for it.
    const std::int64_t records = md3::recordsOf(count);
    if (!md3::blockFits(header.ofsTags, records, md3::kTagSize, file.size())) return TagFileContent::Empty;
    const std::size_t tagBytes = static_cast<std::size_t>(records) * sizeof(md3::Md3Tag);
    if (!md3::tryResize(bytes, static_cast<std::int64_t>(sizeof(TagFileHeader) + tagBytes))) {
        return TagFileContent::Empty;
    }
    if (file.read(bytes.data() + sizeof(TagFileHeader), tagBytes) != tagBytes) {
        bytes.clear();
        return TagFileContent::Empty;
    }

    TagFileHeader tagHeader;
    std::memcpy(tagHeader.magic, kTagFileMagic, sizeof tagHeader.magic);
    tagHeader.version = kTagFileVersion;
    tagHeader.numOfTags = count;
    tagHeader.ofsEnd = md3::wrapAdd(16, md3::wrapMul(static_cast<std::int32_t>(md3::kTagSize), count));
    std::memcpy(bytes.data(), &tagHeader, sizeof tagHeader);
    return TagFileContent::Whole;
}

}  // namespace attachgen

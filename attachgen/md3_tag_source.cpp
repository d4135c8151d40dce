#include "attachgen/md3_tag_source.h"

#include <cstring>
#include <vector>

#include "md3/allocation.h"
#include "md3/layout.h"

namespace attachgen {

bool Md3TagSource::open(const std::string& path) {
    if (file.isOpen()) return false;
    if (!file.open(path)) return false;
    return file.read(&header, sizeof header) == sizeof header;
}

bool Md3TagSource::writeTagFile(const std::string& path) {
    if (!file.isOpen()) return false;
    const std::int32_t count = header.numOfTags;
    if (!file.seek(header.ofsTags)) return false;

    platform::OutputFile out;
    if (!out.open(path)) return false;

    TagFileHeader tagHeader;
    std::memcpy(tagHeader.magic, kTagFileMagic, sizeof tagHeader.magic);
    tagHeader.version = kTagFileVersion;
    tagHeader.numOfTags = count;
    tagHeader.ofsEnd = md3::wrapAdd(16, md3::wrapMul(static_cast<std::int32_t>(md3::kTagSize), count));

    // The first frame's tags are read in full before the first byte is
    // written, so a model whose tags cannot be read leaves an empty tag file,
    // never a header without its records. The count is checked against the
    // bytes the model really holds before any buffer is reserved for it.
    const std::int64_t records = md3::recordsOf(count);
    if (!md3::blockFits(header.ofsTags, records, md3::kTagSize, file.size())) {
        out.close();
        return false;
    }
    std::vector<md3::Md3Tag> tags;
    if (!md3::tryResize(tags, records)) {
        out.close();
        return false;
    }
    const std::size_t bytes = tags.size() * sizeof(md3::Md3Tag);
    if (file.read(tags.data(), bytes) != bytes) {
        out.close();
        return false;
    }

    bool ok = out.write(&tagHeader, sizeof tagHeader) && out.write(tags.data(), bytes);
    return out.close() && ok;
}

}  // namespace attachgen

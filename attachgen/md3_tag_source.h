// The tag tool's handle on one model file: opens it, reads its header, and
// copies the first frame's tag records into a tag file (magic "TAG3").
//
// Tag file layout, little-endian, no gaps:
//   0-3   magic      "TAG3"
//   4-7   version    1
//   8-11  numOfTags  the model header's count, as read
//   12-15 ofsEnd     16 + 112 × numOfTags in 32-bit arithmetic: the file length
//   16-   numOfTags × Md3Tag, byte for byte as the model holds them
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "md3/records.h"
#include "platform/files.h"
#include "sidefile/records.h"

namespace attachgen {

// The tag file's records (sidefile/records.h), under the names the tool has
// always used.
using sidefile::kTagFileMagic;
using sidefile::kTagFileVersion;
using sidefile::TagFileHeader;

class Md3TagSource {
public:
    Md3TagSource() = default;
    ~Md3TagSource() { close(); }
    Md3TagSource(const Md3TagSource&) = delete;
    Md3TagSource& operator=(const Md3TagSource&) = delete;

    // Opens the model and reads its 108-byte header; no magic or version test.
    // False when a model is already open (it stays open), when the path
    // cannot be opened, or when the header is not read whole; in the last
    // case the model stays open for close().
    bool open(const std::string& path);
    // The same for a model whose `size` bytes at `data` were read already;
    // they must stay as they are until close().
    bool openBytes(const void* data, std::size_t size);

    // Writes the open model's first-frame tags to a tag file at `path`.
    // False when no model is open, the tag offset is negative (nothing on disk
    // is touched), the output cannot be opened, the tags are not all in the
    // model (the output is left at length 0), or a write fails.
    bool writeTagFile(const std::string& path);

    // What writeTagFile leaves for the open model, worked out without a file.
    enum class TagFileContent {
        None,   // no tag file is touched: no model open, or a negative offset
        Empty,  // a tag file of length 0: the tags are not all in the model
        Whole,  // the header and every tag record
    };
    // Fills `bytes` with the tag file's content (nothing for None and Empty).
    TagFileContent tagFileContent(std::vector<unsigned char>& bytes);

    // Closes the model if one is open; may be called any number of times.
    void close() { file.close(); }

    const md3::Md3Header& currentHeader() const { return header; }

private:
    bool readHeader();

    platform::InputFile file;
    md3::Md3Header header;
};

}  // namespace attachgen

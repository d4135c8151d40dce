// Reads the two side files the tools write, from bytes in memory: a bounds
// file ("BND3") or a tag file ("TAG3") comes back as its header and records,
// or as the reason why the bytes are not one. Nothing here touches a file or
// prints; the caller brings the bytes and decides what to say. The checks
// and the messages are those of md3tools/sidefile.h, the C reader for
// engines: this copies the records it hands out.
//
//   std::string message;
//   sidefile::TagFile tags;
//   if (sidefile::readTagFile(bytes.data(), bytes.size(), tags, &message) != sidefile::ReadError::None)
//       std::fprintf(stderr, "ship.tag: %s\n", message.c_str());
//
// Every count is checked against the length of the input before a record is
// read or anything is reserved for it, so no input can make the reader read
// out of bounds or reserve memory out of proportion to its length. A file is
// taken only when its length is exactly what its header calls for: a file
// cut short or with bytes behind its last record is refused.
//
// What is taken as it is:
//   - A negative count, in either file: the header keeps it and no records of
//     that kind follow (the tools write such files for models whose header
//     holds a negative count).
//   - A tag file's ofsEnd must be 16 + 112 × numOfTags in wrapping 32-bit
//     arithmetic, as the tag tool computes it. For a count of 0 or less the
//     file is the 16-byte header alone, so a negative count's ofsEnd is not
//     the file's length (-3 tags: ofsEnd -320).
//   - Tag records are the model's own bytes, copied unchanged: a tag name may
//     fill its 64 bytes without a NUL. Read it with a bound (md3::nameOf).
//
// An empty input is refused with its own reason, ReadError::Empty. The tag
// tool leaves a tag file of 0 bytes when a model's tags run past its end, so
// a caller can tell "the tool failed on this model" from "this is not a tag
// file" without looking at the bytes itself.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "md3/records.h"
#include "sidefile/records.h"

namespace sidefile {

enum class ReadError {
    None,            // read: the result holds the header and the records
    Empty,           // 0 bytes
    ShortHeader,     // fewer bytes than the 16-byte header
    WrongMagic,      // not "BND3" (bounds file) or "TAG3" (tag file)
    UnknownVersion,  // a version other than 1
    OfsEndMismatch,  // tag file: ofsEnd is not 16 + 112 × numOfTags
    LengthMismatch,  // the counts call for more or fewer bytes than there are
    NameWithoutNul,  // bounds file: an object's name has no NUL in its 64 bytes
    OutOfMemory,     // the records, all within the input, could not be held
};

// Read the `size` bytes at `data` as a bounds file or a tag file into `file`.
// ReadError::None on success; otherwise `file` is left empty (as newly made)
// and, when `message` is given, it receives one line saying what is wrong,
// with the figures involved (no file name, no line end). `data` may be null
// when `size` is 0.
ReadError readBoundsFile(const void* data, std::size_t size, BoundsFile& file, std::string* message = nullptr);
ReadError readTagFile(const void* data, std::size_t size, TagFile& file, std::string* message = nullptr);

}  // namespace sidefile

// The C++ face of md3tools/sidefile.h, the project's one side-file reader:
// the header checks the bytes and points at the records, and this copies
// them, whole, into the records of sidefile/records.h.
#include "sidefile/side_file_reader.h"

#include <cstdint>
#include <cstring>

#include "md3/allocation.h"
#include "md3tools/sidefile.h"

namespace sidefile {
namespace {

// Translates the C reader's result code into ReadError. A value outside the listed ones ends as
// LengthMismatch, so it can't pass for None.
ReadError errorOf(md3tools_sidefile_result result) {
    switch (result) {
    case MD3TOOLS_SIDEFILE_OK:
        return ReadError::None;
    case MD3TOOLS_SIDEFILE_EMPTY:
        return ReadError::Empty;
    case MD3TOOLS_SIDEFILE_SHORT_HEADER:
        return ReadError::ShortHeader;
    case MD3TOOLS_SIDEFILE_WRONG_MAGIC:
        return ReadError::WrongMagic;
    case MD3TOOLS_SIDEFILE_UNKNOWN_VERSION:
        return ReadError::UnknownVersion;
    case MD3TOOLS_SIDEFILE_OFS_END_MISMATCH:
        return ReadError::OfsEndMismatch;
    case MD3TOOLS_SIDEFILE_LENGTH_MISMATCH:
        return ReadError::LengthMismatch;
    case MD3TOOLS_SIDEFILE_NAME_WITHOUT_NUL:
        return ReadError::NameWithoutNul;
    }
    return ReadError::LengthMismatch;
}

// Called only after a check has returned something other than OK, so it doesn't give None. The
// message is formatted from the same `checked` the failed check filled in.
ReadError refused(const md3tools_sidefile& checked, std::string* message) {
    if (message != nullptr) {
        char text[MD3TOOLS_SIDEFILE_MESSAGE_SIZE];
        md3tools_sidefile_message(&checked, text, sizeof text);
        *message = text;
    }
    return errorOf(checked.result);
}

// The count is 64-bit because the bounds reader passes the sum of two 32-bit counts.
ReadError outOfMemory(std::int64_t records, std::string* message) {
    if (message != nullptr) *message = "cannot hold " + std::to_string(records) + " records in memory";
    return ReadError::OutOfMemory;
}

// The records `get` hands out of a checked file, copied whole.
template <typename Record, typename Item, typename Get>
bool copyRecords(const md3tools_sidefile& checked, std::int32_t count, Get get, std::vector<Record>& into) {
    // Sizing the vector up front lets the loop fill records in place by index. On failure the
    // caller clears the file.
    if (!md3::tryResize(into, count)) return false;
    for (std::int32_t i = 0; i < count; ++i) {
        Item item;
        get(&checked, i, &item);
        // A byte copy needs no alignment from the source. It takes sizeof(Record) bytes, so Record
        // must be as large as the record the getter hands out.
        std::memcpy(&into[static_cast<std::size_t>(i)], item.record, sizeof(Record));
    }
    return true;
}

}  // namespace

ReadError readBoundsFile(const void* data, std::size_t size, BoundsFile& file, std::string* message) {
    // Clearing first means a refusal leaves nothing from an earlier read in a reused `file`.
    file = BoundsFile();
    md3tools_sidefile checked;
    if (md3tools_sidefile_check_bounds(data, size, &checked) != MD3TOOLS_SIDEFILE_OK) return refused(checked, message);
    static_assert(
        sizeof(ObjectBounds) == MD3TOOLS_SIDEFILE_SURFACE_SIZE && sizeof(md3::Md3Tag) == MD3TOOLS_SIDEFILE_TAG_SIZE,
        "the records are those the reader hands out");
    // Objects are copied before tags, and || stops at the first failure. If the tags fail, the
    // objects are already in place, which is why the whole file is reset below.
    if (!copyRecords<ObjectBounds, md3tools_sidefile_surface>(checked, checked.surface_count,
                                                              md3tools_sidefile_get_surface, file.objects) ||
        !copyRecords<md3::Md3Tag, md3tools_sidefile_tag>(checked, checked.tag_count, md3tools_sidefile_get_tag,
                                                         file.tags)) {
        file = BoundsFile();
        // Widening the first count makes the addition 64-bit, so two large counts can't overflow.
        return outOfMemory(std::int64_t{checked.surface_count} + checked.tag_count, message);
    }
    std::memcpy(file.header.magic, checked.magic, sizeof file.header.magic);
    file.header.version = checked.version;
    // The header takes the counts as stored, not the record counts used for copying: a stored tag
    // count of -2 stays -2 here while `tags` is empty. Loop over the vectors, not up to these
    // fields.
    file.header.numOfObjects = checked.num_surfaces;
    file.header.numOfTags = checked.num_tags;
    return ReadError::None;
}

// Works like readBoundsFile with one kind of record: clear, check, copy the tags, then fill the
// header.
ReadError readTagFile(const void* data, std::size_t size, TagFile& file, std::string* message) {
    file = TagFile();
    md3tools_sidefile checked;
    if (md3tools_sidefile_check_tags(data, size, &checked) != MD3TOOLS_SIDEFILE_OK) return refused(checked, message);
    if (!copyRecords<md3::Md3Tag, md3tools_sidefile_tag>(checked, checked.tag_count, md3tools_sidefile_get_tag,
                                                         file.tags)) {
        file = TagFile();
        return outOfMemory(checked.tag_count, message);
    }
    // The magic is four characters with no NUL, so compare it by length, not as a C string.
    std::memcpy(file.header.magic, checked.magic, sizeof file.header.magic);
    file.header.version = checked.version;
    file.header.numOfTags = checked.num_tags;
    // For 2 tags this is 16 + 224 = 240, the file's length; for -1 it is -96, beside an empty
    // `tags`.
    file.header.ofsEnd = checked.ofs_end;
    return ReadError::None;
}

}  // namespace sidefile

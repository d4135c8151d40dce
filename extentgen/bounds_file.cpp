#include "extentgen/bounds_file.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "md3/float_text.h"

namespace extentgen {
namespace {

// `line` made `prefix` and the vector's three coordinates, a space between
// them: the trace has three such lines per surface and one per tag.
void setVectorLine(std::string& line, const char* prefix, const md3::Vector3& v) {
    char text[16 + 3 * (md3::kFloatRoom + 1)];
    const std::size_t length = std::strlen(prefix);
    std::memcpy(text, prefix, length);
    char* end = md3::putFloat(text + length, v.x);
    *end++ = ' ';
    end = md3::putFloat(end, v.y);
    *end++ = ' ';
    end = md3::putFloat(end, v.z);
    line.assign(text, end);
}

// `line` made `prefix` and the name in a name field.
void setNameLine(std::string& line, const char* prefix, const char* field) {
    line.assign(prefix).append(field, md3::boundedNameLength(field, md3::kNameSize, md3::kNameSize));
}

// The record of type Record at `at` of `bytes`, copied out whole.
template <typename Record>
Record recordAt(const std::vector<unsigned char>& bytes, std::size_t at) {
    Record record;
    std::memcpy(&record, bytes.data() + at, sizeof record);
    return record;
}

}  // namespace

sidefile::BoundsFile boundsFileOf(const md3::Model& model) {
    sidefile::BoundsFile file;
    std::memcpy(file.header.magic, sidefile::kBoundsFileMagic, sizeof file.header.magic);
    file.header.version = sidefile::kBoundsFileVersion;
    // A surface count below 1 gives no objects, and a count of 0.
    file.header.numOfObjects = static_cast<std::int32_t>(model.objects.size());
    file.header.numOfTags = model.numOfTags;

    file.objects.reserve(model.objects.size());
    for (const md3::ModelObject& object : model.objects) {
        sidefile::ObjectBounds record;
        // At most 63 characters, so the record's name always keeps its NUL.
        std::memcpy(record.name, object.name, md3::boundedNameLength(object.name, md3::kNameSize, md3::kNameSize - 1));
        record.mins = object.mins;
        record.maxs = object.maxs;
        file.objects.push_back(record);
    }
    const std::size_t tags = model.numOfTags > 0 ? static_cast<std::size_t>(model.numOfTags) : 0;
    file.tags.assign(model.tags.begin(),
                     model.tags.begin() + static_cast<std::ptrdiff_t>(std::min(tags, model.tags.size())));
    return file;
}

void traceBoundsFile(const std::vector<unsigned char>& bytes, const std::function<void(const std::string&)>& line) {
    if (bytes.size() < sizeof(sidefile::BoundsFileHeader)) return;
    const auto header = recordAt<sidefile::BoundsFileHeader>(bytes, 0);
    // The records that follow the header, as many as the file holds.
    const std::size_t objects =
        std::min<std::size_t>(header.numOfObjects > 0 ? static_cast<std::size_t>(header.numOfObjects) : 0,
                              (bytes.size() - sizeof header) / sizeof(sidefile::ObjectBounds));
    const std::size_t tagsAt = sizeof header + objects * sizeof(sidefile::ObjectBounds);
    const std::size_t tags = (bytes.size() - tagsAt) / sizeof(md3::Md3Tag);
    // Each line is made in one string, kept from line to line: a line costs
    // no allocation of its own.
    std::string text;
    text.reserve(128);
    text.assign("this->numOfObjects:").append(std::to_string(header.numOfObjects));
    line(text);
    for (std::size_t i = 0; i < objects; ++i) {
        const auto object = recordAt<sidefile::ObjectBounds>(bytes, sizeof header + i * sizeof(sidefile::ObjectBounds));
        setNameLine(text, "Name: ", object.name);
        line(text);
        setVectorLine(text, "Mins: ", object.mins);
        line(text);
        setVectorLine(text, "Maxs: ", object.maxs);
        line(text);
        text.clear();
        line(text);
    }
    text.assign("this->numOfTags:").append(std::to_string(header.numOfTags));
    line(text);
    for (std::size_t i = 0; i < tags; ++i) {
        const auto tag = recordAt<md3::Md3Tag>(bytes, tagsAt + i * sizeof(md3::Md3Tag));
        setNameLine(text, "Name: ", tag.name);
        line(text);
        setVectorLine(text, "Origin: ", tag.origin);
        line(text);
    }
}

}  // namespace extentgen

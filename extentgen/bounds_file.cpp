#include "extentgen/bounds_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

namespace extentgen {
namespace {

std::string formatVector(const Vector3& v) {
    return formatFloat(v.x) + " " + formatFloat(v.y) + " " + formatFloat(v.z);
}

}  // namespace

// std::to_chars, which the language defines to give printf's digits, gives
// them for every finite value and is several times faster than snprintf (it
// showed in the profile of a run over a folder of models).
std::string formatFloat(float value) {
    const double v = static_cast<double>(value);
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6);
    return std::string(text, end.ptr);
}

sidefile::BoundsFile boundsFileOf(const Model& model) {
    sidefile::BoundsFile file;
    std::memcpy(file.header.magic, sidefile::kBoundsFileMagic, sizeof file.header.magic);
    file.header.version = sidefile::kBoundsFileVersion;
    // A surface count below 1 gives no objects, and a count of 0.
    file.header.numOfObjects = static_cast<std::int32_t>(model.objects.size());
    file.header.numOfTags = model.numOfTags;

    file.objects.reserve(model.objects.size());
    for (const ModelObject& object : model.objects) {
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

std::vector<sidefile::Line> boundsTrace(const sidefile::BoundsFile& file) {
    std::vector<sidefile::Line> lines;
    lines.reserve(2 + 4 * file.objects.size() + 2 * file.tags.size());
    lines.push_back(sidefile::outLine("this->numOfObjects:" + std::to_string(file.header.numOfObjects)));
    for (const sidefile::ObjectBounds& object : file.objects) {
        lines.push_back(sidefile::outLine("Name: " + md3::nameOf(object.name)));
        lines.push_back(sidefile::outLine("Mins: " + formatVector(object.mins)));
        lines.push_back(sidefile::outLine("Maxs: " + formatVector(object.maxs)));
        lines.push_back(sidefile::outLine(""));
    }
    lines.push_back(sidefile::outLine("this->numOfTags:" + std::to_string(file.header.numOfTags)));
    for (const md3::Md3Tag& tag : file.tags) {
        lines.push_back(sidefile::outLine("Name: " + md3::nameOf(tag.name)));
        lines.push_back(sidefile::outLine("Origin: " + formatVector(tag.origin)));
    }
    return lines;
}

}  // namespace extentgen

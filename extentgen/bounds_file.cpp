#include "extentgen/bounds_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

namespace extentgen {
namespace {

// Room for one float as "%g" at precision 6 shows it: at most 13 characters
// ("-1.23457e+38").
constexpr std::size_t kFloatRoom = 16;

// Writes `value` as formatFloat gives it at `at` and returns the end.
// std::to_chars, which the language defines to give printf's digits, gives
// them for every finite value and is several times faster than snprintf (it
// showed in the profile of a run over a folder of models).
char* putFloat(char* at, float value) {
    const double v = static_cast<double>(value);
    const char* special = nullptr;
    if (std::isnan(v)) special = std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) special = v < 0 ? "-inf" : "inf";
    if (special != nullptr) {
        const std::size_t length = std::strlen(special);
        std::memcpy(at, special, length);
        return at + length;
    }
    return std::to_chars(at, at + kFloatRoom, v, std::chars_format::general, 6).ptr;
}

// `prefix` and the vector's three coordinates, a space between them, made in
// one piece: the trace has three such lines per surface and one per tag.
std::string vectorLine(const char* prefix, const Vector3& v) {
    char text[16 + 3 * (kFloatRoom + 1)];
    const std::size_t length = std::strlen(prefix);
    std::memcpy(text, prefix, length);
    char* end = putFloat(text + length, v.x);
    *end++ = ' ';
    end = putFloat(end, v.y);
    *end++ = ' ';
    end = putFloat(end, v.z);
    return std::string(text, end);
}

}  // namespace

std::string formatFloat(float value) {
    char text[kFloatRoom];
    return std::string(text, putFloat(text, value));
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
        lines.push_back(sidefile::outLine(vectorLine("Mins: ", object.mins)));
        lines.push_back(sidefile::outLine(vectorLine("Maxs: ", object.maxs)));
        lines.push_back(sidefile::outLine(""));
    }
    lines.push_back(sidefile::outLine("this->numOfTags:" + std::to_string(file.header.numOfTags)));
    for (const md3::Md3Tag& tag : file.tags) {
        lines.push_back(sidefile::outLine("Name: " + md3::nameOf(tag.name)));
        lines.push_back(sidefile::outLine(vectorLine("Origin: ", tag.origin)));
    }
    return lines;
}

}  // namespace extentgen

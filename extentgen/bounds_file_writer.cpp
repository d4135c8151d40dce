// Model::writeBoundsFile and boundsFileBytes: the bounds file and its trace.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "extentgen/model.h"
#include "platform/files.h"

namespace extentgen {
namespace {

// A float32 as C's "%g" shows it at precision 6. std::to_chars, which the
// language defines to give printf's digits, gives them for every finite value
// and is several times faster than snprintf (it showed in the profile of a
// run over a folder of models). Infinities and NaN are spelled as the C
// library of Linux spells them, so that every system prints the same.
std::string formatFloat(float value) {
    const double v = static_cast<double>(value);
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6);
    return std::string(text, end.ptr);
}

std::string formatVector(const Vector3& v) {
    return formatFloat(v.x) + " " + formatFloat(v.y) + " " + formatFloat(v.z);
}

}  // namespace

bool Model::writeBoundsFile(const std::string& path, platform::Console& console) const {
    platform::OutputFile out;
    if (!out.open(path)) return false;
    const std::vector<unsigned char> bytes = boundsFileBytes(console);
    const bool written = out.write(bytes.data(), bytes.size());
    return out.close() && written;
}

std::vector<unsigned char> Model::boundsFileBytes(platform::Console& console) const {
    std::vector<unsigned char> bytes;
    auto append = [&bytes](const auto& record) {
        const auto* raw = reinterpret_cast<const unsigned char*>(&record);
        bytes.insert(bytes.end(), raw, raw + sizeof record);
    };

    BoundsFileHeader header;
    std::memcpy(header.magic, kBoundsFileMagic, sizeof header.magic);
    header.version = kBoundsFileVersion;
    header.numOfObjects = numOfObjects;
    header.numOfTags = numOfTags;
    append(header);

    console.printOut("this->numOfObjects:" + std::to_string(numOfObjects));
    for (std::int32_t i = 0; i < numOfObjects && static_cast<std::size_t>(i) < objects.size(); ++i) {
        const ModelObject& object = objects[static_cast<std::size_t>(i)];
        ObjectBounds record;
        // At most 63 characters, so the record's name always keeps its NUL.
        std::size_t length = md3::boundedNameLength(object.name, kObjectNameSize, md3::kNameSize - 1);
        std::memcpy(record.name, object.name, length);
        record.mins = object.mins;
        record.maxs = object.maxs;

        console.printOut("Name: " + std::string(object.name, length));
        console.printOut("Mins: " + formatVector(object.mins));
        console.printOut("Maxs: " + formatVector(object.maxs));
        console.printOut("");
        append(record);
    }

    console.printOut("this->numOfTags:" + std::to_string(numOfTags));
    for (std::int32_t i = 0; i < numOfTags && static_cast<std::size_t>(i) < tags.size(); ++i) {
        const md3::Md3Tag& tag = tags[static_cast<std::size_t>(i)];
        append(tag);
        std::size_t length = md3::boundedNameLength(tag.name, md3::kNameSize, md3::kNameSize);
        console.printOut("Name: " + std::string(tag.name, length));
        console.printOut("Origin: " + formatVector(tag.origin));
    }
    return bytes;
}

}  // namespace extentgen

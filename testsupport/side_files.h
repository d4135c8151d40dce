// The side files as the tests expect them, built independently of the tools.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "md3/records.h"

namespace md3test {

inline void appendInt32(std::string& out, std::int32_t value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

inline void appendTag(std::string& out, const md3::Md3Tag& tag) {
    out.append(reinterpret_cast<const char*>(&tag), sizeof tag);
}

// A tag file: "TAG3", 1, the count, the end offset, then the records.
inline std::string tagFile(std::int32_t count, std::int32_t ofsEnd, const std::vector<md3::Md3Tag>& tags) {
    std::string out = "TAG3";
    appendInt32(out, 1);
    appendInt32(out, count);
    appendInt32(out, ofsEnd);
    for (const md3::Md3Tag& tag : tags) appendTag(out, tag);
    return out;
}

struct ExpectedBounds {
    std::string name;
    md3::Vector3 mins;
    md3::Vector3 maxs;
};

// A bounds file: "BND3", 1, the two counts, an 88-byte record per object (name
// zero-padded to 64 bytes, mins, maxs), then the tag records.
inline std::string boundsFile(std::int32_t numOfObjects, std::int32_t numOfTags,
                              const std::vector<ExpectedBounds>& objects, const std::vector<md3::Md3Tag>& tags) {
    std::string out = "BND3";
    appendInt32(out, 1);
    appendInt32(out, numOfObjects);
    appendInt32(out, numOfTags);
    for (const ExpectedBounds& object : objects) {
        std::string name = object.name;
        name.resize(64, '\0');
        out += name;
        const float box[6] = {object.mins.x, object.mins.y, object.mins.z, object.maxs.x, object.maxs.y, object.maxs.z};
        out.append(reinterpret_cast<const char*>(box), sizeof box);
    }
    for (const md3::Md3Tag& tag : tags) appendTag(out, tag);
    return out;
}

}  // namespace md3test

// The MD3 records exactly as they lie in a model file.
//
// Every record is moved between file and memory as raw bytes, one whole
// record at a time, so the in-memory layout below must match the file layout
// byte for byte: the sizes are checked at compile time. Multi-byte values are
// little-endian in the file, which is also the byte order of every host these
// tools are built for (checked below where the compiler tells).
//
// Every record is all zero bytes when created.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#if defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__)
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "records are copied raw: the host must be little-endian");
#endif

namespace md3 {

// Three float32 values x, y, z; (0, 0, 0) when created without values.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

// A 64-byte name field: a NUL-terminated string of at most 63 characters;
// the bytes behind the NUL are carried along and not interpreted.
constexpr std::size_t kNameSize = 64;

// Length of a NUL-terminated name kept in a field of `fieldSize` bytes (a
// record's name field, which need not hold a NUL), taken at most up to
// `limit` characters: never reads past the field.
inline std::size_t boundedNameLength(const char* field, std::size_t fieldSize = kNameSize,
                                     std::size_t limit = kNameSize) {
    const std::size_t end = fieldSize < limit ? fieldSize : limit;
    std::size_t n = 0;
    while (n < end && field[n] != '\0') ++n;
    return n;
}

// The text of a name field: up to its first NUL, and never past the field
// (all 64 bytes of a name that has no NUL).
inline std::string nameOf(const char* field, std::size_t fieldSize = kNameSize) {
    return std::string(field, boundedNameLength(field, fieldSize, fieldSize));
}

struct Md3Header {
    char magic[4] = {};
    std::int32_t version = 0;
    std::uint8_t unused8[68] = {};
    std::int32_t numOfFrames = 0;
    std::int32_t numOfTags = 0;
    std::int32_t numOfSurfaces = 0;
    std::uint8_t unused88[4] = {};
    std::int32_t ofsFrames = 0;
    std::int32_t ofsTags = 0;
    // Where the first surface lies, and the file's length. The bounds tool
    // reads the blocks one after another and consults ofsSurfaces only for
    // models whose frame records are not 56 bytes long (see Md3Loader).
    std::int32_t ofsSurfaces = 0;
    std::int32_t ofsEnd = 0;
};

// One animation frame; no field of it is used, only its size.
struct Md3Frame {
    std::uint8_t bytes[56] = {};
};

// One named attachment point in one frame. Copied unchanged into both side
// files, so every byte (including those behind the name's NUL) is kept.
struct Md3Tag {
    char name[kNameSize] = {};
    Vector3 origin;
    float axis[9] = {};
};

// The header of one surface; its offsets count from the first byte of this
// record (the surface start).
struct Md3Surface {
    // "IDP3" in every surface a model exporter writes.
    char ident[4] = {};
    char name[kNameSize] = {};
    std::uint8_t unused68[4] = {};
    std::int32_t numOfFrames = 0;
    std::int32_t numOfShaders = 0;
    std::int32_t numOfVerts = 0;
    std::int32_t numOfTriangles = 0;
    std::int32_t ofsTriangles = 0;
    // Where the shaders start. Not read: the shaders are taken to follow this
    // record directly, wherever this offset points.
    std::int32_t ofsShaders = 0;
    std::int32_t ofsTexCoords = 0;
    std::int32_t ofsVertices = 0;
    std::int32_t ofsEnd = 0;
};

// A shader reference; no field of it is used, only its size.
struct Md3Shader {
    std::uint8_t bytes[68] = {};
};

struct Md3Triangle {
    std::int32_t indices[3] = {};
};

struct Md3TexCoord {
    float u = 0.0f;
    float v = 0.0f;
};

// One vertex position of one frame, in units of 1/64; the last two bytes
// are not read.
struct Md3Vertex {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t z = 0;
    std::uint8_t unused6[2] = {};
};

constexpr char kMagic[4] = {'I', 'D', 'P', '3'};
// The first four bytes of every surface, as exporters write them.
constexpr char kSurfaceIdent[4] = {'I', 'D', 'P', '3'};
constexpr std::int32_t kVersion = 15;

constexpr std::int64_t kHeaderSize = 108;
constexpr std::int64_t kFrameSize = 56;
constexpr std::int64_t kTagSize = 112;
constexpr std::int64_t kSurfaceSize = 108;
constexpr std::int64_t kShaderSize = 68;
constexpr std::int64_t kTriangleSize = 12;
constexpr std::int64_t kTexCoordSize = 8;
constexpr std::int64_t kVertexSize = 8;

static_assert(sizeof(Vector3) == 12, "Vector3 is three float32");
static_assert(sizeof(Md3Header) == kHeaderSize, "Md3Header is 108 bytes");
static_assert(sizeof(Md3Frame) == kFrameSize, "Md3Frame is 56 bytes");
static_assert(sizeof(Md3Tag) == kTagSize, "Md3Tag is 112 bytes");
static_assert(sizeof(Md3Surface) == kSurfaceSize, "Md3Surface is 108 bytes");
static_assert(sizeof(Md3Shader) == kShaderSize, "Md3Shader is 68 bytes");
static_assert(sizeof(Md3Triangle) == kTriangleSize, "Md3Triangle is 12 bytes");
static_assert(sizeof(Md3TexCoord) == kTexCoordSize, "Md3TexCoord is 8 bytes");
static_assert(sizeof(Md3Vertex) == kVertexSize, "Md3Vertex is 8 bytes");

static_assert(offsetof(Md3Header, numOfFrames) == 76, "header layout");
static_assert(offsetof(Md3Header, numOfTags) == 80, "header layout");
static_assert(offsetof(Md3Header, numOfSurfaces) == 84, "header layout");
static_assert(offsetof(Md3Header, ofsFrames) == 92, "header layout");
static_assert(offsetof(Md3Header, ofsTags) == 96, "header layout");
static_assert(offsetof(Md3Header, ofsSurfaces) == 100, "header layout");
static_assert(offsetof(Md3Header, ofsEnd) == 104, "header layout");
static_assert(offsetof(Md3Tag, origin) == 64, "tag layout");
static_assert(offsetof(Md3Surface, name) == 4, "surface layout");
static_assert(offsetof(Md3Surface, numOfFrames) == 72, "surface layout");
static_assert(offsetof(Md3Surface, ofsTriangles) == 88, "surface layout");
static_assert(offsetof(Md3Surface, ofsTexCoords) == 96, "surface layout");
static_assert(offsetof(Md3Surface, ofsEnd) == 104, "surface layout");

// Raw copying is only sound for records without hidden state.
static_assert(std::is_trivially_copyable<Md3Header>::value && std::is_trivially_copyable<Md3Frame>::value &&
                  std::is_trivially_copyable<Md3Tag>::value && std::is_trivially_copyable<Md3Surface>::value &&
                  std::is_trivially_copyable<Md3Shader>::value && std::is_trivially_copyable<Md3Triangle>::value &&
                  std::is_trivially_copyable<Md3TexCoord>::value && std::is_trivially_copyable<Md3Vertex>::value,
              "records are copied as raw bytes");

}  // namespace md3

// Writes a folder of models that looks like a real game's, for the benchmark:
//
//   make_bench_corpus models FOLDER [COUNT]   about COUNT models (default 1000)
//   make_bench_corpus large FOLDER            one large model, large.md3
//
// The corpus is mostly small static models of a few KB (1 to 3 surfaces, one
// frame, 0 to 2 tags) and a tenth animated characters of 1 to 5 MB (2 to 6
// surfaces, 100 to 200 frames, 3 to 16 tags). The large model is a single
// surface of 4,096 vertices over 8,000 frames (about 250 MB), the worst case
// for memory since a model is loaded one surface at a time.
//
// The output depends on nothing but the arguments: the random numbers come
// from a fixed seed and a generator of our own, so two runs give the same
// bytes on every platform.
//
// The file layout mirrors tests/md3_builder.h (header, frames, the tags of
// every frame, then each surface with its header, shaders, triangles, texture
// coordinates and vertex frames), but every record is streamed to the file as
// it is made, so even the large model needs no more than a frame's worth of
// memory.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "md3/records.h"

namespace {

// splitmix64: small, fast and the same everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi].
    int between(int lo, int hi) {
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    float unit() { return static_cast<float>(next() >> 40) / static_cast<float>(1u << 24); }

private:
    std::uint64_t state_;
};

struct SurfacePlan {
    std::string name;
    int verts = 0;
    int triangles = 0;
    int shaders = 1;
};

struct ModelPlan {
    int frames = 1;
    std::vector<std::string> tags;
    std::vector<SurfacePlan> surfaces;
};

// Writes records through one large stdio buffer.
class Writer {
public:
    explicit Writer(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
        if (file_ != nullptr) std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    }
    ~Writer() {
        if (file_ != nullptr) std::fclose(file_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool ok() const { return file_ != nullptr && !failed_; }
    template <typename T>
    void put(const T& record) { putBytes(&record, sizeof record); }
    void putBytes(const void* bytes, std::size_t size) {
        if (file_ == nullptr || std::fwrite(bytes, 1, size, file_) != size) failed_ = true;
    }
    bool close() {
        if (file_ == nullptr) return false;
        bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return closed && !failed_;
    }

private:
    std::FILE* file_;
    bool failed_ = false;
};

void copyName(char* field, const std::string& name) {
    std::memcpy(field, name.data(), std::min(name.size(), md3::kNameSize - 1));
}

// The tag record of frame `frame`: it drifts a little from frame to frame, as
// an animated attachment point does.
md3::Md3Tag makeTag(const std::string& name, int index, int frame) {
    md3::Md3Tag tag;
    copyName(tag.name, name);
    const float t = static_cast<float>(frame % 64) / 64.0f;
    tag.origin = md3::Vector3(4.0f * static_cast<float>(index) + t, 2.0f - t, 24.0f + 0.5f * t);
    const float axis[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(tag.axis, axis, sizeof axis);
    return tag;
}

std::int64_t surfaceBytes(const SurfacePlan& s, int frames) {
    return md3::kSurfaceSize + md3::kShaderSize * s.shaders + md3::kTriangleSize * s.triangles +
           md3::kTexCoordSize * s.verts + md3::kVertexSize * static_cast<std::int64_t>(s.verts) * frames;
}

// Streams one model to `path`. Vertex positions are a random rest pose, moved
// a little in each frame; texture coordinates and triangle corners are random.
bool writeModel(const std::string& path, const ModelPlan& plan, Random& random) {
    Writer out(path);
    if (!out.ok()) return false;

    md3::Md3Header header;
    std::memcpy(header.magic, md3::kMagic, sizeof header.magic);
    header.version = md3::kVersion;
    const std::string base = path.substr(path.find_last_of('/') + 1);
    std::memcpy(header.unused8, base.data(), std::min<std::size_t>(base.size(), md3::kNameSize - 1));
    header.numOfFrames = plan.frames;
    header.numOfTags = static_cast<std::int32_t>(plan.tags.size());
    header.numOfSurfaces = static_cast<std::int32_t>(plan.surfaces.size());
    header.ofsTags = static_cast<std::int32_t>(md3::kHeaderSize + md3::kFrameSize * plan.frames);
    out.put(header);

    for (int f = 0; f < plan.frames; ++f) {
        md3::Md3Frame frame;
        std::memset(frame.bytes, f & 0xFF, sizeof frame.bytes);
        out.put(frame);
    }
    for (int f = 0; f < plan.frames; ++f) {
        for (std::size_t t = 0; t < plan.tags.size(); ++t) out.put(makeTag(plan.tags[t], static_cast<int>(t), f));
    }

    std::vector<md3::Md3Vertex> rest, frame;
    for (const SurfacePlan& s : plan.surfaces) {
        md3::Md3Surface mesh;
        std::memcpy(mesh.unused0, md3::kMagic, sizeof mesh.unused0);
        copyName(mesh.name, s.name);
        mesh.numOfFrames = plan.frames;
        mesh.numOfShaders = s.shaders;
        mesh.numOfVerts = s.verts;
        mesh.numOfTriangles = s.triangles;
        std::int64_t at = md3::kSurfaceSize + md3::kShaderSize * s.shaders;
        mesh.ofsTriangles = static_cast<std::int32_t>(at);
        at += md3::kTriangleSize * s.triangles;
        mesh.ofsTexCoords = static_cast<std::int32_t>(at);
        at += md3::kTexCoordSize * s.verts;
        mesh.ofsVertices = static_cast<std::int32_t>(at);
        mesh.ofsEnd = static_cast<std::int32_t>(surfaceBytes(s, plan.frames));
        out.put(mesh);

        for (int i = 0; i < s.shaders; ++i) {
            md3::Md3Shader shader;
            copyName(reinterpret_cast<char*>(shader.bytes), "textures/" + s.name);
            out.put(shader);
        }
        for (int i = 0; i < s.triangles; ++i) {
            md3::Md3Triangle triangle;
            for (auto& index : triangle.indices) index = random.between(0, s.verts - 1);
            out.put(triangle);
        }
        for (int i = 0; i < s.verts; ++i) {
            md3::Md3TexCoord tc;
            tc.u = random.unit();
            tc.v = random.unit();
            out.put(tc);
        }

        // Positions within about ±40 units (stored ×64), with a random normal.
        rest.assign(static_cast<std::size_t>(s.verts), md3::Md3Vertex());
        for (md3::Md3Vertex& v : rest) {
            v.x = static_cast<std::int16_t>(random.between(-2560, 2560));
            v.y = static_cast<std::int16_t>(random.between(-2560, 2560));
            v.z = static_cast<std::int16_t>(random.between(0, 4608));
            v.unused6[0] = static_cast<std::uint8_t>(random.next());
            v.unused6[1] = static_cast<std::uint8_t>(random.next());
        }
        frame = rest;
        for (int f = 0; f < plan.frames; ++f) {
            const int sway = (f % 32) - 16;
            for (std::size_t i = 0; i < rest.size(); ++i) {
                frame[i].x = static_cast<std::int16_t>(rest[i].x + sway * static_cast<int>(i % 5));
                frame[i].z = static_cast<std::int16_t>(rest[i].z + sway);
            }
            out.putBytes(frame.data(), frame.size() * sizeof(md3::Md3Vertex));
        }
    }
    return out.close();
}

const char* const kStaticKinds[] = {"crate", "barrel", "lamp", "rock", "pillar", "weapon", "ammo", "chair"};
const char* const kTagNames[] = {"tag_head", "tag_torso", "tag_weapon", "tag_flag", "tag_flash",
                                 "tag_barrel", "tag_hand_l", "tag_hand_r", "tag_foot_l", "tag_foot_r",
                                 "tag_back", "tag_belt", "tag_light", "tag_eye", "tag_hat", "tag_shield"};

// A small static model of a few KB: 1 to 3 surfaces, one frame.
ModelPlan staticModel(Random& random, const std::string& kind) {
    ModelPlan plan;
    plan.frames = 1;
    const int tags = random.between(0, 2);
    for (int t = 0; t < tags; ++t) plan.tags.push_back(kTagNames[random.between(0, 15)]);
    const int surfaces = random.between(1, 3);
    for (int s = 0; s < surfaces; ++s) {
        SurfacePlan surface;
        surface.name = kind + "_" + std::to_string(s);
        surface.verts = random.between(24, 160);
        surface.triangles = surface.verts * 3 / 2 + random.between(0, surface.verts / 2);
        plan.surfaces.push_back(surface);
    }
    return plan;
}

// An animated character of 1 to 5 MB: 2 to 6 surfaces, 100 to 200 frames, 3
// to 16 tags. The vertex count is chosen to land on the drawn size.
ModelPlan animatedModel(Random& random) {
    static const char* const kParts[] = {"head", "torso", "legs", "arm_l", "arm_r", "cape"};
    ModelPlan plan;
    plan.frames = random.between(100, 200);
    const int tags = random.between(3, 16);
    for (int t = 0; t < tags; ++t) plan.tags.push_back(kTagNames[t]);
    const std::int64_t target = static_cast<std::int64_t>(random.between(1024, 5120)) * 1024;
    const int surfaces = random.between(2, 6);
    const std::int64_t perVertex = md3::kVertexSize * plan.frames + md3::kTexCoordSize +
                                   md3::kTriangleSize * 2;  // about two triangles per vertex
    const std::int64_t fixedBytes = md3::kHeaderSize + md3::kFrameSize * plan.frames +
                                    md3::kTagSize * plan.frames * tags;
    const int totalVerts = static_cast<int>(std::max<std::int64_t>(target - fixedBytes, 0) / perVertex);
    for (int s = 0; s < surfaces; ++s) {
        SurfacePlan surface;
        surface.name = kParts[s];
        surface.verts = std::max(3, totalVerts / surfaces);
        surface.triangles = surface.verts * 2;
        plan.surfaces.push_back(surface);
    }
    return plan;
}

std::int64_t modelBytes(const ModelPlan& plan) {
    std::int64_t bytes = md3::kHeaderSize + md3::kFrameSize * plan.frames +
                         md3::kTagSize * plan.frames * static_cast<std::int64_t>(plan.tags.size());
    for (const SurfacePlan& s : plan.surfaces) bytes += surfaceBytes(s, plan.frames);
    return bytes;
}

int makeModels(const std::string& folder, int count) {
    Random random(0x6D6433636F727075ull);
    std::int64_t total = 0;
    int animated = 0;
    for (int i = 0; i < count; ++i) {
        ModelPlan plan;
        std::string name;
        // Every tenth model is an animated character.
        if (i % 10 == 7) {
            plan = animatedModel(random);
            name = "char_" + std::to_string(i);
            ++animated;
        } else {
            const std::string kind = kStaticKinds[random.between(0, 7)];
            plan = staticModel(random, kind);
            name = kind + "_" + std::to_string(i);
        }
        if (!writeModel(folder + "/" + name + ".md3", plan, random)) {
            std::fprintf(stderr, "make_bench_corpus: cannot write %s/%s.md3\n", folder.c_str(), name.c_str());
            return 1;
        }
        total += modelBytes(plan);
    }
    std::printf("%d models (%d animated), %.1f MB\n", count, animated, static_cast<double>(total) / 1e6);
    return 0;
}

int makeLarge(const std::string& folder) {
    Random random(0x6C61726765ull);
    ModelPlan plan;
    plan.frames = 8000;
    plan.tags = {"tag_head", "tag_weapon"};
    SurfacePlan surface;
    surface.name = "body";
    surface.verts = 4096;
    surface.triangles = 8000;
    plan.surfaces.push_back(surface);
    if (!writeModel(folder + "/large.md3", plan, random)) {
        std::fprintf(stderr, "make_bench_corpus: cannot write %s/large.md3\n", folder.c_str());
        return 1;
    }
    std::printf("large.md3, %.1f MB\n", static_cast<double>(modelBytes(plan)) / 1e6);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 2 ? argv[1] : "";
    if (what == "models" && argc <= 4) return makeModels(argv[2], argc == 4 ? std::atoi(argv[3]) : 1000);
    if (what == "large" && argc == 3) return makeLarge(argv[2]);
    std::fprintf(stderr, "usage: make_bench_corpus models FOLDER [COUNT]\n       make_bench_corpus large FOLDER\n");
    return 2;
}

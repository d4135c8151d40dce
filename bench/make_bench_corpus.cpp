// Writes a folder of models shaped like a released game's, for the benchmark:
//
//   make_bench_corpus models FOLDER [COUNT]   COUNT models (default 1131)
//   make_bench_corpus large FOLDER            one large model, large.md3
//   make_bench_corpus tags FOLDER             tags.md3: 32,000 frames of 1,000
//                                             tags (3.6 GB), sparse
//   make_bench_corpus triangle FOLDER         triangle.md3: one triangle
//                                             20,000,000 times (240 MB)
//   make_bench_corpus heavy FOLDER [COUNT]    COUNT triangle-heavy models of one
//                                             frame under long names (default
//                                             200)
//   make_bench_corpus growth FOLDER           the growth series: folders v1, v10,
//                                             v100 of one-frame models of 256,
//                                             2,560 and 25,600 vertices, and f1,
//                                             f10, f100 of models of 2,560
//                                             vertices over 1, 10 and 100 frames
//   make_bench_corpus tree SOURCE FOLDER [COUNT]
//                                             COUNT hard links (default
//                                             100,000) to the models of
//                                             SOURCE, in folders of 20
//
// The folder follows the shape of a real game's model folder (1,131 models,
// 279 MiB), by share of the models:
//   69%  below 16 KB: props, mostly one frame and one surface of about 100
//        vertices, some with up to 24 surfaces; a few (3%) animated over a
//        handful of frames
//    6%  16 to 64 KB: detailed props, one frame, about two surfaces, about
//        700 vertices
//    2%  64 to 256 KB: effects, about 250 frames of a few vertices
//   14%  256 KB to 1 MB: animated models, about 200 frames, one to three
//        surfaces, about 400 vertices a frame, one tag
//    9%  1 to 4 MB: characters, 200 to 325 frames, two to five surfaces,
//        about 850 vertices a frame, two or three tags
//        and one model of 4.3 MB: 287 frames, four surfaces, about 1,900
//        vertices a frame
// 29% of the models have tags, 72% have one frame, and most of the bytes lie
// in the models above 256 KB. The large model is a single surface of 4,096
// vertices over 8,000 frames (about 265 MB), on which extentgen's memory is
// measured: a loader that held a surface's frames would need more than the
// file, one that reads only the first frame's a small part of it. It is made
// on its own.
//
// The last two are for the memory figures: the tags of every frame, of which
// only the first frame's reach a bounds file, and a surface whose triangles
// all share the same three edges, of which a preview draws one each.
//
// The triangle-heavy models are what a game's map objects, buildings and
// weapons are: one frame, two to six surfaces of 400 to 3,000 vertices in
// all with 2 to 3 triangles a vertex, a third of them with a tag or two,
// named as a studio's asset pipeline names them (40 to 160 characters: a
// path's parts joined by underscores). The growth series holds 20 models in
// each folder, so that a folder's time is more than the start of a program.
//
// The tree is a studio's asset tree in shape, for sidecheck -r: FOLDER holds
// groups of 100 folders, each folder 20 models, so 100,000 models lie in
// 5,000 folders under 50 groups (5,051 folders with FOLDER itself). Its
// models are hard links to SOURCE's, taken in the order of their names and
// starting over when all have been used; they keep their names, so a name
// appears once in a folder as long as SOURCE has at least 20 models (with
// fewer, each name is led by its place in the folder).
//
// The output depends on nothing but the arguments: the random numbers come
// from a fixed seed and a generator of our own, so two runs give the same
// bytes on every platform.
//
// The file layout mirrors testsupport/md3_builder.h (header, frames, the tags of
// every frame, then each surface with its header, shaders, triangles, texture
// coordinates and vertex frames), but every record is streamed to the file as
// it is made, so even the large model needs no more than a frame's worth of
// memory.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
    int between(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }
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
    void put(const T& record) {
        putBytes(&record, sizeof record);
    }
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

std::int64_t modelBytes(const ModelPlan& plan);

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
    header.ofsFrames = static_cast<std::int32_t>(md3::kHeaderSize);
    header.ofsTags = static_cast<std::int32_t>(md3::kHeaderSize + md3::kFrameSize * plan.frames);
    header.ofsSurfaces = static_cast<std::int32_t>(header.ofsTags + md3::kTagSize * plan.frames *
                                                                        static_cast<std::int64_t>(plan.tags.size()));
    header.ofsEnd = static_cast<std::int32_t>(modelBytes(plan));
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
        std::memcpy(mesh.ident, md3::kMagic, sizeof mesh.ident);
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

const char* const kTagNames[] = {"tag_head", "tag_torso", "tag_weapon", "tag_flash", "tag_barrel", "tag_light"};

std::int64_t modelBytes(const ModelPlan& plan) {
    std::int64_t bytes = md3::kHeaderSize + md3::kFrameSize * plan.frames +
                         md3::kTagSize * plan.frames * static_cast<std::int64_t>(plan.tags.size());
    for (const SurfacePlan& s : plan.surfaces) bytes += surfaceBytes(s, plan.frames);
    return bytes;
}

void addTags(ModelPlan& plan, int count) {
    for (int t = 0; t < count; ++t) plan.tags.push_back(kTagNames[t]);
}

// Splits `verts` vertices over the plan's surfaces, unevenly, about
// `trianglesPerVertex` triangles to a vertex.
void addSurfaces(ModelPlan& plan, Random& random, const std::string& kind, int surfaces, int verts,
                 double trianglesPerVertex) {
    std::vector<int> weights;
    int total = 0;
    for (int s = 0; s < surfaces; ++s) total += weights.emplace_back(random.between(1, 4));
    for (int s = 0; s < surfaces; ++s) {
        SurfacePlan surface;
        surface.name = kind + "_" + std::to_string(s);
        surface.verts = std::max(3, verts * weights[static_cast<std::size_t>(s)] / total);
        surface.triangles = std::max(1, static_cast<int>(surface.verts * trianglesPerVertex));
        plan.surfaces.push_back(surface);
    }
}

// Scales the plan's vertex and triangle counts down until the model is
// smaller than `limit` bytes, so that it stays in its size class.
void keepBelow(ModelPlan& plan, std::int64_t limit) {
    while (modelBytes(plan) >= limit) {
        for (SurfacePlan& s : plan.surfaces) {
            s.verts = std::max(3, s.verts * 9 / 10);
            s.triangles = std::max(1, s.triangles * 9 / 10);
        }
    }
}

// Scales them up until the model is at least `floor` bytes.
void keepAbove(ModelPlan& plan, std::int64_t floor) {
    while (modelBytes(plan) < floor) {
        for (SurfacePlan& s : plan.surfaces) {
            s.verts += std::max(1, s.verts / 10);
            s.triangles += std::max(1, s.triangles / 10);
        }
    }
}

// How many models of a kind the folder has.
enum class Count { Share, One, Rest };

// One kind of model of the game's folder (see the top of the file). Each
// range is from, to, both included; a range of one value draws no random
// number.
struct KindInfo {
    const char* name;
    Count count;
    double share;        // of the models, for Count::Share
    double taggedShare;  // of the models of this kind: those with tags
    int frames[2];
    int surfaces[2];
    int verts[2];  // of all its surfaces together, in one frame
    double trianglesPerVertex;
    int tags[2];  // of a model with tags
    // One model in this many is made of 2 to 24 small surfaces of 10 to 40
    // vertices instead (0: none).
    int smallSurfacesOneIn;
    // Its size in bytes, at least the first and below the second (0: no
    // bound).
    std::int64_t bytes[2];
};

constexpr std::int64_t KB = 1024;
const KindInfo kKinds[] = {
    {"flicker", Count::Share, 0.029, 0.0, {4, 16}, {1, 1}, {12, 60}, 1.2, {0, 0}, 0, {0, 16 * KB}},
    {"statue", Count::Share, 0.06, 0.22, {1, 1}, {1, 3}, {500, 900}, 1.7, {1, 1}, 0, {16 * KB, 64 * KB}},
    {"effect", Count::Share, 0.02, 0.0, {200, 300}, {1, 2}, {24, 90}, 1.0, {0, 0}, 0, {64 * KB, 256 * KB}},
    {"anim", Count::Share, 0.14, 1.0, {150, 250}, {1, 3}, {250, 500}, 1.8, {1, 1}, 0, {256 * KB, 1024 * KB}},
    {"char", Count::Share, 0.09, 1.0, {200, 325}, {2, 5}, {550, 1000}, 1.8, {2, 3}, 0, {1024 * KB, 4096 * KB}},
    {"hero", Count::One, 0.0, 1.0, {287, 287}, {4, 4}, {1900, 1900}, 1.8, {3, 3}, 0, {0, 0}},
    {"prop", Count::Rest, 0.0, 0.07, {1, 1}, {1, 1}, {40, 260}, 1.6, {1, 2}, 4, {0, 16 * KB}},
};

int pick(Random& random, const int (&range)[2]) {
    return range[0] == range[1] ? range[0] : random.between(range[0], range[1]);
}

// The random numbers are drawn in a fixed order, one statement each, so that
// every compiler makes the same model.
ModelPlan planModel(const KindInfo& kind, bool tagged, Random& random) {
    ModelPlan plan;
    plan.frames = pick(random, kind.frames);
    int surfaces, verts;
    if (kind.smallSurfacesOneIn > 0 && random.between(0, kind.smallSurfacesOneIn - 1) == 0) {
        const int most = random.between(4, 24);
        surfaces = random.between(2, most);
        verts = surfaces * random.between(10, 40);
    } else {
        verts = pick(random, kind.verts);
        surfaces = pick(random, kind.surfaces);
    }
    addSurfaces(plan, random, kind.name, surfaces, verts, kind.trianglesPerVertex);
    if (tagged) addTags(plan, pick(random, kind.tags));
    if (kind.bytes[0] > 0) keepAbove(plan, kind.bytes[0]);
    if (kind.bytes[1] > 0) keepBelow(plan, kind.bytes[1]);
    return plan;
}

int makeModels(const std::string& folder, int count) {
    if (count < 1) {
        std::fprintf(stderr, "make_bench_corpus: COUNT must be at least 1\n");
        return 2;
    }
    // How many of each kind, and how many of them carry tags.
    struct Entry {
        const KindInfo* info;
        bool tagged;
    };
    std::vector<Entry> entries;
    int others = 0;
    for (const KindInfo& info : kKinds) {
        int n = info.count == Count::One    ? 1
                : info.count == Count::Rest ? count - others
                                            : static_cast<int>(info.share * count + 0.5);
        n = std::min(n, count - others);
        const int tagged = static_cast<int>(info.taggedShare * n + 0.5);
        for (int i = 0; i < n; ++i) entries.push_back({&info, i < tagged});
        others += n;
    }

    // A fixed shuffle, so that the kinds and the tagged ones are spread.
    Random random(0x6D6433636F727075ull);
    for (std::size_t i = entries.size(); i > 1; --i) {
        std::swap(entries[i - 1], entries[static_cast<std::size_t>(random.next() % i)]);
    }

    std::int64_t total = 0, inLarge = 0;
    int oneFrame = 0, withTags = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ModelPlan plan = planModel(*entries[i].info, entries[i].tagged, random);
        char name[64];
        std::snprintf(name, sizeof name, "%s_%04zu.md3", entries[i].info->name, i);
        if (!writeModel(folder + "/" + name, plan, random)) {
            std::fprintf(stderr, "make_bench_corpus: cannot write %s/%s\n", folder.c_str(), name);
            return 1;
        }
        const std::int64_t bytes = modelBytes(plan);
        total += bytes;
        if (bytes > 256 * 1024) inLarge += bytes;
        oneFrame += plan.frames == 1;
        withTags += !plan.tags.empty();
    }
    std::printf("%d models, %.1f MB (%.0f%% in models above 256 KB); %.0f%% with one frame, %.0f%% with tags\n", count,
                static_cast<double>(total) / 1e6, 100.0 * static_cast<double>(inLarge) / static_cast<double>(total),
                100.0 * oneFrame / count, 100.0 * withTags / count);
    return 0;
}

// A long name of the kind an asset pipeline gives, from `random`: a place,
// a subject and qualifiers joined by underscores, `index` to keep it apart
// from the others, 40 to 160 characters before ".md3".
std::string longName(Random& random, int index) {
    static const char* const kPlaces[] = {"models_mapobjects", "props_industrial_warehouse", "env_castle_interior",
                                          "weapons2_heavy",    "vehicles_military_wheeled",  "architecture_gothic"};
    static const char* const kSubjects[] = {"kubelwagen", "barrel_stack", "lantern_wall", "column_broken",
                                            "archway",    "staircase",    "railgun",      "crane_arm"};
    static const char* const kQualifiers[] = {"damaged", "snowy",   "lod0",      "lod1",        "variant_b",
                                              "v2",      "hires",   "collision", "weathered",   "night",
                                              "mirror",  "trimmed", "detail",    "exported_by", "final_final"};
    std::string name = std::string(kPlaces[random.between(0, 5)]) + "_" + kSubjects[random.between(0, 7)];
    const std::size_t length = static_cast<std::size_t>(random.between(40, 160));
    while (name.size() + 5 < length) name += std::string("_") + kQualifiers[random.between(0, 14)];
    char number[16];
    std::snprintf(number, sizeof number, "_%04d", index);
    name.resize(length - 5);
    while (name.back() == '_') name.pop_back();
    return name + number;
}

int makeHeavy(const std::string& folder, int count) {
    if (count < 1) {
        std::fprintf(stderr, "make_bench_corpus: COUNT must be at least 1\n");
        return 2;
    }
    Random random(0x6865617679ull);
    std::int64_t total = 0;
    std::size_t nameBytes = 0;
    for (int i = 0; i < count; ++i) {
        ModelPlan plan;
        const int surfaces = random.between(2, 6);
        const int verts = random.between(400, 3000);
        const double trianglesPerVertex = 2.0 + random.between(0, 10) / 10.0;
        addSurfaces(plan, random, "mesh", surfaces, verts, trianglesPerVertex);
        if (random.between(0, 2) == 0) addTags(plan, random.between(1, 2));
        const std::string name = longName(random, i) + ".md3";
        if (!writeModel(folder + "/" + name, plan, random)) {
            std::fprintf(stderr, "make_bench_corpus: cannot write %s/%s\n", folder.c_str(), name.c_str());
            return 1;
        }
        total += modelBytes(plan);
        nameBytes += name.size();
    }
    std::printf("%d triangle-heavy models of one frame, %.1f MB; names of %.0f characters on average\n", count,
                static_cast<double>(total) / 1e6, static_cast<double>(nameBytes) / count);
    return 0;
}

// 20 models of one surface of `verts` vertices over `frames` frames, two
// triangles a vertex, in FOLDER/`part`.
int makeGrowthPart(const std::string& folder, const std::string& part, int verts, int frames) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(fs::path(folder) / part, error);
    Random random(0x67726F77ull + static_cast<std::uint64_t>(verts) * 131 + static_cast<std::uint64_t>(frames));
    for (int i = 0; i < 20; ++i) {
        ModelPlan plan;
        plan.frames = frames;
        SurfacePlan surface;
        surface.name = "body";
        surface.verts = verts;
        surface.triangles = 2 * verts;
        plan.surfaces.push_back(surface);
        char name[32];
        std::snprintf(name, sizeof name, "growth_%02d.md3", i);
        if (error || !writeModel(folder + "/" + part + "/" + name, plan, random)) {
            std::fprintf(stderr, "make_bench_corpus: cannot write %s/%s/%s\n", folder.c_str(), part.c_str(), name);
            return 1;
        }
    }
    return 0;
}

int makeGrowth(const std::string& folder) {
    const struct {
        const char* part;
        int verts;
        int frames;
    } parts[] = {{"v1", 256, 1},  {"v10", 2560, 1},  {"v100", 25600, 1},
                 {"f1", 2560, 1}, {"f10", 2560, 10}, {"f100", 2560, 100}};
    for (const auto& part : parts) {
        if (int status = makeGrowthPart(folder, part.part, part.verts, part.frames); status != 0) return status;
    }
    std::printf(
        "growth series: 20 models in each of v1, v10, v100 (256 to 25,600 vertices) and f1, f10, f100 "
        "(2,560 vertices, 1 to 100 frames)\n");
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

// A header for `frames` frames of `tags` tags and one surface, its blocks one
// after another from the frames on.
md3::Md3Header headerFor(const std::string& base, std::int32_t frames, std::int32_t tags) {
    md3::Md3Header header;
    std::memcpy(header.magic, md3::kMagic, sizeof header.magic);
    header.version = md3::kVersion;
    std::memcpy(header.unused8, base.data(), std::min<std::size_t>(base.size(), md3::kNameSize - 1));
    header.numOfFrames = frames;
    header.numOfTags = tags;
    header.numOfSurfaces = 1;
    header.ofsFrames = static_cast<std::int32_t>(md3::kHeaderSize);
    header.ofsTags = static_cast<std::int32_t>(md3::kHeaderSize + md3::kFrameSize * frames);
    return header;
}

// One surface of three vertices in one frame and `triangles` triangles, the
// triangle records not counted in what it returns: its header, shader, and
// behind the triangles its texture coordinates and vertices.
struct SmallSurface {
    md3::Md3Surface mesh;
    md3::Md3Shader shader;
    md3::Md3TexCoord texCoords[3];
    md3::Md3Vertex vertices[3];
};

SmallSurface smallSurface(const char* name, std::int32_t triangles) {
    SmallSurface s;
    std::memcpy(s.mesh.ident, md3::kMagic, sizeof s.mesh.ident);
    copyName(s.mesh.name, name);
    s.mesh.numOfFrames = 1;
    s.mesh.numOfShaders = 1;
    s.mesh.numOfVerts = 3;
    s.mesh.numOfTriangles = triangles;
    std::int64_t at = md3::kSurfaceSize + md3::kShaderSize;
    s.mesh.ofsTriangles = static_cast<std::int32_t>(at);
    at += md3::kTriangleSize * std::int64_t{triangles};
    s.mesh.ofsTexCoords = static_cast<std::int32_t>(at);
    at += md3::kTexCoordSize * 3;
    s.mesh.ofsVertices = static_cast<std::int32_t>(at);
    s.mesh.ofsEnd = static_cast<std::int32_t>(at + md3::kVertexSize * 3);
    copyName(reinterpret_cast<char*>(s.shader.bytes), std::string("textures/") + name);
    const std::int16_t corners[3][3] = {{0, 0, 0}, {4096, 0, 0}, {0, 4096, 2048}};
    for (int i = 0; i < 3; ++i) {
        s.vertices[i].x = corners[i][0];
        s.vertices[i].y = corners[i][1];
        s.vertices[i].z = corners[i][2];
    }
    return s;
}

template <typename T>
void putRecord(std::ofstream& out, const T& record) {
    out.write(reinterpret_cast<const char*>(&record), sizeof record);
}

// 32,000 frames of 1,000 tags and one small surface behind them: 3.6 GB, of
// which only the header, the first frame's tags and the surface are written;
// the rest is a hole that reads as zeros (the frames and the later frames'
// tags). The surfaces' offset and the file's end do not fit the header's
// 32-bit fields and are left 0; the surface lies directly behind the tags.
int makeTags(const std::string& folder) {
    const std::int32_t frames = 32000, tags = 1000;
    const std::string path = folder + "/tags.md3";
    md3::Md3Header header = headerFor("tags.md3", frames, tags);
    header.ofsSurfaces = 0;
    header.ofsEnd = 0;
    const std::int64_t surfaceAt = header.ofsTags + md3::kTagSize * std::int64_t{frames} * tags;
    const SmallSurface surface = smallSurface("box", 1);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    putRecord(out, header);
    out.seekp(header.ofsTags);
    for (int t = 0; t < tags; ++t) putRecord(out, makeTag("tag_" + std::to_string(t), t, 0));
    out.seekp(surfaceAt);
    putRecord(out, surface.mesh);
    putRecord(out, surface.shader);
    putRecord(out, md3::Md3Triangle{{0, 1, 2}});
    for (const auto& tc : surface.texCoords) putRecord(out, tc);
    for (const auto& v : surface.vertices) putRecord(out, v);
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_bench_corpus: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("tags.md3, %.1f MB, sparse\n", static_cast<double>(surfaceAt + surface.mesh.ofsEnd) / 1e6);
    return 0;
}

// One frame, no tags, one surface of three vertices and the same triangle
// 20,000,000 times: 240 MB.
int makeTriangle(const std::string& folder) {
    const std::int32_t triangles = 20000000;
    const std::string path = folder + "/triangle.md3";
    md3::Md3Header header = headerFor("triangle.md3", 1, 0);
    header.ofsSurfaces = header.ofsTags;
    const SmallSurface surface = smallSurface("again", triangles);
    header.ofsEnd = header.ofsSurfaces + surface.mesh.ofsEnd;
    Writer out(path);
    out.put(header);
    md3::Md3Frame frame;
    std::memset(frame.bytes, 0, sizeof frame.bytes);
    out.put(frame);
    out.put(surface.mesh);
    out.put(surface.shader);
    const std::vector<md3::Md3Triangle> piece(100000, md3::Md3Triangle{{0, 1, 2}});
    for (std::int32_t done = 0; done < triangles; done += static_cast<std::int32_t>(piece.size())) {
        out.putBytes(piece.data(), piece.size() * sizeof piece[0]);
    }
    for (const auto& tc : surface.texCoords) out.put(tc);
    for (const auto& v : surface.vertices) out.put(v);
    if (!out.close()) {
        std::fprintf(stderr, "make_bench_corpus: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("triangle.md3, %.1f MB\n", static_cast<double>(header.ofsEnd) / 1e6);
    return 0;
}

// The models of `folder` (files whose names end in .md3, in any letter case),
// sorted by name.
std::vector<std::filesystem::path> modelsIn(const std::filesystem::path& folder, std::error_code& error) {
    std::vector<std::filesystem::path> models;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string extension = it->path().extension().string();
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension == ".md3" && it->is_regular_file()) models.push_back(it->path());
    }
    std::sort(models.begin(), models.end());
    return models;
}

int makeTree(const std::string& source, const std::string& folder, long count) {
    namespace fs = std::filesystem;
    constexpr long kModelsPerFolder = 20, kFoldersPerGroup = 100;
    if (count < 1) {
        std::fprintf(stderr, "make_bench_corpus: COUNT must be at least 1\n");
        return 2;
    }
    std::error_code error;
    const std::vector<fs::path> models = modelsIn(source, error);
    if (error || models.empty()) {
        std::fprintf(stderr, "make_bench_corpus: no models in %s%s%s\n", source.c_str(), error ? ": " : "",
                     error ? error.message().c_str() : "");
        return 1;
    }
    const bool numbered = static_cast<long>(models.size()) < kModelsPerFolder;
    fs::path at;
    long folders = 0, groups = 0;
    for (long i = 0; i < count; ++i) {
        const long place = i % kModelsPerFolder;
        if (place == 0) {
            const long f = i / kModelsPerFolder;
            char name[64];
            std::snprintf(name, sizeof name, "group_%03ld/folder_%03ld", f / kFoldersPerGroup, f % kFoldersPerGroup);
            at = fs::path(folder) / name;
            fs::create_directories(at, error);
            if (error) {
                std::fprintf(stderr, "make_bench_corpus: cannot make %s: %s\n", at.c_str(), error.message().c_str());
                return 1;
            }
            ++folders;
            groups += f % kFoldersPerGroup == 0;
        }
        const fs::path& model = models[static_cast<std::size_t>(i) % models.size()];
        std::string name = model.filename().string();
        if (numbered) name = std::to_string(place) + "_" + name;
        fs::create_hard_link(model, at / name, error);
        if (error) {
            std::fprintf(stderr, "make_bench_corpus: cannot link %s to %s: %s\n", (at / name).c_str(), model.c_str(),
                         error.message().c_str());
            return 1;
        }
    }
    std::printf(
        "%ld hard links to %zu models in %ld folders of up to %ld; %ld folders in all, with %ld group%s and "
        "the top\n",
        count, models.size(), folders, kModelsPerFolder, folders + groups + 1, groups, groups == 1 ? "" : "s");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 2 ? argv[1] : "";
    if (what == "models" && argc <= 4) return makeModels(argv[2], argc == 4 ? std::atoi(argv[3]) : 1131);
    if (what == "heavy" && argc <= 4) return makeHeavy(argv[2], argc == 4 ? std::atoi(argv[3]) : 200);
    if (what == "growth" && argc == 3) return makeGrowth(argv[2]);
    if (what == "large" && argc == 3) return makeLarge(argv[2]);
    if (what == "tags" && argc == 3) return makeTags(argv[2]);
    if (what == "triangle" && argc == 3) return makeTriangle(argv[2]);
    if (what == "tree" && (argc == 4 || argc == 5)) {
        return makeTree(argv[2], argv[3], argc == 5 ? std::atol(argv[4]) : 100000);
    }
    std::fprintf(stderr,
                 "usage: make_bench_corpus models|heavy FOLDER [COUNT]\n       make_bench_corpus "
                 "growth|large|tags|triangle FOLDER\n       make_bench_corpus tree SOURCE FOLDER [COUNT]\n");
    return 2;
}

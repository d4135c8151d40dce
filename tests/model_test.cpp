// ModelObject copies and Model's list of objects.
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "extentgen/model.h"

namespace extentgen {
namespace {

// numOfVertices counts one frame, while vertices holds two frames of two. The 9s and 8s are the
// second frame, which a copy has to drop.
ModelObject twoFrameObject() {
    ModelObject object;
    std::strcpy(object.name, "hull");
    object.mins = Vector3(-1, -2, -3);
    object.maxs = Vector3(4, 5, 6);
    object.numOfVertices = 2;
    object.numOfTexCoords = 2;
    object.numOfFaces = 1;
    object.vertices = {Vector3(1, 1, 1), Vector3(2, 2, 2), Vector3(9, 9, 9), Vector3(8, 8, 8)};
    object.texCoords = {TexCoord2(0.5f, -0.25f), TexCoord2(1, -1)};
    Face face;
    // Only corner 0 is set here, and it is the only corner the comparison below looks at.
    face.vertexIndices[0] = face.texCoordIndices[0] = 1;
    object.faces = {face};
    return object;
}

// Needs a source with at least two texture coordinates and one face, since it indexes them
// directly. The ASSERT lines leave this helper before an index could run past a short copy.
void expectSameButFirstFrame(const ModelObject& copy, const ModelObject& source) {
    EXPECT_STREQ(copy.name, source.name);
    EXPECT_EQ(copy.numOfVertices, source.numOfVertices);
    EXPECT_EQ(copy.numOfTexCoords, source.numOfTexCoords);
    EXPECT_EQ(copy.numOfFaces, source.numOfFaces);
    EXPECT_EQ(std::memcmp(&copy.mins, &source.mins, sizeof copy.mins), 0);
    EXPECT_EQ(std::memcmp(&copy.maxs, &source.maxs, sizeof copy.maxs), 0);
    // Measured against the source's count and not its array: the source may hold four vertices
    // where the copy rightly has two.
    ASSERT_EQ(copy.vertices.size(), static_cast<std::size_t>(source.numOfVertices));
    for (std::size_t i = 0; i < copy.vertices.size(); ++i) {
        EXPECT_EQ(copy.vertices[i].x, source.vertices[i].x);
        EXPECT_EQ(copy.vertices[i].z, source.vertices[i].z);
    }
    ASSERT_EQ(copy.texCoords.size(), source.texCoords.size());
    EXPECT_EQ(copy.texCoords[1].v, source.texCoords[1].v);
    ASSERT_EQ(copy.faces.size(), source.faces.size());
    EXPECT_EQ(copy.faces[0].vertexIndices[0], 1);
}

TEST(ModelObject, CopyKeepsTheFirstFrameAndSharesNothing) {
    ModelObject source = twoFrameObject();
    ModelObject copy(source);
    expectSameButFirstFrame(copy, source);
    // Equal contents could still share one buffer; different addresses show that the copy has its
    // own.
    EXPECT_NE(copy.vertices.data(), source.vertices.data());

    // Destroying either side leaves the other intact.
    ModelObject kept = twoFrameObject();
    {
        ModelObject copyOfCopy(copy);
        copy.destroy();
        EXPECT_TRUE(copy.vertices.empty());
        // Compared with kept, built separately, because copy has just been emptied and could no
        // longer serve as the reference.
        expectSameButFirstFrame(copyOfCopy, kept);
    }
    source.destroy();
    ModelObject fresh = twoFrameObject();
    ModelObject again(fresh);
    fresh.destroy();
    expectSameButFirstFrame(again, kept);
}

TEST(ModelObject, CopyNeverReadsPastWhatTheSourceHolds) {
    ModelObject empty;
    ModelObject emptyCopy(empty);
    EXPECT_EQ(emptyCopy.numOfVertices, 0);
    EXPECT_TRUE(emptyCopy.vertices.empty() && emptyCopy.texCoords.empty() && emptyCopy.faces.empty());

    // Counts larger than the arrays (or negative) copy what is there, no more.
    ModelObject odd = twoFrameObject();
    // The count is capped by the array: 100 against 4 held gives 4, so here both frames come
    // across. In the same way -5 texture coordinates give none, and 3 faces against 1 held give 1.
    odd.numOfVertices = 100;
    odd.numOfTexCoords = -5;
    odd.numOfFaces = 3;
    ModelObject oddCopy(odd);
    EXPECT_EQ(oddCopy.vertices.size(), 4u);
    EXPECT_TRUE(oddCopy.texCoords.empty());
    EXPECT_EQ(oddCopy.faces.size(), 1u);
}

TEST(ModelObject, LongestMd3NameFitsWhole) {
    ModelObject object;
    const std::string name(63, 'n');
    // Copies the 63 characters without a NUL, so reading the name back as a string relies on the
    // rest of the field being zero already.
    std::memcpy(object.name, name.data(), name.size());
    ModelObject copy(object);
    EXPECT_EQ(std::string(copy.name), name);
}

TEST(Model, AppendKeepsOrderThroughGrowthAndDestroyReleases) {
    Model model;
    EXPECT_EQ(model.numOfObjects, 0);
    EXPECT_TRUE(model.objects.empty() && model.tags.empty());

    ModelObject object = twoFrameObject();
    for (int i = 0; i < 20; ++i) {
        // A different mins.x marks each object with its place, so a mix-up while the list grows
        // would show in the loop below.
        object.mins.x = static_cast<float>(i);
        model.appendObject(object);
    }
    ASSERT_EQ(model.objects.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(model.objects[static_cast<std::size_t>(i)].mins.x, static_cast<float>(i));
        EXPECT_EQ(model.objects[static_cast<std::size_t>(i)].vertices.size(), 2u);
    }
    // The caller's object is its own.
    EXPECT_EQ(object.vertices.size(), 4u);

    // An object given up is stored as its copy would be: the first frame,
    // and no array beyond its count (here a count below what it holds, a
    // count above and a negative one).
    ModelObject given = twoFrameObject();
    given.numOfTexCoords = 1;
    given.numOfFaces = -1;
    model.appendObject(std::move(given));
    // This reference points into the model's list, so it may be used only until the next append or
    // the destroy below.
    const ModelObject& stored = model.objects.back();
    ASSERT_EQ(stored.vertices.size(), 2u);
    // The expected value comes from a fresh object, since given has been moved from.
    EXPECT_EQ(stored.vertices[1].x, twoFrameObject().vertices[1].x);
    EXPECT_EQ(stored.texCoords.size(), 1u);
    EXPECT_TRUE(stored.faces.empty());
    model.destroy();
    EXPECT_TRUE(model.objects.empty() && model.tags.empty());
}

// The trace spells every float as "%g" does on Linux, on every system.
TEST(Model, TraceSpellsNumbersAlikeEverywhere) {
    Model model;
    model.numOfTags = 2;
    // The braces zero the whole tag, so the name ends in a NUL and no field is left unset.
    md3::Md3Tag tag{};
    std::strcpy(tag.name, "tag_a");
    // Each value tests one rule of "%g": an exponent below -4 switches to the 1e-05 form, six
    // digits still fit without an exponent, and negative zero keeps its sign.
    tag.origin = Vector3(1e-5f, 123456.0f, -0.0f);
    model.tags.push_back(tag);
    // Negating the NaN sets its sign, which the trace has to show as -nan. C libraries differ in
    // how they print such values.
    tag.origin = Vector3(-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                         -std::numeric_limits<float>::quiet_NaN());
    model.tags.push_back(tag);
    platform::ConsoleRecorder console;
    // The returned bytes are not needed; the test reads the lines that the call leaves in the
    // recorder.
    model.boundsFileBytes(console);
    EXPECT_EQ(console.out,
              (std::vector<std::string>{"this->numOfObjects:0", "this->numOfTags:2", "Name: tag_a",
                                        "Origin: 1e-05 123456 -0", "Name: tag_a", "Origin: -inf nan -nan"}));
}

}  // namespace
}  // namespace extentgen

// The preview page's parts, in this process: names made page text, the views'
// orientation, the wireframe's budget and encoding, and whole sections made
// from every kind of model the tests know, hostile ones included.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "md3/model.h"
#include "platform/directory_search.h"
#include "platform/files.h"
#include "platform/quoted_name.h"
#include "platform/unicode.h"
#include "sideview/anchors.h"
#include "sideview/html_text.h"
#include "sideview/labels.h"
#include "sideview/page.h"
#include "sideview/svg.h"
#include "sideview/views.h"
#include "tests/page_checks.h"
#include "tests/temp_folder.h"
#include "testsupport/md3_builder.h"
#include "testsupport/model_catalogue.h"
#include "tree/model_check.h"

namespace md3test {
namespace {

using md3::Vector3;
using sideview::View;

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(SideviewText, HostileNamesBecomeText) {
    struct Case {
        const char* what;
        std::string name;
        std::string text;
    };
    const std::string r = kReplacement;
    const Case cases[] = {
        {"a script", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"quotes and an ampersand", "a\"b'c&d", "a&quot;b&#39;c&amp;d"},
        {"a reference already", "&amp;&#60;", "&amp;amp;&amp;#60;"},
        {"the end of a CDATA section", "]]>", "]]&gt;"},
        {"the end of a picture", "</svg></section>", "&lt;/svg&gt;&lt;/section&gt;"},
        {"an attribute", "x\" onload=\"alert(1)", "x&quot; onload=&quot;alert(1)"},
        {"bytes that are no UTF-8", "\xFF\xFE", r + r},
        {"a lone continuation byte", "a\x80z", "a" + r + "z"},
        {"an overlong slash", "\xC0\xAF", r + r},
        {"an overlong three-byte form", "\xE0\x80\xAF", r + r + r},
        {"an encoded surrogate", "\xED\xA0\x80", r + r + r},
        {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"a sequence cut short", "ab\xE2\x82", "ab" + r + r},
        {"a sequence cut short before a letter", "\xE2\x82z", r + r + "z"},
        {"control characters", std::string("a\0b\x01\x1F\x7F", 6), "a" + r + "b" + r + r + r},
        {"a C1 control character", "\xC2\x85", r},
        {"a right-to-left override, shown", "ship\xE2\x80\xAEsdnuob", "ship\\u202Esdnuob"},
        {"a direction isolate and a mark, shown", "\xE2\x81\xA6x\xE2\x80\x8F", "\\u2066x\\u200F"},
        {"text that is fine", "caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x99\x82 tag_head",
         "caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x99\x82 tag_head"},
        {"the largest character", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sideview::pageText(c.name), c.text);
    }
    // A name cut for a picture: by characters, never inside one.
    EXPECT_EQ(sideview::pageText(std::string(30, 'x'), 24), std::string(24, 'x') + "\xE2\x80\xA6");
    EXPECT_EQ(sideview::pageText("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9\xE2\x80\xA6");
    EXPECT_EQ(sideview::pageText("<<", 1), "&lt;\xE2\x80\xA6");
    EXPECT_EQ(sideview::pageText("abc", 3), "abc");
}

// Long runs of plain characters are taken many at a time: a byte that needs
// escaping or replacing is found wherever it stands in one, and a cut falls
// after exactly as many characters, wherever it comes in a run.
TEST(SideviewText, LongNamesAreTextWhereverTheirBytesStand) {
    const std::string before = "abcdefghijklmnopqrstuvwxyz0123456789", after = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int byte = 0; byte < 0x80; ++byte) {
        for (std::size_t at = 0; at <= before.size(); ++at) {
            const std::string one(1, static_cast<char>(byte));
            EXPECT_EQ(sideview::pageText(before.substr(0, at) + one + after),
                      before.substr(0, at) + sideview::pageText(one) + after)
                << byte << " at " << at;
        }
    }
    const std::string name = before + after;
    for (std::size_t cut = 1; cut <= name.size() + 1; ++cut) {
        const std::string shown = cut < name.size() ? name.substr(0, cut) + "\xE2\x80\xA6" : name;
        EXPECT_EQ(sideview::pageText(name, cut), shown) << cut;
    }
}

// Whatever the bytes, the text is UTF-8 with no character that means
// something in markup; and text that is fine stays as it is.
TEST(SideviewText, AnyBytesGiveUtf8WithoutMarkup) {
    std::vector<std::string> inputs;
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) inputs.push_back({static_cast<char>(a), static_cast<char>(b)});
    }
    std::mt19937 random(20240611);
    for (int i = 0; i < 20000; ++i) {
        std::string bytes(1 + random() % 6, '\0');
        for (char& c : bytes) c = static_cast<char>(random() % 4 == 0 ? random() % 256 : 0x80 + random() % 64);
        bytes[0] = static_cast<char>(0xE0 + random() % 24);
        inputs.push_back(bytes);
    }
    for (const std::string& input : inputs) {
        const std::string text = sideview::pageText(input);
        ASSERT_TRUE(isUtf8(text)) << testing::PrintToString(input);
        ASSERT_EQ(text.find_first_of("<>\"'"), std::string::npos) << testing::PrintToString(input);
        for (std::size_t amp = text.find('&'); amp != std::string::npos; amp = text.find('&', amp + 1)) {
            ASSERT_TRUE(text.compare(amp, 5, "&amp;") == 0 || text.compare(amp, 4, "&lt;") == 0 ||
                        text.compare(amp, 4, "&gt;") == 0 || text.compare(amp, 6, "&quot;") == 0 ||
                        text.compare(amp, 5, "&#39;") == 0)
                << testing::PrintToString(input);
        }
        // Text with nothing to escape or replace comes through unchanged.
        bool plain = isUtf8(input) && input.find_first_of("<>\"'&\x7F") == std::string::npos;
        for (std::size_t i = 0; i < input.size(); ++i) {
            const auto byte = static_cast<unsigned char>(input[i]);
            const bool c1 = byte == 0xC2 && i + 1 < input.size() && static_cast<unsigned char>(input[i + 1]) <= 0x9F;
            if (byte < 0x20 || c1) plain = false;
            // A character that turns the direction of text is shown as
            // \uXXXX.
            char32_t value = 0;
            std::size_t length = 0;
            if (platform::decodeCharacter(input, i, value, length) && platform::isDirectionControl(value)) {
                plain = false;
            }
        }
        if (plain) {
            ASSERT_EQ(text, input) << testing::PrintToString(input);
        }
    }
}

// The pictures' elements: values and text pass through page text wherever
// they come from, an element ends as its content asks, and numbers are
// written as the page writes them.
TEST(SideviewSvg, ElementsAreWrittenAsTheirPartsAsk) {
    std::string out;
    sideview::Svg svg(out);
    svg.start("svg").attr("viewBox", {0, 0, 600, 600}).attr("aria-label", "x\" onload=\"alert(1)");
    svg.start("g");
    svg.start("circle").attr("r", 6).attr("cx", 12.5).attr("cy", -1e9).end();
    svg.start("text").attr("x", 2.4).text("</svg><script>", 8).end();
    svg.start("text").text("").end();  // a tag with no name: still an element with content
    svg.start("path").attr("d", sideview::PathData().to('M', 1.4, -2.6).to('h', 16).then("Z")).end();
    svg.end().end();
    EXPECT_EQ(out,
              "<svg viewBox=\"0 0 600 600\" aria-label=\"x&quot; onload=&quot;alert(1)\"><g>"
              "<circle r=\"6\" cx=\"13\" cy=\"-2400\"/><text x=\"2\">&lt;/svg&gt;&lt;s\xE2\x80\xA6</text>"
              "<text></text><path d=\"M1 -3h16Z\"/></g></svg>");
}

// Each view sees the model from outside, from its own side.
TEST(SideviewViews, EachViewLooksFromItsSide) {
    sideview::Extent cube;
    cube.add(Vector3(-1, -1, -1));
    cube.add(Vector3(1, 1, 1));
    const sideview::Frame frame(cube);
    const double middle = sideview::kViewUnits / 2.0;
    struct Case {
        View view;
        Vector3 right, up, towardViewer;
    };
    const Case cases[] = {
        {View::Front, Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(1, 0, 0)},
        {View::Side, Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(0, -1, 0)},
        {View::Top, Vector3(0, -1, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)},
    };
    const double reach = (sideview::kViewUnits - 2 * sideview::kViewMargin) / 2.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(sideview::viewName(c.view));
        EXPECT_DOUBLE_EQ(frame.u(c.view, Vector3(0, 0, 0)), middle);
        EXPECT_DOUBLE_EQ(frame.v(c.view, Vector3(0, 0, 0)), middle);
        EXPECT_DOUBLE_EQ(frame.u(c.view, c.right), middle + reach);  // to the right, at the margin
        EXPECT_DOUBLE_EQ(frame.v(c.view, c.right), middle);
        EXPECT_DOUBLE_EQ(frame.v(c.view, c.up), middle - reach);  // up the screen
        EXPECT_DOUBLE_EQ(frame.u(c.view, c.up), middle);
        EXPECT_DOUBLE_EQ(frame.u(c.view, c.towardViewer), middle);
        EXPECT_DOUBLE_EQ(frame.v(c.view, c.towardViewer), middle);
        EXPECT_EQ(sideview::Frame::towardViewer(c.view, c.towardViewer), 1.0);
    }
}

// The check of the model `name` in `folder`, with the bounds tool's model of
// it, as the check hands it to the page.
tree::ModelCheck checkOne(const std::string& folder, const std::string& name) {
    tree::ModelReader reader;
    return tree::checkModel(folder, name, reader, tree::Keep{true, true});
}

// The bounds tool's model of a built one.
md3::Model loaded(const ModelShape& shape, std::vector<tree::ModelCheck>* checks = nullptr) {
    TempFolder folder;
    folder.write("model.md3", buildModel(shape).bytes);
    tree::ModelCheck check = checkOne(folder.path(), "model.md3");
    md3::Model model = std::move(check.model);
    if (checks != nullptr) *checks = {std::move(check)};
    return model;
}

// A flat grid of `n` by `n` squares of one unit in the plane x = 0, two
// triangles each, in the order the builder lists them.
SurfaceShape grid(int n) {
    SurfaceShape surface;
    surface.name = "grid";
    std::vector<std::array<std::int16_t, 3>> vertices;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j)
            vertices.push_back({0, static_cast<std::int16_t>(64 * j), static_cast<std::int16_t>(64 * i)});
    }
    surface.frames = {vertices};
    const auto at = [n](int i, int j) { return i * (n + 1) + j; };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            surface.triangles.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            surface.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    }
    return surface;
}

// The segments a path draws, each as its two points in whole units, the
// smaller first, sorted.
std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> segmentsOf(const std::string& path) {
    std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> segments;
    std::size_t at = 0;
    char command = 0;
    int u = 0, v = 0;
    std::vector<int> numbers;
    const auto number = [&]() {
        std::size_t used = 0;
        const int value = std::stoi(path.substr(at), &used);
        at += used;
        while (at < path.size() && path[at] == ' ') ++at;
        return value;
    };
    while (at < path.size()) {
        if (path[at] == 'M' || path[at] == 'l') {
            command = path[at++];
            if (command == 'M') {
                u = number();
                v = number();
            }
            continue;
        }
        EXPECT_EQ(command, 'l') << path;
        const int du = number(), dv = number();
        std::pair<int, int> from{u, v}, to{u + du, v + dv};
        if (to < from) std::swap(from, to);
        segments.push_back({from, to});
        u += du;
        v += dv;
    }
    std::sort(segments.begin(), segments.end());
    return segments;
}

std::string pathOf(const sideview::ModelEdges& edges, const sideview::Frame& frame, View view) {
    sideview::WireframeScratch scratch;
    std::string paths[sideview::kViews];
    sideview::wireframePaths(edges, frame, scratch, paths);
    return paths[static_cast<int>(view)];
}

// Two triangles that share an edge: five edges, each drawn once.
TEST(SideviewViews, AnEdgeThatTrianglesShareIsDrawnOnce) {
    ModelShape shape;
    shape.surfaces = {grid(1)};
    // And triangles that name vertices the surface does not have.
    shape.surfaces[0].triangles.push_back({0, 1, 4});
    shape.surfaces[0].triangles.push_back({-1, 0, 1});
    const md3::Model model = loaded(shape);
    sideview::WireframeScratch scratch;
    const sideview::ModelEdges edges = sideview::chooseEdges(sideview::surfacesOf(model), scratch);
    EXPECT_EQ(edges.edges, 5u);
    EXPECT_EQ(edges.triangles, 2u);
    EXPECT_FALSE(edges.thinned);
    sideview::Extent extent;
    extent.add(Vector3(0, 0, 0));
    extent.add(Vector3(0, 1, 1));
    const sideview::Frame frame(extent);
    // Front view: y to the right, z up; the square fills the view within
    // its margins.
    const int lo = sideview::kViewMargin, hi = sideview::kViewUnits - sideview::kViewMargin;
    const auto segments = segmentsOf(pathOf(edges, frame, View::Front));
    EXPECT_EQ(segments, (std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>>{
                            {{lo, lo}, {lo, hi}},  // y = 0
                            {{lo, lo}, {hi, lo}},  // z = 1
                            {{lo, hi}, {hi, lo}},  // the diagonal the two triangles share
                            {{lo, hi}, {hi, hi}},  // z = 0
                            {{hi, lo}, {hi, hi}},  // y = 1
                        }));
    // Seen end on, from the side, the square is a line: the edges along y
    // come to nothing and are left out.
    auto side = segmentsOf(pathOf(edges, frame, View::Side));
    EXPECT_EQ(side.size(), 3u);
    side.erase(std::unique(side.begin(), side.end()), side.end());
    EXPECT_EQ(side.size(), 1u);
}

// A surface of many triangles: the edges drawn keep to the budget, spread
// over the whole surface, and are the same whatever order the triangles come in.
TEST(SideviewViews, WireframeKeepsToItsBudgetWhateverTheOrder) {
    ModelShape shape;
    shape.surfaces = {grid(40)};  // 3,200 triangles, 4,840 edges
    const std::size_t budget = 600;
    const md3::Model model = loaded(shape);
    sideview::WireframeScratch scratch;
    const sideview::ModelEdges edges = sideview::chooseEdges(sideview::surfacesOf(model), scratch, budget);
    EXPECT_TRUE(edges.thinned);
    EXPECT_EQ(edges.triangles, 3200u);
    EXPECT_LE(edges.edges, budget);
    EXPECT_GE(edges.edges, budget * 9 / 10);

    sideview::Extent extent;
    extent.add(Vector3(0, 0, 0));
    extent.add(Vector3(0, 40, 40));
    const sideview::Frame frame(extent);
    const auto segments = segmentsOf(pathOf(edges, frame, View::Front));
    EXPECT_EQ(segments.size(), edges.edges);
    // Every quarter of the grid has its share.
    int quarters[4] = {};
    for (const auto& segment : segments) {
        const int middle = sideview::kViewUnits / 2;
        ++quarters[(segment.first.first < middle ? 0 : 1) + (segment.first.second < middle ? 0 : 2)];
    }
    for (int count : quarters) EXPECT_GT(count, static_cast<int>(edges.edges) / 6);

    // The same triangles in another order, their corners turned: the same
    // edges.
    ModelShape shuffled = shape;
    auto& triangles = shuffled.surfaces[0].triangles;
    std::mt19937 random(7);
    std::shuffle(triangles.begin(), triangles.end(), random);
    for (auto& t : triangles) std::rotate(t.begin(), t.begin() + random() % 3, t.end());
    const md3::Model other = loaded(shuffled);
    const sideview::ModelEdges again = sideview::chooseEdges(sideview::surfacesOf(other), scratch, budget);
    EXPECT_EQ(segmentsOf(pathOf(again, frame, View::Front)), segments);
}

// Surfaces built in memory for the choice of edges: each vertex at a place
// of its own (x its index, y its surface), so that a point drawn names it.
struct Soup {
    std::vector<std::vector<Vector3>> vertices;
    std::vector<std::vector<md3::Md3Triangle>> triangles;

    // A surface of `vertexCount` vertices; returns its index.
    std::size_t add(std::size_t vertexCount) {
        vertices.emplace_back();
        for (std::size_t i = 0; i < vertexCount; ++i)
            vertices.back().push_back(Vector3(float(i), float(vertices.size() - 1), 0));
        triangles.emplace_back();
        return vertices.size() - 1;
    }
    void triangle(std::size_t surface, std::int32_t a, std::int32_t b, std::int32_t c) {
        md3::Md3Triangle t;
        t.indices[0] = a;
        t.indices[1] = b;
        t.indices[2] = c;
        triangles[surface].push_back(t);
    }
    // Two triangles a square of a grid of `n` by `n` squares.
    void grid(std::size_t surface, int n) {
        const auto at = [n](int i, int j) { return i * (n + 1) + j; };
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                triangle(surface, at(i, j), at(i, j + 1), at(i + 1, j + 1));
                triangle(surface, at(i, j), at(i + 1, j + 1), at(i + 1, j));
            }
        }
    }
    std::vector<sideview::Surface> surfaces() const {
        std::vector<sideview::Surface> all;
        for (std::size_t o = 0; o < vertices.size(); ++o)
            all.push_back({vertices[o].data(), vertices[o].size(), triangles[o].data(), triangles[o].size()});
        return all;
    }
};

// An edge: its surface and its two vertices, the smaller first.
using SoupEdge = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;

// The edges that `edges` draws, as the vertices of a Soup they join.
std::set<SoupEdge> edgesDrawn(const sideview::ModelEdges& edges) {
    std::set<SoupEdge> drawn;
    std::size_t from = 0;
    for (std::size_t end : edges.strokeEnds) {
        for (std::size_t i = from + 1; i < end; ++i) {
            const Vector3 &p = edges.points[i - 1], &q = edges.points[i];
            EXPECT_EQ(p.y, q.y);
            drawn.insert({std::uint32_t(p.y), std::uint32_t(std::min(p.x, q.x)), std::uint32_t(std::max(p.x, q.x))});
        }
        from = end;
    }
    return drawn;
}

// The scrambled value of the edge a-b (a < b) of surface `o`, by which the
// choice of edges goes.
std::uint64_t edgeValue(std::uint64_t o, std::uint64_t a, std::uint64_t b) {
    const auto scrambled = [](std::uint64_t z) {
        z += 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    return scrambled(scrambled(o) ^ (a << 32 | b));
}

// The choice of edges as two passes over the triangles made it: the first
// counted the edges (an edge that triangles share once for each) in 4,096
// equal ranges of their scrambled values, and where the triangles had more
// than the budget's worth of edges, the candidates were those below the
// range that brought the count to twice the budget; the second took the
// candidates, each once, and those with the `budget` smallest values were
// kept, as were the `fewerBudget` smallest of them.
struct TwoPassChoice {
    std::set<SoupEdge> edges, fewer;
    bool thinned = false, fewerThinned = false;
};
TwoPassChoice chosenInTwoPasses(const Soup& soup, std::size_t budget, std::size_t fewerBudget) {
    std::vector<std::pair<std::uint64_t, SoupEdge>> met;
    std::size_t faces = 0;
    for (std::size_t o = 0; o < soup.triangles.size(); ++o) {
        const auto vertexCount = static_cast<std::int64_t>(soup.vertices[o].size());
        for (const md3::Md3Triangle& t : soup.triangles[o]) {
            ++faces;
            if (std::any_of(t.indices, t.indices + 3, [&](std::int32_t i) { return i < 0 || i >= vertexCount; }))
                continue;
            for (int k = 0; k < 3; ++k) {
                auto a = std::uint32_t(t.indices[k]), b = std::uint32_t(t.indices[(k + 1) % 3]);
                if (a == b) continue;
                if (b < a) std::swap(a, b);
                met.push_back({edgeValue(o, a, b), {std::uint32_t(o), a, b}});
            }
        }
    }
    std::uint64_t below = ~std::uint64_t(0);
    if (3 * faces > budget) {
        std::vector<std::size_t> counts(4096);
        for (const auto& edge : met) ++counts[edge.first >> 52];
        std::size_t sum = 0, range = 0;
        while (range < counts.size() && sum < 2 * budget) sum += counts[range++];
        if (range < counts.size()) below = std::uint64_t(range) << 52;
    }
    std::vector<std::pair<std::uint64_t, SoupEdge>> candidates;
    std::set<std::uint64_t> seen;
    for (const auto& edge : met) {
        if (edge.first < below && seen.insert(std::max<std::uint64_t>(edge.first, 1)).second)
            candidates.push_back(edge);
    }
    std::sort(candidates.begin(), candidates.end());
    TwoPassChoice choice;
    choice.thinned = below != ~std::uint64_t(0) || candidates.size() > budget;
    choice.fewerThinned = choice.thinned || std::min(candidates.size(), budget) > fewerBudget;
    for (std::size_t i = 0; i < candidates.size() && i < budget; ++i) {
        choice.edges.insert(candidates[i].second);
        if (i < fewerBudget) choice.fewer.insert(candidates[i].second);
    }
    return choice;
}

// The one pass over the triangles chooses the edges that the two passes did,
// whatever the triangles: fewer than the budget's worth of edges, between
// it and twice it, many more; edges that many triangles repeat (which fill
// the candidates' ranges with few edges), triangles that are lines or name
// vertices their surface lacks, and edges that come largest value first
// (each of which is a candidate when it comes).
TEST(SideviewViews, OnePassChoosesTheEdgesThatTwoPassesChose) {
    struct Case {
        const char* what;
        Soup soup;
        std::size_t budget, fewerBudget;
    };
    std::vector<Case> cases;
    for (int n : {3, 12, 15, 22, 40, 130}) {
        Soup soup;
        soup.grid(soup.add(std::size_t(n + 1) * std::size_t(n + 1)), n);
        cases.push_back({"a grid", soup, 1000, 300});
    }
    {
        Soup soup;
        soup.grid(soup.add(121), 10);
        const std::size_t repeated = soup.add(3);
        for (int i = 0; i < 4000; ++i) soup.triangle(repeated, 0, 1, 2);
        soup.grid(soup.add(16 * 16), 15);
        cases.push_back({"a triangle repeated 4,000 times among grids", soup, 1000, 300});
        cases.push_back({"the same, to a small budget", soup, 7, 2});
    }
    {
        // Ten times over, three edges count 30: twice a budget of 5 is reached
        // in the range of the smallest value, twice 15 only with the largest.
        Soup soup;
        for (int i = 0; i < 10; ++i) soup.triangle(soup.vertices.empty() ? soup.add(3) : 0, 0, 1, 2);
        cases.push_back({"a triangle ten times", soup, 5, 2});
        cases.push_back({"a triangle ten times", soup, 15, 2});
    }
    {
        Soup soup;
        const std::size_t surface = soup.add(400);
        std::mt19937 random(38);
        for (int i = 0; i < 3000; ++i) {
            const auto corner = [&]() { return std::int32_t(random() % 420) - 10; };  // some out of range
            const std::int32_t a = corner(), b = corner();
            soup.triangle(surface, a, b, random() % 4 == 0 ? a : corner());  // some lines
        }
        soup.grid(soup.add(36), 5);
        cases.push_back({"lines, and vertices the surface lacks", soup, 1000, 300});
        cases.push_back({"the same, to a budget of one", soup, 1, 0});
        cases.push_back({"the same, to no budget", soup, 0, 0});
    }
    {
        // Lines (a, b, b), each the edge a-b twice, largest value first.
        Soup soup;
        const std::size_t surface = soup.add(3000);
        std::vector<std::pair<std::uint64_t, std::pair<int, int>>> lines;
        std::mt19937 random(1);
        for (int i = 0; i < 30000; ++i) {
            const int a = int(random() % 3000), b = int(random() % 3000);
            if (a != b) lines.push_back({edgeValue(surface, std::min(a, b), std::max(a, b)), {a, b}});
        }
        std::sort(lines.rbegin(), lines.rend());
        for (const auto& line : lines)
            soup.triangle(surface, line.second.first, line.second.second, line.second.second);
        cases.push_back({"lines, largest value first", soup, 1000, 300});
    }
    sideview::WireframeScratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", budget " + std::to_string(c.budget));
        const TwoPassChoice expected = chosenInTwoPasses(c.soup, c.budget, c.fewerBudget);
        sideview::ModelEdges fewer;
        const sideview::ModelEdges edges =
            sideview::chooseEdges(c.soup.surfaces(), scratch, c.budget, c.fewerBudget, &fewer);
        EXPECT_EQ(edgesDrawn(edges), expected.edges);
        EXPECT_EQ(edges.edges, expected.edges.size());
        EXPECT_EQ(edges.thinned, expected.thinned);
        EXPECT_EQ(edgesDrawn(fewer), expected.fewer);
        EXPECT_EQ(fewer.thinned, expected.fewerThinned);
    }
}

// The wireframes' memory is the caller's. Between models it keeps no more
// than its bound, whatever a model needed, and what it drew before makes no
// difference: each model is drawn as with a scratch of its own.
TEST(SideviewViews, WireframeScratchKeepsToItsBoundAndForgetsEarlierModels) {
    ModelShape large, small;
    large.surfaces = {grid(60), grid(1)};  // 7,202 triangles: thinned
    small.surfaces = {grid(2), grid(1)};
    small.surfaces[1].triangles.push_back({0, 1, 9});  // a vertex the surface lacks
    const md3::Model models[] = {loaded(large), loaded(small), loaded(large), loaded(small)};
    sideview::Extent extent;
    extent.add(Vector3(0, 0, 0));
    extent.add(Vector3(0, 60, 60));
    const sideview::Frame frame(extent);

    const std::size_t bound = 64 * 1024;
    sideview::WireframeScratch bounded(bound), unbounded(std::size_t(-1));
    std::size_t mostKept = 0;
    for (const md3::Model& model : models) {
        const auto draw = [&](sideview::WireframeScratch& scratch) {
            const sideview::ModelEdges edges = sideview::chooseEdges(sideview::surfacesOf(model), scratch);
            std::string paths[sideview::kViews];
            sideview::wireframePaths(edges, frame, scratch, paths);
            return std::make_pair(edges.strokeEnds, std::vector<std::string>(std::begin(paths), std::end(paths)));
        };
        sideview::WireframeScratch fresh;
        const auto expected = draw(fresh);
        EXPECT_EQ(draw(bounded), expected);
        EXPECT_EQ(draw(unbounded), expected);
        EXPECT_LE(bounded.bytes(), bound);
        mostKept = std::max(mostKept, unbounded.bytes());
    }
    // The large model needs more than the bound: the bounded scratch gave it
    // back.
    EXPECT_GT(mostKept, bound);
}

// A section for each model of the catalogue, as sideview makes it.
struct Section {
    std::string name;
    std::string html;
    tree::ModelCheck check;
};

std::string pageOf(const std::vector<NamedModel>& models, std::vector<Section>* sections = nullptr) {
    TempFolder folder;
    sideview::Page page;
    std::string html = page.begin({folder.path()}, false, 1, models.size());
    for (const NamedModel& model : models) {
        folder.write(model.name, model.bytes);
        tree::ModelCheck check = checkOne(folder.path(), model.name);
        const std::string section = page.model(check);
        if (sections != nullptr) sections->push_back({model.name, section, check});
        html += section;
    }
    return html + page.end({});
}

// Every kind of model the tests know, the damaged and hostile ones too: a
// sound page, views for each model the bounds tool takes and the reason for
// each it refuses, and no section beyond its bound.
TEST(SideviewPage, EveryModelOfTheCatalogueGivesASoundSection) {
    std::vector<NamedModel> models = wellFormedModels();
    for (const auto& more : {unidentifiedModels(), hostileModels(64 << 10)}) {
        models.insert(models.end(), more.begin(), more.end());
    }
    std::vector<Section> sections;
    const std::string page = pageOf(models, &sections);
    EXPECT_EQ(pageFaults(page), std::vector<std::string>{});
    ASSERT_EQ(sections.size(), models.size());
    for (const Section& section : sections) {
        SCOPED_TRACE(section.name);
        const bool taken = section.check.bounds.outcome.refusal.empty();
        EXPECT_EQ(occurrences(section.html, "<svg class=\"v\""), taken ? 3u : 0u);
        EXPECT_EQ(
            occurrences(section.html, "extentgen refuses this model: <span class=\"n\">" +
                                          sideview::pageText(section.check.bounds.outcome.refusal.with(section.name)) +
                                          "</span>"),
            taken ? 0u : 1u);
        EXPECT_LE(section.html.size(), 200u << 10);
    }
}

// Names inside a model, of surfaces and tags, that try to be markup.
TEST(SideviewPage, HostileNamesInsideAModelStayText) {
    const std::vector<std::string> names = {"<script>alert(1)</script>", "\"'&amp;", "]]></svg><p>",
                                            "</text></g></svg></section><h1>x", "\xFF\xFE\xC0\xAF"};
    ModelShape shape;
    for (const std::string& name : names) {
        SurfaceShape surface = grid(1);
        surface.name = name;
        shape.surfaces.push_back(surface);
        shape.tags.push_back({name, Vector3(1, 2, 3)});
    }
    const std::string page = pageOf({{"model.md3", buildModel(shape).bytes}});
    EXPECT_EQ(pageFaults(page), std::vector<std::string>{});
    for (const std::string& name : names) {
        // In the surfaces' table and the tags' table (where it may wrap),
        // and in a box's title in each view.
        EXPECT_GE(occurrences(page, sideview::pageName(name)), 2u) << name;
        EXPECT_GE(occurrences(page, "<title>" + sideview::pageText(name) + "</title>"), 3u) << name;
    }
    EXPECT_EQ(occurrences(page, "<script"), 0u);
    EXPECT_EQ(occurrences(page, "<svg class=\"v\""), 3u);
}

// A file name cannot turn the words around it (a right-to-left override
// shows as \u202E), and every element that shows a file's name isolates it
// and lets it wrap, so a long name stays within the window.
TEST(SideviewPage, FileNamesAreIsolatedAndWrap) {
    const std::string turning = "a\xE2\x80\xAEz.md3";
    // Long, yet within the path limit of Windows below a temporary folder.
    const std::string longName = std::string(180, 'l') + ".md3";
    TempFolder folder;
    sideview::Page page;
    std::string html = page.begin({folder.path()}, false, 1, 2);
    for (const std::string& name : {turning, longName}) {
        // Through the tools' own files, which take a UTF-8 name on Windows.
        const std::string bytes = buildModel(sampleCrate()).bytes;
        platform::OutputFile out;
        ASSERT_TRUE(out.open(platform::joinPath(folder.path(), name)) && out.write(bytes.data(), bytes.size()) &&
                    out.close());
        html += page.model(checkOne(folder.path(), name));
    }
    html += page.end({});
    EXPECT_EQ(pageFaults(html), std::vector<std::string>{});
    EXPECT_EQ(occurrences(html, "\xE2\x80\xAE"), 0u);
    // Wrapped where they must be, at the <wbr> after a '.', '_' or '/' first.
    EXPECT_NE(html.find(".n{unicode-bidi:isolate;overflow-wrap:break-word}"), std::string::npos);
    // Each name in an element of class n: the heading, the card on the
    // sheet (the name, whole when short, and the path as its title), the
    // side files' states, the caption of the surfaces' table, and the marks
    // of what is missing.
    for (const std::string& stem : {std::string("a\xE2\x80\xAEz."), std::string(180, 'l') + "."}) {
        SCOPED_TRACE(stem);
        const std::string path = platform::joinPath(folder.path(), stem + "md3");
        EXPECT_EQ(occurrences(html, "<h2 class=\"n\">" + sideview::pageName(path) + "</h2>"), 1u);
        EXPECT_EQ(occurrences(html, "title=\"" + sideview::pageText(path) + "\"><svg"), 1u);
        for (const char* side : {"bounds", "tag"}) {
            EXPECT_EQ(occurrences(html, "<span class=\"n\">" + sideview::pageName(stem + side) + "</span>: missing"),
                      1u);
            EXPECT_EQ(occurrences(html, "<span class=\"n\">" + sideview::pageText(stem + side) + "</span> missing"),
                      1u);
        }
        // And the short name on its card; the long one, plain ASCII, in its
        // section's anchor and the card's link to it.
        EXPECT_EQ(occurrences(html, sideview::pageText(stem)), stem.size() < 20 ? 8u : 9u);
    }
}

// Numbers at the model's scale: to a thousandth of its size, what is
// smaller as 0, and never an exponent, whatever the value.
TEST(SideviewPage, NumbersAtTheModelsScale) {
    const struct {
        float value;
        double size;
        const char* shown;
    } cases[] = {
        {8.35824e-07f, 1, "0"},
        {-1.59663e-08f, 64, "0"},
        {0.5f, 1, "0.5"},
        {0.70710677f, 1, "0.707"},
        {-0.0004f, 1, "0"},
        {12.5f, 64, "12.5"},
        {12.3456f, 64, "12.35"},
        {-16, 64, "-16"},
        {40.7f, 2000, "41"},
        {1234.56f, 20000, "1235"},
        {0.001234f, 0.01f, "0.00123"},
        {1e30f, 1e30, "1000000015047466219876688855040"},
        {-0.0f, 64, "0"},
        {3, 0, "3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sideview::atScale(c.value, c.size), c.shown) << c.value << " at " << c.size;
    }
}

// Crowded views: wherever the points and however many the names, no two
// placed names overlap, none leaves the view or covers what is kept clear,
// and where there is room every name is placed.
TEST(SideviewLabels, NoTwoOverlapAndNoneLeavesTheView) {
    using sideview::LabelRequest;
    using sideview::Rect;
    const Rect view{4, 4, 592, 592};
    const std::vector<Rect> scaleBar = {{8, 556, 220, 40}};
    const auto many = [](int count, double u, double v, double du, double dv, double width) {
        std::vector<LabelRequest> labels;
        for (int i = 0; i < count; ++i) labels.push_back({u + du * i, v + dv * i, width, 24});
        return labels;
    };
    const struct {
        const char* what;
        std::vector<LabelRequest> labels;
        std::vector<Rect> keepClear;
        bool allPlaced;
    } cases[] = {
        {"two points a few units apart", {{300, 300, 120, 24}, {304, 302, 130, 24}}, {}, true},
        {"ten at one point", many(10, 300, 300, 0, 0, 140), {}, true},
        {"at each corner and edge of the view",
         {{0, 0, 200, 24},
          {600, 0, 200, 24},
          {0, 600, 200, 24},
          {600, 600, 200, 24},
          {300, 0, 200, 24},
          {0, 300, 200, 24},
          {600, 300, 200, 24},
          {300, 600, 200, 24}},
         scaleBar,
         true},
        {"a row of thirty along the middle", many(30, 20, 300, 19, 0, 180), scaleBar, true},
        {"a column of twenty near the right edge", many(20, 590, 20, 0, 28, 250), {}, true},
        {"points far outside the view", {{-500, -500, 100, 24}, {2000, 300, 100, 24}}, {}, true},
        {"more than the view holds", many(200, 300, 300, 1, 1, 280), scaleBar, false},
        {"a name wider than the view", {{300, 300, 800, 24}, {300, 300, 100, 24}}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<sideview::LabelPlace> places = sideview::placeLabels(c.labels, view, c.keepClear);
        ASSERT_EQ(places.size(), c.labels.size());
        std::size_t placed = 0;
        for (std::size_t i = 0; i < places.size(); ++i) {
            if (!places[i].placed) continue;
            ++placed;
            const Rect& box = places[i].box;
            EXPECT_TRUE(box.inside(view)) << i;
            EXPECT_EQ(box.width, c.labels[i].width);
            EXPECT_EQ(box.height, c.labels[i].height);
            for (const Rect& clear : c.keepClear) EXPECT_FALSE(box.overlaps(clear)) << i;
            for (std::size_t j = 0; j < i; ++j) {
                EXPECT_FALSE(places[j].placed && box.overlaps(places[j].box)) << i << " and " << j;
            }
        }
        EXPECT_TRUE(!c.allPlaced || placed == places.size()) << placed << " of " << places.size();
        EXPECT_GT(placed, 0u);
    }
    // A lone name sits beside its point, with no leader.
    const auto lone = sideview::placeLabels({{300, 300, 100, 24}}, view);
    EXPECT_FALSE(lone[0].leader);
    EXPECT_LT(std::abs(lone[0].box.x - 300) + std::abs(lone[0].box.y + 24 - 300), 40);
}

// The largest section a model can give: many surfaces, tags and triangles,
// and names of 63 characters that each grow five times as page text.
TEST(SideviewPage, SectionIsBoundedWhateverTheModel) {
    ModelShape shape;
    for (int s = 0; s < 100; ++s) {
        SurfaceShape surface = grid(30);
        surface.name = std::string(63, '&');
        shape.surfaces.push_back(surface);
        shape.tags.push_back({std::string(63, '<'), Vector3(1, 2, 3), {1, 2, 3, 4, 5, 6, 7, 8, 9}});
    }
    std::vector<Section> sections;
    const std::string page = pageOf({{"model.md3", buildModel(shape).bytes}}, &sections);
    EXPECT_EQ(pageFaults(page), std::vector<std::string>{});
    EXPECT_LE(sections.at(0).html.size(), 200u << 10);
    EXPECT_EQ(occurrences(page, "and 68 more surfaces, not drawn and not listed"), 1u);
    EXPECT_EQ(occurrences(page, "and 68 more tags, not drawn and not listed"), 1u);
    EXPECT_EQ(occurrences(page,
                          "Wireframe thinned: 1,000 of the model&#39;s edges drawn, chosen evenly over its 180,000 "
                          "triangles"),
              1u);
}

}  // namespace
}  // namespace md3test

namespace md3test {
namespace {

// Any path gives an anchor of plain ASCII that needs no escape in an id or
// a link: readable where the path is, every other byte escaped so that no
// two paths meet; the same path shown twice gets a count, which no escape
// can give.
TEST(SideviewAnchors, AnyPathGivesAnAnchorOfItsOwn) {
    // A backslash separates folders on Windows, and is a byte of a name
    // elsewhere.
    const bool backslashSeparates = platform::isFolderSeparator('\\');
    const struct {
        std::string path;
        std::string anchor;
    } cases[] = {
        {"ship.md3", "m-ship.md3"},
        {"models/players/sarge/upper.md3", "m-models/players/sarge/upper.md3"},
        {"Tag_Weapon-2.MD3", "m-Tag_Weapon-2.MD3"},
        {"crate 2.md3", "m-crate~202.md3"},
        {"caf\xC3\xA9.md3", "m-caf~C3~A9.md3"},
        {"~.md3", "m-~7E.md3"},
        {"a#b%c?d&e.md3", "m-a~23b~25c~3Fd~26e.md3"},
        {"\"'<>.md3", "m-~22~27~3C~3E.md3"},
        {std::string("\0\x01\x7F\xFF", 4), "m-~00~01~7F~FF"},
        {"a\\b.md3", backslashSeparates ? "m-a/b.md3" : "m-a~5Cb.md3"},
        {"", "m-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.path));
        EXPECT_EQ(sideview::anchorOf(c.path), c.anchor);
    }

    // Any bytes: plain characters only, and as many anchors as paths.
    std::mt19937 random(39);
    std::set<std::string> paths, anchors;
    for (int i = 0; i < 20000; ++i) {
        std::string path(random() % 8, '\0');
        for (char& c : path) c = static_cast<char>(random() % 4 == 0 ? random() % 256 : "a~/_.-%"[random() % 7]);
        if (path.find('\\') != std::string::npos) continue;
        const std::string anchor = sideview::anchorOf(path);
        ASSERT_EQ(anchor.compare(0, 2, "m-"), 0);
        ASSERT_EQ(anchor.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._/~"),
                  std::string::npos)
            << anchor;
        if (paths.insert(path).second) anchors.insert(anchor);
    }
    EXPECT_EQ(anchors.size(), paths.size());

    // One page: a path shown again gets a count; a name that looks like an
    // anchor with a count stays apart; links go to the first.
    sideview::Anchors page;
    const std::string first = page.add("a/b.md3");
    EXPECT_EQ(first, "m-a/b.md3");
    EXPECT_EQ(page.add("a/b.md3"), "m-a/b.md3~~2");
    EXPECT_EQ(page.add("a/b.md3~~2"), "m-a/b.md3~7E~7E2");
    EXPECT_EQ(page.add("a/b.md3"), "m-a/b.md3~~3");
    ASSERT_NE(page.find("a/b.md3"), nullptr);
    EXPECT_EQ(*page.find("a/b.md3"), "m-a/b.md3");
    EXPECT_EQ(page.find("c.md3"), nullptr);
}

// The sheet draws a folder's models at one scale, so that sizes compare:
// a crate of 16 units and one of 64 give boxes of a quarter and the whole
// of a card; each folder has its heading, and a name that repeats shows its
// folder.
// A page written by sideview --watch loads itself again from its own file
// name, whatever bytes the name holds: the URL names that file from its
// folder and holds nothing that ends the attribute, starts a fragment or a
// query, or reads as a scheme. A page that is not watched never reloads.
TEST(SideviewPage, AWatchedPageReloadsFromItsOwnName) {
    const struct {
        const char* name;
        const char* url;
    } cases[] = {
        {"page.html", "./page.html"},       {"my page #2?.html", "./my%20page%20%232%3F.html"},
        {"c:page.html", "./c%3Apage.html"}, {"\"quoted\" & <tag>.html", "./%22quoted%22%20%26%20%3Ctag%3E.html"},
        {"100%.html", "./100%25.html"},     {"caf\xC3\xA9\xFF.html", "./caf%C3%A9%FF.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string head = sideview::Page().begin({}, false, 1, 1, c.name);
        EXPECT_EQ(occurrences(head, "<meta http-equiv=\"refresh\" content=\"1; url=" + std::string(c.url) + "\">\n"),
                  1u);
    }
    EXPECT_EQ(occurrences(sideview::Page().begin({}, false, 1, 1), "refresh"), 0u);
}

TEST(SideviewPage, SheetDrawsAFolderAtOneScale) {
    TempFolder root;
    std::filesystem::create_directories(root.file("small"));
    std::filesystem::create_directories(root.file("large"));
    const auto cube = [](int half) {
        ModelShape shape;
        SurfaceShape surface;
        surface.name = "box";
        for (int i = 0; i < 8; ++i) {
            surface.frames.resize(1);
            surface.frames[0].push_back({static_cast<std::int16_t>(i & 1 ? 64 * half : -64 * half),
                                         static_cast<std::int16_t>(i & 2 ? 64 * half : -64 * half),
                                         static_cast<std::int16_t>(i & 4 ? 64 * half : -64 * half)});
        }
        surface.triangles = {{0, 1, 3}, {4, 5, 7}};
        shape.surfaces = {surface};
        return buildModel(shape).bytes;
    };
    root.write("small/crate.md3", cube(8));
    root.write("small/big.md3", cube(32));
    root.write("large/crate.md3", cube(32));
    sideview::Page page;
    std::string html = page.begin({root.path()}, true, 2, 3);
    for (const auto& [folder, names] :
         {std::make_pair(std::string("large"), std::vector<std::string>{"crate.md3"}),
          std::make_pair(std::string("small"), std::vector<std::string>{"big.md3", "crate.md3"})}) {
        for (const std::string& name : names) html += page.model(checkOne(root.file(folder), name));
        page.folderEnd(root.file(folder));
    }
    html += page.end({});
    EXPECT_EQ(pageFaults(html), std::vector<std::string>{});
    const std::string sheet = html.substr(html.find("<nav>"));
    EXPECT_EQ(occurrences(sheet, "<h3 class=\"fh\">"), 2u);
    // Each card's box from the front: its width in the card's units.
    std::vector<int> widths;
    for (std::size_t at = sheet.find("<path class=\"b\""); at != std::string::npos;
         at = sheet.find("<path class=\"b\"", at + 1)) {
        int left = 0, top = 0, right = 0;
        const std::size_t d = sheet.find(" d=\"M", at);
        ASSERT_EQ(std::sscanf(sheet.c_str() + d, " d=\"M%d %dH%d", &left, &top, &right), 3);
        widths.push_back(right - left);
    }
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_EQ(widths[0], widths[1]) << "the large folder's crate and the small folder's big crate fill their cards";
    EXPECT_NEAR(widths[2] * 4, widths[1], 4) << "the small crate a quarter of the big one";
    // crate.md3 twice in the page: each card shows its folder.
    EXPECT_EQ(occurrences(sheet, "<span class=\"cf n\">large/</span><span class=\"cn n\">crate.md3</span>"), 1u);
    EXPECT_EQ(occurrences(sheet, "<span class=\"cf n\">small/</span><span class=\"cn n\">crate.md3</span>"), 1u);
    EXPECT_EQ(occurrences(sheet, "<span class=\"cn n\">big.md3</span>"), 1u);
    EXPECT_EQ(occurrences(sheet, "<span class=\"cf n\">"), 2u);
}

}  // namespace
}  // namespace md3test

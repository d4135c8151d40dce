#include "sideview/views.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sideview {
namespace {

// Which model axis, and which way, runs right and up in a view, and which
// way points at the viewer.
struct ViewAxes {
    int right, rightSign;
    int up, upSign;
    int toward, towardSign;
};

constexpr ViewAxes kViewAxes[kViews] = {
    {1, +1, 2, +1, 0, +1},  // front: right +y, up +z, viewer at +x
    {0, +1, 2, +1, 1, -1},  // side: right +x, up +z, viewer at -y
    {1, -1, 0, +1, 2, +1},  // top: right -y, up +x, viewer at +z
};

const ViewAxes& axesOf(View view) { return kViewAxes[static_cast<int>(view)]; }

float component(const md3::Vector3& point, int axis) { return axis == 0 ? point.x : axis == 1 ? point.y : point.z; }

// A fixed scramble of 64 bits (splitmix64's finalizer). The choice of edges
// keeps those whose scrambled values are smallest: an even spread that does
// not depend on the order of the triangles.
std::uint64_t scramble(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// An edge of a surface, between two of its vertices (the smaller first), and
// its scrambled value.
struct EdgeKey {
    std::uint32_t object = 0, a = 0, b = 0;
    std::uint64_t order = 0;
};

// Calls `use` with every edge of every triangle whose corners the surface
// has, an edge that triangles share once for each of them; returns the
// triangles.
template <typename Use>
std::size_t forEachEdge(const extentgen::Model& model, Use use) {
    std::size_t triangles = 0;
    for (std::size_t o = 0; o < model.objects.size(); ++o) {
        const extentgen::ModelObject& object = model.objects[o];
        const auto vertexCount = static_cast<std::int64_t>(object.vertices.size());
        const std::uint64_t surfaceKey = scramble(o);
        for (const extentgen::Face& face : object.faces) {
            const std::int32_t* corner = face.vertexIndices;
            if (corner[0] < 0 || corner[1] < 0 || corner[2] < 0 || corner[0] >= vertexCount ||
                corner[1] >= vertexCount || corner[2] >= vertexCount) {
                continue;
            }
            ++triangles;
            for (int k = 0; k < 3; ++k) {
                auto a = static_cast<std::uint32_t>(corner[k]);
                auto b = static_cast<std::uint32_t>(corner[k == 2 ? 0 : k + 1]);
                if (a == b) continue;
                if (b < a) std::swap(a, b);
                use(EdgeKey{static_cast<std::uint32_t>(o), a, b, scramble(surfaceKey ^ (std::uint64_t(a) << 32 | b))});
            }
        }
    }
    return triangles;
}

// A set of a bounded number of entries, found by their scrambled values:
// open addressing in a table of at least twice as many slots.
template <typename Entry, typename Same>
class SmallSet {
public:
    SmallSet(std::size_t most, Same same) : same_(same) {
        std::size_t size = 16;
        while (size < 2 * most) size *= 2;
        slots_.assign(size, kEmpty);
        mask_ = size - 1;
    }
    // The index of the entry that is the same as `entry`, adding it when
    // there is none.
    std::size_t find(const Entry& entry, std::uint64_t scrambled, bool& added) {
        for (std::size_t slot = scrambled & mask_;; slot = (slot + 1) & mask_) {
            if (slots_[slot] == kEmpty) {
                slots_[slot] = entries.size();
                entries.push_back(entry);
                added = true;
                return entries.size() - 1;
            }
            if (same_(entries[slots_[slot]], entry)) {
                added = false;
                return slots_[slot];
            }
        }
    }
    std::vector<Entry> entries;  // in the order they were added

private:
    static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);
    Same same_;
    std::vector<std::size_t> slots_;
    std::size_t mask_ = 0;
};

// Joins the edges into strokes: each starts where an odd number of edges is
// left, where there is such a point, and goes on along edges not yet taken
// for as long as it can. `ends` holds each edge's two points.
void joinStrokes(const std::vector<std::size_t>& ends, const std::vector<md3::Vector3>& positions, ModelEdges& out) {
    const std::size_t points = positions.size(), edges = ends.size() / 2;
    std::vector<std::size_t> first(points + 1, 0);
    for (std::size_t end : ends) ++first[end + 1];
    for (std::size_t i = 0; i < points; ++i) first[i + 1] += first[i];
    std::vector<std::size_t> incident(ends.size());
    std::vector<std::size_t> next(first.begin(), first.end() - 1);
    for (std::size_t e = 0; e < edges; ++e) {
        incident[next[ends[2 * e]]++] = e;
        incident[next[ends[2 * e + 1]]++] = e;
    }
    next.assign(first.begin(), first.end() - 1);  // the first edge at a point not yet looked at
    std::vector<std::size_t> left(points);
    for (std::size_t i = 0; i < points; ++i) left[i] = first[i + 1] - first[i];
    std::vector<bool> taken(edges, false);

    out.points.reserve(edges + edges / 2);
    const auto stroke = [&](std::size_t at) {
        out.points.push_back(positions[at]);
        for (;;) {
            while (next[at] < first[at + 1] && taken[incident[next[at]]]) ++next[at];
            if (next[at] == first[at + 1]) break;
            const std::size_t e = incident[next[at]];
            taken[e] = true;
            const std::size_t to = ends[2 * e] == at ? ends[2 * e + 1] : ends[2 * e];
            --left[at];
            --left[to];
            out.points.push_back(positions[to]);
            at = to;
        }
        out.strokeEnds.push_back(out.points.size());
    };
    for (std::size_t i = 0; i < points; ++i) {
        if (left[i] % 2 == 1) stroke(i);
    }
    for (std::size_t i = 0; i < points; ++i) {
        while (left[i] > 0) stroke(i);
    }
    out.edges = edges;
}

// Writes a number of a path at `at`, with the separator it needs: none
// before a minus sign or after a command letter. Returns the end.
char* putNumber(char* at, int value) {
    if (value < 0) {
        *at++ = '-';
    } else if (at[-1] >= '0' && at[-1] <= '9') {
        *at++ = ' ';
    }
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) *at++ = digits[--count];
    return at;
}

}  // namespace

void Extent::add(const md3::Vector3& point) {
    const float values[3] = {point.x, point.y, point.z};
    for (float value : values) {
        if (!std::isfinite(value)) return;
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (empty || values[axis] < lo[axis]) lo[axis] = values[axis];
        if (empty || values[axis] > hi[axis]) hi[axis] = values[axis];
    }
    empty = false;
}

bool Extent::holds(const md3::Vector3& point) const {
    if (empty) return false;
    for (int axis = 0; axis < 3; ++axis) {
        const float value = component(point, axis);
        if (!(value >= lo[axis] && value <= hi[axis])) return false;
    }
    return true;
}

Frame::Frame(const Extent& extent) {
    double largest = 0;
    for (int axis = 0; axis < 3; ++axis) {
        largest = std::max(largest, static_cast<double>(extent.span(axis)));
        middle_[axis] = extent.empty ? 0.0f : extent.lo[axis] / 2 + extent.hi[axis] / 2;
    }
    // A model holds positions in steps of 1/64: nothing it frames is smaller.
    // Where it frames a single point, one unit fills the view.
    if (largest <= 0) largest = 1;
    largest = std::max(largest, 1.0 / 64);
    scale_ = (kViewUnits - 2 * kViewMargin) / largest;
}

double Frame::u(View view, const md3::Vector3& point) const {
    const ViewAxes& a = axesOf(view);
    return kViewUnits / 2.0 + scale_ * a.rightSign * (double(component(point, a.right)) - middle_[a.right]);
}

double Frame::v(View view, const md3::Vector3& point) const {
    const ViewAxes& a = axesOf(view);
    return kViewUnits / 2.0 - scale_ * a.upSign * (double(component(point, a.up)) - middle_[a.up]);
}

double Frame::right(View view, const md3::Vector3& direction) const {
    const ViewAxes& a = axesOf(view);
    return a.rightSign * double(component(direction, a.right));
}

double Frame::up(View view, const md3::Vector3& direction) const {
    const ViewAxes& a = axesOf(view);
    return a.upSign * double(component(direction, a.up));
}

double Frame::towardViewer(View view, const md3::Vector3& direction) {
    const ViewAxes& a = axesOf(view);
    return a.towardSign * double(component(direction, a.toward));
}

ModelEdges chooseEdges(const extentgen::Model& model, std::size_t budget) {
    ModelEdges result;
    std::size_t faces = 0;
    for (const extentgen::ModelObject& object : model.objects) faces += object.faces.size();
    // First pass, where the triangles may have more edges than the budget:
    // how many edges' scrambled values fall in each of 4,096 equal ranges,
    // an edge that triangles share once for each. The edges below the range
    // that brings the count to twice the budget are the candidates: about
    // the budget's worth of edges where each is shared by two triangles, as
    // in a closed mesh, and more where fewer are.
    std::uint64_t below = ~std::uint64_t(0);  // candidates have smaller values
    std::size_t candidates = 3 * faces;
    constexpr int kRangeBits = 12;
    if (3 * faces > budget) {
        std::vector<std::size_t> counts(std::size_t(1) << kRangeBits, 0);
        forEachEdge(model, [&counts](const EdgeKey& edge) { ++counts[edge.order >> (64 - kRangeBits)]; });
        std::size_t sum = 0, range = 0;
        while (range < counts.size() && sum < 2 * budget) sum += counts[range++];
        if (range < counts.size()) below = std::uint64_t(range) << (64 - kRangeBits);
        candidates = sum;
    }

    // Second pass: the candidate edges, each once, in the order of the
    // triangles.
    struct Edge {
        std::uint32_t object, a, b;
        std::uint64_t order;
    };
    const auto sameEdge = [](const Edge& x, const Edge& y) { return x.object == y.object && x.a == y.a && x.b == y.b; };
    SmallSet<Edge, decltype(sameEdge)> edges(candidates, sameEdge);
    result.triangles = forEachEdge(model, [&edges, below](const EdgeKey& edge) {
        if (edge.order >= below) return;
        bool added = false;
        edges.find({edge.object, edge.a, edge.b, edge.order}, edge.order, added);
    });
    std::vector<Edge>& chosen = edges.entries;
    result.thinned = below != ~std::uint64_t(0);
    // More than the budget: those with the smallest values, in their order.
    if (chosen.size() > budget) {
        std::vector<std::uint64_t> orders(chosen.size());
        for (std::size_t i = 0; i < chosen.size(); ++i) orders[i] = chosen[i].order;
        std::nth_element(orders.begin(), orders.begin() + static_cast<std::ptrdiff_t>(budget - 1), orders.end());
        const std::uint64_t limit = orders[budget - 1];
        std::size_t kept = 0;
        for (const Edge& edge : chosen) {
            if (edge.order <= limit && kept < budget) chosen[kept++] = edge;
        }
        chosen.resize(kept);
        result.thinned = true;
    }

    // The vertices the edges join, each once.
    struct Vertex {
        std::uint32_t object, index;
    };
    const auto sameVertex = [](const Vertex& x, const Vertex& y) { return x.object == y.object && x.index == y.index; };
    SmallSet<Vertex, decltype(sameVertex)> vertices(2 * chosen.size(), sameVertex);
    std::vector<std::size_t> ends;
    ends.reserve(2 * chosen.size());
    std::vector<md3::Vector3> positions;
    for (const Edge& edge : chosen) {
        for (std::uint32_t index : {edge.a, edge.b}) {
            bool added = false;
            ends.push_back(
                vertices.find({edge.object, index}, scramble(std::uint64_t(edge.object) << 32 | index), added));
            if (added) positions.push_back(model.objects[edge.object].vertices[index]);
        }
    }
    joinStrokes(ends, positions, result);
    return result;
}

std::string wireframePath(const ModelEdges& edges, const Frame& frame, View view) {
    // u = cu + su * p[right] and v = cv + sv * p[up], in whole units.
    const ViewAxes& axes = axesOf(view);
    const md3::Vector3 origin(0, 0, 0);
    const double cu = frame.u(view, origin), cv = frame.v(view, origin);
    const double su = frame.scale() * axes.rightSign, sv = -frame.scale() * axes.upSign;
    const auto projectU = [&](const md3::Vector3& p) { return cu + su * component(p, axes.right); };
    const auto projectV = [&](const md3::Vector3& p) { return cv + sv * component(p, axes.up); };
    // Rounded to the nearest unit, half a unit up; held within a view's width
    // beyond either side (what a view frames lies within it).
    const auto unit = [](double value) {
        const double held = std::min(std::max(value, -1.0 * kViewUnits), 2.0 * kViewUnits);
        return static_cast<int>(held + kViewUnits + 0.5) - kViewUnits;
    };

    // Points and steps then have at most four digits: five characters with
    // a separator or sign, so the path's length is known before it is
    // written.
    static_assert(3 * kViewUnits < 10000, "a step of a path has at most four digits");
    std::string path(2 * 5 * edges.points.size() + 2 * edges.strokeEnds.size() + 1, '\0');
    char* const begin = &path[0];
    char* at = begin;
    std::size_t from = 0;
    for (std::size_t end : edges.strokeEnds) {
        const md3::Vector3& start = edges.points[from];
        const int u0 = unit(projectU(start));
        const int v0 = unit(projectV(start));
        int lastU = u0, lastV = v0;
        bool begun = false;
        for (std::size_t i = from + 1; i < end; ++i) {
            const md3::Vector3& p = edges.points[i];
            const int u = unit(projectU(p));
            const int v = unit(projectV(p));
            if (u == lastU && v == lastV) continue;
            if (!begun) {
                *at++ = 'M';
                at = putNumber(at, u0);
                at = putNumber(at, v0);
                *at++ = 'l';
                begun = true;
            }
            at = putNumber(at, u - lastU);
            at = putNumber(at, v - lastV);
            lastU = u;
            lastV = v;
        }
        from = end;
    }
    path.resize(static_cast<std::size_t>(at - begin));
    return path;
}

const char* viewName(View view) {
    static const char* const kNames[kViews] = {"front", "side", "top"};
    return kNames[static_cast<int>(view)];
}

const char* viewAxes(View view) {
    static const char* const kAxes[kViews] = {"from +x: right +y, up +z", "from \xE2\x88\x92y: right +x, up +z",
                                              "from +z: right \xE2\x88\x92y, up +x"};
    return kAxes[static_cast<int>(view)];
}

}  // namespace sideview

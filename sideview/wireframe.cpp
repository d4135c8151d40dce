#include "sideview/wireframe.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace sideview {
namespace {

constexpr std::uint32_t kNone = ~std::uint32_t(0);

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
    std::uint32_t surface = 0, a = 0, b = 0;
    std::uint64_t order = 0;
};

// Calls `use` with every edge of every triangle whose corners the surface
// has, an edge that triangles share once for each of them; returns the
// triangles.
template <typename Use>
std::size_t forEachEdge(const std::vector<Surface>& surfaces, Use use) {
    std::size_t triangles = 0;
    for (std::size_t o = 0; o < surfaces.size(); ++o) {
        const Surface& surface = surfaces[o];
        const auto vertexCount = static_cast<std::int64_t>(surface.vertexCount);
        const std::uint64_t surfaceKey = scramble(o);
        for (std::size_t t = 0; t < surface.triangleCount; ++t) {
            const std::int32_t* corner = surface.triangles[t].indices;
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

// Where the candidates end: the start of the first of 4,096 equal ranges of
// scrambled values by whose end the edges met number twice the budget, an
// edge that triangles share once for each. The edges below it are about the
// budget's worth where each is shared by two triangles, as in a closed
// surface, and more where fewer are. It is kept as the edges come: only the
// ranges below it are counted, and it only falls, so an edge at or above it
// now is above it at the end, and one below it at the end was below it all
// along.
class CandidateBound {
public:
    static constexpr int kRangeBits = 12;
    static constexpr std::size_t kRanges = std::size_t(1) << kRangeBits;

    // No bound until it is started: every scrambled value is below it.
    explicit CandidateBound(std::vector<std::uint32_t>& counts) : counts_(counts) {}
    // Counts edges, in `counts`, toward twice `budget`.
    void start(std::size_t budget) {
        counts_.assign(kRanges, 0);
        twice_ = 2 * budget;
        fall();
    }
    // Counts the edge of scrambled value `order`; false when it is at or
    // above the bound.
    bool below(std::uint64_t order) {
        const auto range = static_cast<std::size_t>(order >> (64 - kRangeBits));
        if (range >= ranges_) return false;
        ++counts_[range];
        ++sum_;
        fall();
        return range < ranges_;
    }
    // The bound: every scrambled value when the edges are fewer than twice
    // the budget (or reach it only in the last range).
    std::uint64_t value() const {
        return ranges_ < kRanges ? std::uint64_t(ranges_) << (64 - kRangeBits) : ~std::uint64_t(0);
    }

private:
    // Takes the ranges that are no longer needed to reach twice the budget
    // off the end.
    void fall() {
        while (ranges_ > 0 && sum_ - counts_[ranges_ - 1] >= twice_) sum_ -= counts_[--ranges_];
    }

    std::vector<std::uint32_t>& counts_;
    std::size_t twice_ = 0;
    std::size_t ranges_ = kRanges;  // the ranges below the bound
    std::size_t sum_ = 0;           // the edges counted in them
};

// The edges met so far, told apart by their scrambled values (64 bits: two
// edges of one model with the same value are too rare to matter; one of them
// would be left out of the picture). Open addressing in a table of at least
// twice as many slots as edges, which doubles where it must: its size follows
// the edges told apart, never the times an edge is met (a model of one
// triangle repeated millions of times needs a table of 16 slots). The table
// is kept from model to model, and only the slots a model used are cleared.
class EdgeSet {
public:
    void start(std::size_t expected) {
        std::size_t size = 16;
        while (size < 2 * expected) size *= 2;
        resize(size);
    }
    // True when the edge was not there yet.
    bool add(std::uint64_t order) {
        if (order == 0) order = 1;  // 0 marks a free slot
        for (std::size_t slot = static_cast<std::size_t>(order) & mask_;; slot = (slot + 1) & mask_) {
            if (slots_[slot] == order) return false;
            if (slots_[slot] == 0) {
                slots_[slot] = order;
                ++count_;
                return true;
            }
        }
    }
    // True when half the slots are taken: time to refill it.
    bool full() const { return 2 * count_ > mask_; }
    // Holds the values of `edges` alone, in a larger table where half of
    // this one would not do.
    void refill(const std::vector<EdgeKey>& edges) {
        clear();
        std::size_t size = mask_ + 1;
        while (size < 4 * edges.size()) size *= 2;
        resize(size);
        for (const EdgeKey& edge : edges) add(edge.order);
    }
    void clear() {
        if (count_ > 0) std::fill(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(mask_ + 1), 0);
        count_ = 0;
    }
    // Empties the table where it holds the values of `added` alone, added in
    // their order since it was last refilled: only their slots are cleared,
    // not the whole table. They are taken out last first, so each is found
    // along slots that values added before it hold, all still there.
    void clear(const std::vector<EdgeKey>& added) {
        if (added.size() != count_) return clear();
        for (auto edge = added.rbegin(); edge != added.rend(); ++edge) {
            const std::uint64_t order = edge->order == 0 ? 1 : edge->order;
            std::size_t slot = static_cast<std::size_t>(order) & mask_;
            while (slots_[slot] != order) slot = (slot + 1) & mask_;
            slots_[slot] = 0;
        }
        count_ = 0;
    }
    std::size_t bytes() const { return slots_.capacity() * sizeof slots_[0]; }

private:
    void resize(std::size_t size) {
        if (slots_.size() < size) slots_.assign(size, 0);
        mask_ = size - 1;
    }

    std::vector<std::uint64_t> slots_;
    std::size_t count_ = 0;
    std::size_t mask_ = 0;
};

// Leaves out the edges whose values are `below` or above, keeping the order
// of the rest.
void keepBelow(std::vector<EdgeKey>& edges, std::uint64_t below) {
    edges.erase(
        std::remove_if(edges.begin(), edges.end(), [below](const EdgeKey& edge) { return edge.order >= below; }),
        edges.end());
}

// Writes a number of a path at `at`, with the separator it needs: none
// before a minus sign or after a command letter. Returns the end. Numbers
// of a path have at most four digits, most of them one or two.
inline char* putNumber(char* at, int value) {
    static const char kPairs[] =
        "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
        "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
    if (value < 0) {
        *at++ = '-';
        value = -value;
    } else if (at[-1] >= '0' && at[-1] <= '9') {
        *at++ = ' ';
    }
    if (value < 10) {
        *at++ = static_cast<char>('0' + value);
    } else if (value < 100) {
        std::memcpy(at, kPairs + 2 * value, 2);
        at += 2;
    } else if (value < 1000) {
        *at++ = static_cast<char>('0' + value / 100);
        std::memcpy(at, kPairs + 2 * (value % 100), 2);
        at += 2;
    } else {
        std::memcpy(at, kPairs + 2 * (value / 100), 2);
        std::memcpy(at + 2, kPairs + 2 * (value % 100), 2);
        at += 4;
    }
    return at;
}

}  // namespace

// The memory of one choice of edges and its paths. Each vector is sized
// anew for each model; what it held before is of no account.
struct WireframeScratch::Buffers {
    std::vector<std::uint32_t> counts;
    EdgeSet seen;
    std::vector<EdgeKey> chosen;
    std::vector<EdgeKey> few;
    std::vector<std::uint64_t> orders;
    std::vector<std::size_t> base;
    std::vector<std::uint32_t> idOf;  // kNone where no vertex is numbered
    std::vector<std::uint32_t> ends;
    std::vector<md3::Vector3> positions;
    std::vector<std::uint32_t> first, incident, next, left;
    std::vector<std::uint8_t> taken;
    std::vector<std::array<int, 3>> units;
    std::vector<char> text;  // a path as it is written

    std::size_t bytes() const {
        std::size_t total = seen.bytes();
        const auto add = [&total](const auto& vector) { total += vector.capacity() * sizeof vector[0]; };
        add(counts);
        add(chosen);
        add(few);
        add(orders);
        add(base);
        add(idOf);
        add(ends);
        add(positions);
        add(first);
        add(incident);
        add(next);
        add(left);
        add(taken);
        add(units);
        add(text);
        return total;
    }

    // Keeps the `budget` edges of `edges` whose values are smallest, in
    // their order; true when there were more.
    bool keepSmallest(std::vector<EdgeKey>& edges, std::size_t budget);
    // The strokes of the `chosen` edges of `surfaces`, into `out`.
    void strokesOf(const std::vector<Surface>& surfaces, const std::vector<EdgeKey>& chosen, ModelEdges& out);
    // Joins the edges into strokes: each starts where an odd number of edges
    // is left, where there is such a point, and goes on along edges not yet
    // taken for as long as it can. `ends` holds each edge's two points,
    // numbered into `positions`.
    void joinStrokes(ModelEdges& out);
};

void WireframeScratch::Buffers::joinStrokes(ModelEdges& out) {
    const std::size_t points = positions.size(), edges = ends.size() / 2;
    first.assign(points + 1, 0);
    for (std::uint32_t end : ends) ++first[end + 1];
    for (std::size_t i = 0; i < points; ++i) first[i + 1] += first[i];
    incident.resize(ends.size());
    next.assign(first.begin(), first.end() - 1);
    for (std::size_t e = 0; e < edges; ++e) {
        incident[next[ends[2 * e]]++] = static_cast<std::uint32_t>(e);
        incident[next[ends[2 * e + 1]]++] = static_cast<std::uint32_t>(e);
    }
    next.assign(first.begin(), first.end() - 1);  // the first edge at a point not yet looked at
    left.resize(points);
    for (std::size_t i = 0; i < points; ++i) left[i] = first[i + 1] - first[i];
    taken.assign(edges, 0);

    out.points.reserve(edges + edges / 2);
    const auto stroke = [&](std::uint32_t at) {
        out.points.push_back(positions[at]);
        for (;;) {
            while (next[at] < first[at + 1] && taken[incident[next[at]]]) ++next[at];
            if (next[at] == first[at + 1]) break;
            const std::uint32_t e = incident[next[at]];
            taken[e] = 1;
            const std::uint32_t to = ends[2 * e] == at ? ends[2 * e + 1] : ends[2 * e];
            --left[at];
            --left[to];
            out.points.push_back(positions[to]);
            at = to;
        }
        out.strokeEnds.push_back(out.points.size());
    };
    for (std::uint32_t i = 0; i < points; ++i) {
        if (left[i] % 2 == 1) stroke(i);
    }
    for (std::uint32_t i = 0; i < points; ++i) {
        while (left[i] > 0) stroke(i);
    }
    out.edges = edges;
}

WireframeScratch::WireframeScratch(std::size_t keptBytes) : keptBytes_(keptBytes) {}
WireframeScratch::WireframeScratch(const WireframeScratch& other) : keptBytes_(other.keptBytes_) {}
WireframeScratch& WireframeScratch::operator=(const WireframeScratch& other) {
    buffers_.reset();
    keptBytes_ = other.keptBytes_;
    return *this;
}
WireframeScratch::WireframeScratch(WireframeScratch&&) noexcept = default;
WireframeScratch& WireframeScratch::operator=(WireframeScratch&&) noexcept = default;
WireframeScratch::~WireframeScratch() = default;

std::size_t WireframeScratch::bytes() const { return buffers_ ? sizeof(Buffers) + buffers_->bytes() : 0; }

WireframeScratch::Buffers& WireframeScratch::buffers() {
    if (!buffers_) buffers_ = std::make_unique<Buffers>();
    return *buffers_;
}

void WireframeScratch::trim() {
    if (bytes() > keptBytes_) buffers_.reset();
}

std::vector<Surface> surfacesOf(const md3::Model& model) {
    std::vector<Surface> surfaces;
    surfaces.reserve(model.objects.size());
    for (const md3::ModelObject& object : model.objects) {
        surfaces.push_back(
            {object.vertices.data(), object.vertices.size(), object.triangles.data(), object.triangles.size()});
    }
    return surfaces;
}

ModelEdges chooseEdges(const std::vector<Surface>& surfaces, WireframeScratch& scratch, std::size_t budget,
                       std::size_t fewerBudget, ModelEdges* fewer) {
    WireframeScratch::Buffers& work = scratch.buffers();
    ModelEdges result;
    std::size_t faces = 0;
    for (const Surface& surface : surfaces) faces += surface.triangleCount;
    // One pass over the triangles: the candidate edges, each once, in the
    // order of the triangles. Where the triangles may have twice the
    // budget's worth of edges, only those below the candidates' bound, which
    // falls as the edges come; those that fall above it are left out when
    // the table of edges fills, and at the end.
    const bool bounded = 3 * faces > budget && 3 * faces >= 2 * budget;
    CandidateBound bound(work.counts);
    if (bounded) bound.start(budget);
    std::vector<EdgeKey>& chosen = work.chosen;
    chosen.clear();
    EdgeSet& seen = work.seen;
    // Expected: about twice the budget's worth told apart; the table grows
    // where there are more.
    seen.start(std::min(3 * faces, 2 * budget));
    result.triangles = forEachEdge(surfaces, [&](const EdgeKey& edge) {
        if (bounded && !bound.below(edge.order)) return;
        if (!seen.add(edge.order)) return;
        chosen.push_back(edge);
        if (seen.full()) {
            if (bounded) keepBelow(chosen, bound.value());
            seen.refill(chosen);
        }
    });
    seen.clear(chosen);  // before the edges at or above the bound leave `chosen`
    const std::uint64_t below = bound.value();
    if (bounded) keepBelow(chosen, below);
    result.thinned = below != ~std::uint64_t(0);
    // More than the budget: those with the smallest values, in their order.
    if (work.keepSmallest(chosen, budget)) result.thinned = true;
    if (fewer != nullptr) {
        *fewer = ModelEdges();
        fewer->triangles = result.triangles;
        std::vector<EdgeKey>& few = work.few;
        few = chosen;
        fewer->thinned = work.keepSmallest(few, fewerBudget) || result.thinned;
        work.strokesOf(surfaces, few, *fewer);
    }
    work.strokesOf(surfaces, chosen, result);
    scratch.trim();
    return result;
}

bool WireframeScratch::Buffers::keepSmallest(std::vector<EdgeKey>& edges, std::size_t budget) {
    if (edges.size() <= budget) return false;
    orders.resize(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) orders[i] = edges[i].order;
    if (budget == 0) {
        edges.clear();
        return true;
    }
    std::nth_element(orders.begin(), orders.begin() + static_cast<std::ptrdiff_t>(budget - 1), orders.end());
    const std::uint64_t limit = orders[budget - 1];
    std::size_t kept = 0;
    for (const EdgeKey& edge : edges) {
        if (edge.order <= limit && kept < budget) edges[kept++] = edge;
    }
    edges.resize(kept);
    return true;
}

void WireframeScratch::Buffers::strokesOf(const std::vector<Surface>& surfaces, const std::vector<EdgeKey>& chosen,
                                          ModelEdges& out) {
    // The vertices the edges join, each once: numbered in the order they
    // are met, found by where they stand among all the model's vertices.
    base.assign(surfaces.size() + 1, 0);
    for (std::size_t o = 0; o < surfaces.size(); ++o) base[o + 1] = base[o] + surfaces[o].vertexCount;

    if (!chosen.empty() && idOf.size() < base.back()) idOf.resize(base.back(), kNone);

    ends.clear();

    positions.clear();
    for (const EdgeKey& edge : chosen) {
        for (std::uint32_t index : {edge.a, edge.b}) {
            std::uint32_t& id = idOf[base[edge.surface] + index];
            if (id == kNone) {
                id = static_cast<std::uint32_t>(positions.size());
                positions.push_back(surfaces[edge.surface].vertices[index]);
            }
            ends.push_back(id);
        }
    }
    for (const EdgeKey& edge : chosen) {
        idOf[base[edge.surface] + edge.a] = kNone;
        idOf[base[edge.surface] + edge.b] = kNone;
    }
    joinStrokes(out);
}

namespace {

// Each point of the strokes rounded once to whole units from the views'
// centre along each model axis, into `units`: every view's points are two
// of them, turned its way.
void roundPoints(const ModelEdges& edges, const Frame& frame, std::vector<std::array<int, 3>>& units) {
    // Held within a view's width beyond either side (what a view frames lies
    // within it).
    const double reach = 1.5 * kViewUnits;
    const auto unit = [&](double value) {
        const double held = std::min(std::max(value * frame.scale(), -reach), reach);
        return static_cast<int>(held + reach + 0.5) - static_cast<int>(reach);
    };
    units.resize(edges.points.size());
    for (std::size_t i = 0; i < edges.points.size(); ++i) {
        const md3::Vector3& p = edges.points[i];
        units[i] = {unit(double(p.x) - frame.middle(0)), unit(double(p.y) - frame.middle(1)),
                    unit(double(p.z) - frame.middle(2))};
    }
}

// The strokes as `view` shows them, from their points in whole units.
// The path is written into `text`, kept from model to model, which is made
// longer only where a path may need more than it has (so its bytes are not
// filled before they are written, as a string's would be), and copied into
// `path` as long as it came out.
void viewPath(const ModelEdges& edges, const std::vector<std::array<int, 3>>& units, View view, std::vector<char>& text,
              std::string& path) {
    // Points and steps have at most four digits: five characters with a
    // separator or sign, so a path's length is known before it is written.
    static_assert(3 * kViewUnits < 10000, "a step of a path has at most four digits");
    {
        const ViewAxes& axes = axesOf(view);
        const int half = kViewUnits / 2;
        const std::size_t most = 2 * 5 * edges.points.size() + 2 * edges.strokeEnds.size() + 1;
        if (text.size() < most) text.resize(most);
        char* const begin = text.data();
        char* at = begin;
        std::size_t from = 0;
        for (std::size_t end : edges.strokeEnds) {
            const int u0 = half + axes.rightSign * units[from][axes.right];
            const int v0 = half - axes.upSign * units[from][axes.up];
            int lastU = u0, lastV = v0;
            bool begun = false;
            for (std::size_t i = from + 1; i < end; ++i) {
                const int u = half + axes.rightSign * units[i][axes.right];
                const int v = half - axes.upSign * units[i][axes.up];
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
        path.assign(begin, static_cast<std::size_t>(at - begin));
    }
}

}  // namespace

void wireframePaths(const ModelEdges& edges, const Frame& frame, WireframeScratch& scratch,
                    std::string (&paths)[kViews]) {
    WireframeScratch::Buffers& work = scratch.buffers();
    roundPoints(edges, frame, work.units);
    for (View view : kAllViews) viewPath(edges, work.units, view, work.text, paths[static_cast<int>(view)]);
    scratch.trim();
}

void wireframePath(const ModelEdges& edges, const Frame& frame, WireframeScratch& scratch, View view,
                   std::string& path) {
    WireframeScratch::Buffers& work = scratch.buffers();
    roundPoints(edges, frame, work.units);
    viewPath(edges, work.units, view, work.text, path);
    scratch.trim();
}

}  // namespace sideview

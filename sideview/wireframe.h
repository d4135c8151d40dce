// The wireframe of a model's first-frame triangles in its views, kept to a
// budget of edges so that a page stays light whatever a model's triangle
// count. The edges are taken once per model: an edge that triangles of a
// surface share is one edge. When there are more than the budget, a fixed
// choice among them is drawn, the same on every run and every system and
// spread evenly over the model: those whose scrambled values are smallest,
// found in one pass over the triangles with memory for little more than the
// edges told apart. The chosen edges are joined into strokes once, and each
// view draws the strokes with their points rounded to whole units, leaving
// out the steps that rounding makes nothing.
//
// The working memory of this is the caller's: a WireframeScratch, kept from
// model to model so that a folder of models costs no fresh memory for each,
// and given back after a model that needed more than it keeps.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "md3/model.h"
#include "md3/records.h"
#include "sideview/views.h"

namespace sideview {

// Edges drawn in one view at most.
constexpr std::size_t kEdgeBudget = 1000;
// Edges of a model's silhouette on the sheet's card, at most.
constexpr std::size_t kCardEdgeBudget = 300;

// One surface of a model: its vertices and its triangles, three indices
// into those vertices each, as the model stores them (unchecked).
struct Surface {
    const md3::Vector3* vertices = nullptr;
    std::size_t vertexCount = 0;
    const md3::Md3Triangle* triangles = nullptr;
    std::size_t triangleCount = 0;
};

// The edges that a model's views draw, joined into strokes: each stroke is a
// run of points, each point joined to the next by an edge.
struct ModelEdges {
    std::vector<md3::Vector3> points;     // the strokes' points, stroke after stroke
    std::vector<std::size_t> strokeEnds;  // where each stroke ends in `points`
    std::size_t edges = 0;                // edges in the strokes
    std::size_t triangles = 0;            // triangles whose corners the surface has
    bool thinned = false;                 // there were more edges than the budget
};

// The memory the wireframes work in. Between models it keeps at most
// `keptBytes` (by default more than a model within the budget needs): a
// model that needs more has it while its edges are chosen and drawn, and
// gives it back after. A copy starts with no memory of its own.
class WireframeScratch {
public:
    static constexpr std::size_t kKeptBytes = std::size_t(1) << 20;

    explicit WireframeScratch(std::size_t keptBytes = kKeptBytes);
    WireframeScratch(const WireframeScratch& other);
    WireframeScratch& operator=(const WireframeScratch& other);
    WireframeScratch(WireframeScratch&&) noexcept;
    WireframeScratch& operator=(WireframeScratch&&) noexcept;
    ~WireframeScratch();

    // The memory it holds now.
    std::size_t bytes() const;

private:
    struct Buffers;
    friend ModelEdges chooseEdges(const std::vector<Surface>&, WireframeScratch&, std::size_t, std::size_t,
                                  ModelEdges*);
    friend void wireframePaths(const ModelEdges&, const Frame&, WireframeScratch&, std::string (&)[kViews]);
    friend void wireframePath(const ModelEdges&, const Frame&, WireframeScratch&, View, std::string&);

    Buffers& buffers();
    // Gives the memory back where it is more than `keptBytes_`.
    void trim();

    std::unique_ptr<Buffers> buffers_;  // none until a model needs them
    std::size_t keptBytes_;
};

// The surfaces of `model` as the wireframe takes them: arrays that stay the
// model's.
std::vector<Surface> surfacesOf(const md3::Model& model);

// The edges of the triangles of every surface in `surfaces`, at most
// `budget`. A triangle that names a vertex its surface does not have is left
// out. With `fewer`, also those of them that the same choice keeps within
// `fewerBudget` (as chooseEdges with that budget keeps them), in `fewer`.
ModelEdges chooseEdges(const std::vector<Surface>& surfaces, WireframeScratch& scratch,
                       std::size_t budget = kEdgeBudget, std::size_t fewerBudget = 0, ModelEdges* fewer = nullptr);

// The strokes as each view shows them: the d attribute of an SVG path, one
// for each view, in the order of kAllViews.
void wireframePaths(const ModelEdges& edges, const Frame& frame, WireframeScratch& scratch,
                    std::string (&paths)[kViews]);
// The strokes as one view shows them, into `path`.
void wireframePath(const ModelEdges& edges, const Frame& frame, WireframeScratch& scratch, View view,
                   std::string& path);

}  // namespace sideview

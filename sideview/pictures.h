// The pictures of a model's section: its three views, each with the
// wireframe of its first frame's triangles, its surfaces' boxes, its tags
// (origin, axes and name) and a scale bar; and the small pictures the rest
// of the page takes from them (a box on a card, a surface's swatch).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "md3/model.h"
#include "sidefile/records.h"
#include "sideview/section.h"
#include "sideview/svg.h"
#include "sideview/views.h"
#include "sideview/wireframe.h"

namespace sideview {

// Names in the pictures are cut to this many characters; the tables give
// them whole.
constexpr std::size_t kLabelCharacters = 24;

// What the pictures of a model frame: every box of `bounds` (and of `stale`
// where it differs), every vertex of `model`, and the tags near them (a
// stale file's too). A tag far from the model (more than twice its size
// away) would make the model a speck: it is marked not drawn (the tags'
// table lists it), as is one whose origin is not finite.
Extent extentOfPictures(const sidefile::BoundsFile& bounds, const Stale& stale, const md3::Model& model,
                        std::vector<ShownTag>& tags);
// The size of what a frame shows: the largest extent of it, in model units.
double sizeOfPictures(const Frame& frame);

// The three views, side by side: the wireframe of `edges`, the boxes of
// `bounds`, and the tags that are drawn; where a stale side file differs,
// its boxes and tags beside them, dashed.
void appendViews(std::string& out, const Frame& frame, const sidefile::BoundsFile& bounds, const Stale& stale,
                 const std::vector<ShownTag>& tags, const ModelEdges& edges, WireframeScratch& scratch);

// Surface `index`'s box in a view; with `titled`, its name shows when the
// pointer rests on it.
void drawBox(Svg& svg, const Frame& frame, View view, const sidefile::ObjectBounds& box, std::size_t index,
             bool titled = true);

// A tag in a view: its origin and its three axes, `size` times as large as
// the views draw them.
void drawTag(Svg& svg, const Frame& frame, View view, const md3::Md3Tag& record, double size = 1);

// A short line in surface `index`'s colour and dashes, for its row of a
// table.
void appendSwatch(std::string& out, std::size_t index);

}  // namespace sideview

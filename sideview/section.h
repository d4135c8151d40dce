// A model's section of the preview page, and what its parts share.
//
// The section: the model's path; where each side file stands
// (sideview/tables.h) and the reasons a tool refuses the model; its three
// views (sideview/pictures.h) with the tables of its surfaces and tags
// beside them. For a stale side file, the tables and views show what the
// file holds beside the model's values where the two differ. What the
// model's card on the sheet of every model draws (sideview/sheet.h) is taken
// with it. Whatever the model, a section shows at most kShownSurfaces
// surfaces and kShownTags tags, and its wireframe keeps to a budget of edges
// (sideview/wireframe.h).
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "md3/records.h"
#include "sidefile/records.h"
#include "sideview/wireframe.h"
#include "tree/model_check.h"

namespace sideview {

struct CardDrawing;

constexpr std::size_t kShownSurfaces = 32;
constexpr std::size_t kShownTags = 32;

// A tag as the section shows it: the model's, and where a stale side file
// holds another, that one too.
struct ShownTag {
    const md3::Md3Tag* record = nullptr;  // the model's; null for a tag only the stale file has
    std::string name;                     // as page text
    bool drawn = false;
    const char* why = "";              // why it is not drawn
    const md3::Md3Tag* was = nullptr;  // as the stale side file has it, where that differs
    bool wasDrawn = false;
};

// What a stale side file holds where it differs from the model: its boxes
// (a bounds file's) and its tags, and its name ("ship.bounds", or "ship.bounds
// and ship.tag" where both hold the same tags).
struct Stale {
    std::string boxesFile;
    const std::vector<sidefile::ObjectBounds>* boxes = nullptr;
    std::string tagsFile;
    const std::vector<md3::Md3Tag>* tags = nullptr;
};

// Axis 0 (x), 1 (y) or 2 (z) of a tag.
inline md3::Vector3 axisOf(const md3::Md3Tag& tag, int axis) {
    return md3::Vector3(tag.axis[3 * axis], tag.axis[3 * axis + 1], tag.axis[3 * axis + 2]);
}

// Whether two records hold the same bytes.
template <typename Record>
bool sameRecord(const Record& a, const Record& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// What a section found of its model, for the page's counts.
struct SectionFound {
    bool refused = false;    // a tool refuses the model
    bool outOfDate = false;  // a side file is not as the tools would leave it
};

// Appends the section of the model that `check` checked, with the anchor
// `anchor`, to `out`, and what its card draws to `card`. The wireframe works
// in `scratch`.
SectionFound appendSection(std::string& out, const std::string& anchor, const tree::ModelCheck& check,
                           WireframeScratch& scratch, CardDrawing& card);

}  // namespace sideview

// A model's section of the preview page, and what its parts share.
//
// The section: the model's path; where each side file stands
// (sideview/tables.h) and the reasons a tool refuses the model; its three
// views (sideview/pictures.h) with the tables of its surfaces and tags
// beside them. Its card on the sheet of every model (sideview/sheet.h) is made
// with it. Whatever the model, a section shows at most kShownSurfaces
// surfaces and kShownTags tags, and its wireframe keeps to a budget of
// edges (sideview/wireframe.h).
#pragma once

#include <cstddef>
#include <string>

#include "md3/records.h"
#include "sideview/wireframe.h"
#include "tree/model_check.h"

namespace sideview {

constexpr std::size_t kShownSurfaces = 32;
constexpr std::size_t kShownTags = 32;

// A tag as the section shows it.
struct ShownTag {
    const md3::Md3Tag* record = nullptr;
    std::string name;  // as page text
    bool drawn = false;
    const char* why = "";  // why it is not drawn
};

// Axis 0 (x), 1 (y) or 2 (z) of a tag.
inline md3::Vector3 axisOf(const md3::Md3Tag& tag, int axis) {
    return md3::Vector3(tag.axis[3 * axis], tag.axis[3 * axis + 1], tag.axis[3 * axis + 2]);
}

// What a section found of its model, for the page's counts.
struct SectionFound {
    bool refused = false;    // a tool refuses the model
    bool outOfDate = false;  // a side file is not as the tools would leave it
};

// Appends the section of the model that `check` checked, number `id` on the
// page, to `out`, and its card to `sheet`. The wireframe works in `scratch`.
SectionFound appendSection(std::string& out, std::string& sheet, std::size_t id, const tree::ModelCheck& check,
                           WireframeScratch& scratch);

}  // namespace sideview

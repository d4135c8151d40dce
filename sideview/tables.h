// The tables of a model's section: where its side files stand, and the
// numbers of its surfaces and tags as the side files have them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "md3/model.h"
#include "md3/records.h"
#include "sidefile/records.h"
#include "sideview/section.h"
#include "tree/model_check.h"

namespace sideview {

// Where each side file of the model stands (named `boundsName` and
// `tagName`), for the section, and the marks of those that are a problem,
// for the model's card. True when one is.
bool appendSideStates(std::string& out, std::string& marks, const tree::ModelCheck& check,
                      const std::string& boundsName, const std::string& tagName);

// The surfaces as `sideFile` (a bounds file) has them, with their counts in
// `model`, at most kShownSurfaces of them. The numbers are shown at the
// scale of `size`, the model's.
void appendSurfaceTable(std::string& out, const std::string& sideFile, const sidefile::BoundsFile& bounds,
                        const md3::Model& model, double size);

// The tags shown (`tags`, the first of `records`) as `sideFile` has them,
// and why any is not drawn; the numbers at the scale of `size`.
void appendTagTable(std::string& out, const std::string& sideFile, const std::vector<md3::Md3Tag>& records,
                    const std::vector<ShownTag>& tags, double size);

}  // namespace sideview

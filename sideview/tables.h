// The tables of a model's section: where its side files stand, and the
// numbers of its surfaces and tags, as the tools would write them and, for
// a stale side file, as it holds them where that differs, each value that
// differs marked.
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
// `tagName`), for the section, each in its state's colour, and the marks of
// those that are a problem, for the model's card. True when one is.
bool appendSideStates(std::string& out, std::string& marks, const tree::ModelCheck& check,
                      const std::string& boundsName, const std::string& tagName);

// Where the values of a table come from, for its caption: "as ship.bounds
// has them", "as extentgen would write them to ship.bounds", or where the
// page shows what a stale file holds (`staleFile`, else empty), both.
std::string valuesFrom(const tree::ToolCheck& tool, const std::string& sideFile, const std::string& staleFile);

// The surfaces as the bounds tool gives them (`bounds`), with their counts
// in `model`, at most kShownSurfaces of them; where `stale` holds a bounds
// file's boxes, its boxes beside those that differ. The numbers are shown at
// the scale of `size`, the model's; `from` words where they come from.
void appendSurfaceTable(std::string& out, const std::string& from, const sidefile::BoundsFile& bounds,
                        const Stale& stale, const md3::Model& model, double size);

// The tags shown (`tags`, the first of `records`), with a stale file's
// beside those that differ, and why any is not drawn; the numbers at the
// scale of `size`; `from` words where they come from.
void appendTagTable(std::string& out, const std::string& from, const Stale& stale,
                    const std::vector<md3::Md3Tag>& records, const std::vector<ShownTag>& tags, double size);

}  // namespace sideview

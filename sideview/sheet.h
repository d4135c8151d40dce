// The sheet of every model, at the head of the preview page: a card for
// each model, in the order of their sections, with a heading that counts
// them.
#pragma once

#include <cstddef>
#include <string>

#include "sidefile/records.h"
#include "sideview/views.h"
#include "tree/model_check.h"

namespace sideview {

// The card of model number `id` on the sheet: its front view with its boxes
// (`bounds` in `frame`; none where either is null), small, its name (its
// path when the pointer rests on it) and its state, linking to its section.
// `marks` are its problems (sideview/tables.h), each after a space; a model
// with one has a red corner and border.
void appendCard(std::string& out, std::size_t id, const tree::ModelCheck& check, const std::string& marks,
                const sidefile::BoundsFile* bounds, const Frame* frame);

// The sheet of `models` models, `refused` of them refused by a tool and
// `outOfDate` with a side file not as the tools would leave it: its heading
// and the `cards` of the models.
void appendSheet(std::string& out, std::size_t models, std::size_t refused, std::size_t outOfDate,
                 const std::string& cards);

}  // namespace sideview

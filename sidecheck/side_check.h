// Tells whether the side files beside the models of the current folder are
// what the two tools would leave there now. What each tool would leave is its
// outcome for the model (extentgen::boundsOutcome, attachgen::tagOutcome),
// worked out by the tools' own code, reading no more of the model than the
// tools do, and compared with the side files present. Nothing in the folder
// is written or changed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "sidefile/outcome.h"

namespace sidecheck {

// The verdict on one model and its two side files.
struct ModelCheck {
    std::string model;
    // In this order: the tools' reasons for refusing the model
    // ("refused ship.md3 (extentgen): Failed to load md3"), then one line per
    // side file that is not as the tool would leave it ("missing ship.bounds",
    // "stale ship.tag", "unexpected ship.bounds"). A model without either gets
    // "ok ship.md3" alone.
    std::vector<std::string> lines;
    // Both side files are as the tools would leave them, also for a refused
    // model.
    bool current = true;
};

// Checks the model `name` of the current folder and its side files.
ModelCheck checkModel(const std::string& name);

// Checks every model of the current folder, in the order the directory
// search delivers them, handing each verdict to `report` as soon as it is
// known. False when the folder could not be read to its end.
bool checkFolder(const std::function<void(const ModelCheck&)>& report);

// "3 models checked: 2 current, 1 with problems"
std::string summaryLine(std::size_t checked, std::size_t current);

}  // namespace sidecheck

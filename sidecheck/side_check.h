// Tells whether the side files beside the models of the current folder are
// what the two tools would leave there now. What each tool would leave is
// worked out by the tools' own code (Md3Loader and Model for the bounds file,
// Md3TagSource for the tag file) on the model's bytes, read once, and
// compared with the side files present. Nothing in the folder is written or
// changed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "extentgen/md3_loader.h"
#include "extentgen/record_scratch.h"
#include "platform/console.h"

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

// Checks the models of the current folder one after the other. One checker
// serves a whole run: like the bounds tool's loader, it keeps its working
// memory from model to model.
class SideCheck {
public:
    SideCheck();
    SideCheck(const SideCheck&) = delete;
    SideCheck& operator=(const SideCheck&) = delete;

    // Checks the model `name` of the current folder and its side files.
    ModelCheck checkModel(const std::string& name);

    // Checks every model of the current folder, in the order the directory
    // search delivers them, handing each verdict to `report` as soon as it is
    // known. False when the folder could not be read to its end.
    bool checkFolder(const std::function<void(const ModelCheck&)>& report);

private:
    // What one tool leaves beside a model.
    struct Expected {
        bool touched = false;  // false: no side file is made, any one there is left alone
        std::vector<unsigned char> bytes;
    };
    void expectFromTools(const std::string& name, bool loaded, bool opened, Expected& bounds, Expected& tag,
                         ModelCheck& check);
    bool readWhole(const std::string& name);
    void compare(const std::string& sideName, const Expected& expected, ModelCheck& check);

    platform::ConsoleRecorder loaderLines_;
    extentgen::Md3Loader loader_;
    // The model's bytes, and a side file's, kept from model to model.
    extentgen::RecordScratch<unsigned char> model_;
    extentgen::RecordScratch<unsigned char> side_;
};

// "3 models checked: 2 current, 1 with problems"
std::string summaryLine(std::size_t checked, std::size_t current);

}  // namespace sidecheck

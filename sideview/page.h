// The preview page: one self-contained HTML file that shows every model with
// its boxes and tags, for the eye. It needs no script, no network and no
// other file: its pictures are inline SVG, its styles are in the page, and
// it forbids itself everything else (a content security policy of 'none').
//
// For each model, a section:
//   - its path, and where each side file stands (from the side-file check);
//   - the reasons a tool refuses it, in the tool's own words;
//   - three views (front, side, top) of the first frame's triangles, with each
//     surface's box as the bounds file has it, in a colour of the surface's
//     own, each tag's origin with its three axes (x red, y green, z blue) and
//     its name, and a scale bar;
//   - the numbers beside the pictures: per surface its colour, name, counts
//     and box; per tag its origin and axes.
// Every name on the page (of a file, a surface, a tag) passes through
// sideview::appendText, so no model can put markup into it.
//
// The page is made piece by piece, in the order it is written: begin(), one
// model() per model with a folderEnd() after each folder's last, end(). A section's size is bounded whatever the model:
// the wireframe keeps to a budget of edges (sideview/wireframe.h), and at most
// kShownSurfaces surfaces and kShownTags tags are drawn and listed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "md3/model.h"
#include "sideview/anchors.h"
#include "sideview/look.h"     // surfaceColour, surfaceDashes, kAxisColours, kViewBackground
#include "sideview/numbers.h"  // atScale
#include "sideview/section.h"  // kShownSurfaces, kShownTags
#include "sideview/sheet.h"
#include "sideview/wireframe.h"
#include "tree/model_check.h"

namespace sideview {

// How often a page written by sideview --watch is loaded again.
constexpr int kReloadSeconds = 1;

// A file name as a relative URL that names it from its own folder: "./" and
// its bytes, each but letters, digits, '-', '.', '_' and '~' as '%' and two
// hex digits ("my page#2.html" is "./my%20page%232.html").
std::string relativeUrl(const std::string& fileName);

class Page {
public:
    // The page's head and heading. `paths` are the folders as the user named
    // them (none: the current folder). With `reloadFrom`, the page's own file
    // name (sideview --watch), a browser loads the page again from that name
    // every second (kReloadSeconds), by itself (the page runs no script), and
    // every section is laid out whole, so that the reload finds the place
    // scrolled to.
    std::string begin(const std::vector<std::string>& paths, bool recursive, std::size_t folders, std::size_t models,
                      const std::string& reloadFrom = std::string());
    // The section of one model: what the side-file check found, with the
    // bounds tool's model of it (empty when it refuses the model) and the
    // bytes of its stale side files.
    std::string model(const tree::ModelCheck& check);
    // The folder at `path` has no more models: its cards on the sheet are
    // drawn (a model given after it starts the next folder's).
    void folderEnd(const std::string& path);
    // The list of the models, with what is wrong with each, the list of every
    // problem the check found (`findings`: those of every folder, in
    // sidecheck's words, each linked to its model's section), and the end.
    std::string end(const std::vector<tree::Finding>& findings);

    std::size_t models() const { return models_; }

private:
    std::size_t models_ = 0;
    std::size_t refused_ = 0;
    std::size_t outOfDate_ = 0;
    Sheet sheet_;               // the cards of the models so far
    Anchors anchors_;           // of the sections
    std::string folder_;        // of the models whose cards wait for their folder's end
    WireframeScratch scratch_;  // the wireframes' memory, from model to model

    std::string problems(const std::vector<tree::Finding>& findings) const;
};

}  // namespace sideview

// The sheet of every model, at the head of the preview page: its heading, a
// legend of the states' colours, and the models' cards folder by folder,
// each folder under a heading of its path, the models in the order of their
// sections. A card shows the model from the front: a few hundred of its
// edges (its silhouette, thinned as the views are), its boxes, and for a
// model of tags alone its tags; every card of a folder at one scale, so that
// sizes compare. A card names its model, and its folder too where the page
// has another model of that name.
//
// The sheet is written at the end of the page, but made as the models come:
// each card's drawing is kept until its folder's last model has come, when
// the folder's scale is known and its cards are drawn; their names are
// written at the end, when every name of the page is known.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "md3/records.h"
#include "sidefile/records.h"
#include "sideview/views.h"
#include "sideview/wireframe.h"
#include "tree/findings.h"

namespace sideview {

// What a model's card draws, kept until its folder is drawn.
struct CardDrawing {
    std::string anchor;  // of the model's section
    std::string name;    // the model's name, and its path
    std::string path;
    std::string marks;  // its problems (sideview/tables.h), each after a space; empty when current
    Extent extent;      // what the card frames, in model units
    ModelEdges silhouette;
    std::vector<sidefile::ObjectBounds> boxes;  // at most kShownSurfaces
    std::vector<md3::Md3Tag> tags;              // drawn where there are no boxes
};

class Sheet {
public:
    // A card of the folder being made.
    void add(CardDrawing card);
    // Draws the cards added since the last folder's end, as the folder at
    // `path`, at one scale.
    void endFolder(const std::string& path, WireframeScratch& scratch);
    // True when cards wait for their folder's end.
    bool waiting() const { return !waiting_.empty(); }
    // The sheet of `models` models, `refused` of them refused by a tool and
    // `outOfDate` with a side file not as the tools would leave it: its
    // heading, the legend of the states the page shows (`shown`: each kind
    // of problem it has) and every folder's cards.
    void append(std::string& out, std::size_t models, std::size_t refused, std::size_t outOfDate,
                const bool (&shown)[tree::kProblemKinds]) const;

private:
    struct Card {
        std::string anchor, name, path, marks;
        std::string picture;  // the <svg>
        std::size_t folder;   // in folders_
    };
    struct Folder {
        std::string path;
        std::string scale;  // what a card spans, in model units, as page text
        std::size_t cards = 0;
    };
    std::vector<CardDrawing> waiting_;
    std::vector<Card> cards_;
    std::vector<Folder> folders_;
};

}  // namespace sideview

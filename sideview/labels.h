// Where the names of a view's tags go: each name is a rectangle near its
// point, and no two rectangles overlap, none leaves the view and none covers
// what is to be kept clear (the scale bar). A name that finds no room beside
// its point goes farther out, with a leader line back to it; one that finds
// no room anywhere in the view is not placed (the tags' table still lists
// it). Plain rectangles in, plain rectangles out: the text itself and its
// font are the caller's.
#pragma once

#include <vector>

namespace sideview {

// x and y are the top left corner; y grows downwards.
struct Rect {
    double x = 0, y = 0, width = 0, height = 0;

    bool overlaps(const Rect& other) const {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height && other.y < y + height;
    }
    bool inside(const Rect& outer) const {
        return x >= outer.x && y >= outer.y && x + width <= outer.x + outer.width &&
               y + height <= outer.y + outer.height;
    }
};

// A name to place: the point it names and the size of its text.
struct LabelRequest {
    double u = 0, v = 0;
    double width = 0, height = 0;
};

struct LabelPlace {
    bool placed = false;
    Rect box;             // where the text goes, when placed
    bool leader = false;  // it is away from its point: draw a line back to it
};

// Places the labels in their order: each in the first free place of a set
// tried from near its point outwards. The result has one place per request.
std::vector<LabelPlace> placeLabels(const std::vector<LabelRequest>& labels, const Rect& view,
                                    const std::vector<Rect>& keepClear = {});

}  // namespace sideview

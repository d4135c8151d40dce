// The three orthographic views of a model on the preview page, and the
// wireframe of its first frame's triangles in each.
//
// Model coordinates: x forward, y left, z up. The views, each as a viewer
// standing outside the model sees it:
//   front  from +x, looking back at the model: right is +y, up is +z
//   side   from -y, at the model's right side: right is +x, up is +z
//   top    from +z, looking down:              right is -y, up is +x
//
// A view is a square of kViewPixels CSS pixels whose SVG coordinates run over
// kViewUnits, two units a pixel, so that positions rounded to whole units
// are as fine as a screen of twice the usual density shows them. All three
// views of a model share one scale: the largest extent of what they frame
// fills the square within a margin, and each view centres what it frames.
//
// The wireframe drawn in the views is sideview/wireframe.h's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "md3/records.h"

namespace sideview {

enum class View { Front, Side, Top };
constexpr int kViews = 3;
constexpr View kAllViews[kViews] = {View::Front, View::Side, View::Top};

constexpr int kViewPixels = 300;
constexpr int kViewUnits = 2 * kViewPixels;
// Room kept free at each side of a view, in units, for the scale bar and
// the names of the tags.
constexpr int kViewMargin = 56;

// Which model axis (0 x, 1 y, 2 z), and which way (+1, -1), runs right and
// up in a view, and which way points at the viewer.
struct ViewAxes {
    int right, rightSign;
    int up, upSign;
    int toward, towardSign;
};
const ViewAxes& axesOf(View view);

// A box in model coordinates that grows to hold what it is given.
struct Extent {
    bool empty = true;
    float lo[3] = {0, 0, 0};
    float hi[3] = {0, 0, 0};

    // Ignored unless every coordinate is finite.
    void add(const md3::Vector3& point);
    float span(int axis) const { return empty ? 0.0f : hi[axis] - lo[axis]; }
    bool holds(const md3::Vector3& point) const;
};

// Where a model's views put its points: one scale for the three, and each
// view's centre.
class Frame {
public:
    // The frame that shows `extent` in every view.
    explicit Frame(const Extent& extent);
    // The frame centred on `extent` whose views show `largest` model units
    // across, within their margins (`margin` units at each side): one scale
    // for several models.
    Frame(const Extent& extent, double largest, int margin = kViewMargin);

    // The point in the view's units: u to the right, v downwards.
    double u(View view, const md3::Vector3& point) const;
    double v(View view, const md3::Vector3& point) const;
    // How far a direction moves right and up on the screen, per unit of it.
    double right(View view, const md3::Vector3& direction) const;
    double up(View view, const md3::Vector3& direction) const;
    // How far it points out of the screen, towards the viewer.
    static double towardViewer(View view, const md3::Vector3& direction);
    // The largest extent of what the frame shows, in model units.
    static double largestOf(const Extent& extent);
    // View units per model unit.
    double scale() const { return scale_; }
    // What the views centre, along model axis 0 (x), 1 (y) or 2 (z).
    double middle(int axis) const { return middle_[axis]; }

private:
    double scale_ = 1;
    float middle_[3] = {0, 0, 0};
};

// "front", "side", "top".
const char* viewName(View view);
// What the view shows, for its caption: "from +x: right +y, up +z".
const char* viewAxes(View view);

}  // namespace sideview

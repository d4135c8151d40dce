/*
 * Maps model space to the flat views of the page. A table gives each view its axes and signs;
 * Extent gathers the box around the points, and Frame turns that box into a middle and one scale
 * shared by all views. u and v then place points, while right, up and towardViewer only pick and
 * sign a direction's component, without scale or middle.
 */
#include "sideview/views.h"

#include <algorithm>
#include <cmath>

namespace sideview {
namespace {

float component(const md3::Vector3& point, int axis) { return axis == 0 ? point.x : axis == 1 ? point.y : point.z; }

}  // namespace

// The rows stand in the order of View's values, as do the names in viewName and viewAxes; a change
// to one needs the others changed too.
const ViewAxes& axesOf(View view) {
    static constexpr ViewAxes kViewAxes[kViews] = {
        {1, +1, 2, +1, 0, +1},  // front: right +y, up +z, viewer at +x
        {0, +1, 2, +1, 1, -1},  // side: right +x, up +z, viewer at -y
        {1, -1, 0, +1, 2, +1},  // top: right -y, up +x, viewer at +z
    };
    return kViewAxes[static_cast<int>(view)];
}

// A point with any infinite or NaN part is dropped whole, so the bounds stay finite.
void Extent::add(const md3::Vector3& point) {
    const float values[3] = {point.x, point.y, point.z};
    for (float value : values) {
        if (!std::isfinite(value)) return;
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (empty || values[axis] < lo[axis]) lo[axis] = values[axis];
        if (empty || values[axis] > hi[axis]) hi[axis] = values[axis];
    }
    empty = false;
}

bool Extent::holds(const md3::Vector3& point) const {
    if (empty) return false;
    for (int axis = 0; axis < 3; ++axis) {
        const float value = component(point, axis);
        // Written as a negation so that a NaN, which fails both comparisons, counts as outside.
        if (!(value >= lo[axis] && value <= hi[axis])) return false;
    }
    return true;
}

Frame::Frame(const Extent& extent) : Frame(extent, largestOf(extent)) {}

Frame::Frame(const Extent& extent, double largest, int margin) {
    for (int axis = 0; axis < 3; ++axis) {
        // Halved before adding, so that two bounds near the largest float do not overflow in the
        // sum.
        middle_[axis] = extent.empty ? 0.0f : extent.lo[axis] / 2 + extent.hi[axis] / 2;
    }
    // A model holds positions in steps of 1/64: nothing it frames is smaller.
    // Where it frames a single point, one unit fills the view.
    if (!(largest > 0)) largest = 1;
    largest = std::max(largest, 1.0 / 64);
    // With 600 view units, a margin of 36 and a largest extent of 100, the scale is 528 / 100 =
    // 5.28; a point 50 to the right of the middle lands at 300 + 264 = 564, just at the margin.
    scale_ = (kViewUnits - 2 * margin) / largest;
}

double Frame::largestOf(const Extent& extent) {
    double largest = 0;
    for (int axis = 0; axis < 3; ++axis) largest = std::max(largest, static_cast<double>(extent.span(axis)));
    return largest;
}

double Frame::u(View view, const md3::Vector3& point) const {
    const ViewAxes& a = axesOf(view);
    return kViewUnits / 2.0 + scale_ * a.rightSign * (double(component(point, a.right)) - middle_[a.right]);
}

// Subtracts where u adds, because SVG's vertical coordinate grows downward.
double Frame::v(View view, const md3::Vector3& point) const {
    const ViewAxes& a = axesOf(view);
    return kViewUnits / 2.0 - scale_ * a.upSign * (double(component(point, a.up)) - middle_[a.up]);
}

double Frame::right(View view, const md3::Vector3& direction) const {
    const ViewAxes& a = axesOf(view);
    return a.rightSign * double(component(direction, a.right));
}

double Frame::up(View view, const md3::Vector3& direction) const {
    const ViewAxes& a = axesOf(view);
    return a.upSign * double(component(direction, a.up));
}

double Frame::towardViewer(View view, const md3::Vector3& direction) {
    const ViewAxes& a = axesOf(view);
    return a.towardSign * double(component(direction, a.toward));
}

const char* viewName(View view) {
    static const char* const kNames[kViews] = {"front", "side", "top"};
    return kNames[static_cast<int>(view)];
}

const char* viewAxes(View view) {
    static const char* const kAxes[kViews] = {"from +x: right +y, up +z", "from \xE2\x88\x92y: right +x, up +z",
                                              "from +z: right \xE2\x88\x92y, up +x"};
    return kAxes[static_cast<int>(view)];
}

}  // namespace sideview

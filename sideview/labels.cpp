#include "sideview/labels.h"

#include <algorithm>
#include <cmath>

namespace sideview {
namespace {

// How far a name keeps from its point, at the nearest.
constexpr double kGap = 12;

bool isFree(const Rect& box, const Rect& view, const std::vector<Rect>& taken) {
    if (!box.inside(view)) return false;
    for (const Rect& other : taken) {
        if (box.overlaps(other)) return false;
    }
    return true;
}

}  // namespace

std::vector<LabelPlace> placeLabels(const std::vector<LabelRequest>& labels, const Rect& view,
                                    const std::vector<Rect>& keepClear) {
    std::vector<LabelPlace> places(labels.size());
    std::vector<Rect> taken = keepClear;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const LabelRequest& label = labels[i];
        const double w = label.width, h = label.height;
        if (!(w > 0 && h > 0 && w <= view.width && h <= view.height && std::isfinite(label.u + label.v))) continue;
        LabelPlace& place = places[i];
        // Beside the point first: above right, above left, below right,
        // below left, then straight above and below; then the same
        // farther out, ring after ring, with a leader.
        const double rings = std::ceil(std::max(view.width, view.height) / h);
        for (double ring = 0; ring <= rings && !place.placed; ++ring) {
            const double d = kGap + ring * h;
            const Rect tries[] = {
                {label.u + d, label.v - d - h, w, h},     {label.u - d - w, label.v - d - h, w, h},
                {label.u + d, label.v + d, w, h},         {label.u - d - w, label.v + d, w, h},
                {label.u - w / 2, label.v - d - h, w, h}, {label.u - w / 2, label.v + d, w, h},
                {label.u + d, label.v - h / 2, w, h},     {label.u - d - w, label.v - h / 2, w, h},
            };
            for (const Rect& box : tries) {
                if (isFree(box, view, taken)) {
                    place = {true, box, ring > 0};
                    break;
                }
            }
        }
        // Crowded all round: any free place in the view, the nearest first.
        if (!place.placed) {
            const double step = h / 2;
            double best = 0;
            for (double y = view.y; y + h <= view.y + view.height; y += step) {
                for (double x = view.x; x + w <= view.x + view.width; x += step) {
                    const Rect box{x, y, w, h};
                    const double du = x + w / 2 - label.u, dv = y + h / 2 - label.v;
                    const double distance = du * du + dv * dv;
                    if ((!place.placed || distance < best) && isFree(box, view, taken)) {
                        place = {true, box, true};
                        best = distance;
                    }
                }
            }
        }
        if (place.placed) taken.push_back(place.box);
    }
    return places;
}

}  // namespace sideview

#include "sideview/pictures.h"

#include <algorithm>
#include <cmath>

#include "md3/records.h"
#include "sideview/html_text.h"
#include "sideview/labels.h"
#include "sideview/look.h"
#include "sideview/numbers.h"

namespace sideview {
namespace {

using md3::Vector3;

// The labels of the tags in a view: at most this many names in one place
// (more are counted); a character of their font is about this wide at
// most, on average over a name; a line this high, its baseline this far
// below its top; a label this much clear round its text; kept this far
// inside the view.
constexpr std::size_t kLabelLines = 6;
constexpr double kLabelCharacterWidth = 12;
constexpr double kLabelLineHeight = 24;
constexpr double kLabelBaseline = 18;
constexpr double kLabelPadding = 4;
constexpr double kLabelInset = 4;
// A tag's axis of length 1 is drawn this long (view units); a longer one is
// drawn longer, up to three times this.
constexpr double kAxisLength = 48;

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Where the scale bar and its text are, at the bottom left of a view.
Rect scaleBarArea() { return {8, kViewUnits - 44, 220, 40}; }

// A length for the scale bar: 1, 2 or 5 times a power of ten, at most a
// quarter of what a view frames.
double scaleBarLength(const Frame& frame) {
    const double most = (kViewUnits - 2 * kViewMargin) / 4.0 / frame.scale();
    double length = std::pow(10.0, std::floor(std::log10(most)));
    for (double step : {5.0, 2.0}) {
        if (length * step <= most) {
            length *= step;
            break;
        }
    }
    return length;
}

// The stroke of surface `index`'s lines: its colour, and dashes after the
// colours have run out.
void surfaceStroke(Svg& svg, std::size_t index) {
    svg.attr("stroke", surfaceColour(index));
    if (*surfaceDashes(index) != '\0') svg.attr("stroke-dasharray", surfaceDashes(index));
}

// How far a tag's axis runs on the screen, right (du) and down (dv), and its
// length there before it is held to three times kAxisLength.
double axisOnScreen(const Frame& frame, View view, const Vector3& direction, double& du, double& dv) {
    du = kAxisLength * frame.right(view, direction);
    dv = -kAxisLength * frame.up(view, direction);
    const double length = std::hypot(du, dv);
    if (length > 3 * kAxisLength) {
        du *= 3 * kAxisLength / length;
        dv *= 3 * kAxisLength / length;
    }
    return length;
}

}  // namespace

void drawTag(Svg& svg, const Frame& frame, View view, const md3::Md3Tag& record, double size) {
    const double u = frame.u(view, record.origin), v = frame.v(view, record.origin);
    svg.start("g");
    svg.start("circle").attr("class", "p").attr("r", 6 * size).attr("cx", u).attr("cy", v).end();
    // The axes from the one pointing farthest away to the one nearest the
    // viewer, so the nearest is drawn on top.
    int order[3] = {0, 1, 2};
    std::stable_sort(order, order + 3, [&](int a, int b) {
        return Frame::towardViewer(view, axisOf(record, a)) < Frame::towardViewer(view, axisOf(record, b));
    });
    for (int axis : order) {
        const Vector3 direction = axisOf(record, axis);
        if (!finite(direction)) continue;
        double du = 0, dv = 0;
        const double length = axisOnScreen(frame, view, direction, du, dv);
        const char* colour = kAxisColours[axis];
        if (length >= 4) {
            svg.start("path").attr("class", "a").attr("stroke", colour);
            svg.attr("d", PathData().to('M', u, v).to('l', du * size, dv * size)).end();
        } else if (Frame::towardViewer(view, direction) > 0) {
            // Pointing at the viewer: a dot.
            svg.start("circle").attr("r", 5 * size).attr("fill", colour).attr("cx", u).attr("cy", v).end();
        } else if (Frame::towardViewer(view, direction) < 0) {
            // Pointing away: a cross.
            svg.start("path").attr("class", "a").attr("stroke", colour);
            svg.attr("d", PathData()
                              .to('M', u - 7 * size, v - 7 * size)
                              .to('l', 14 * size, 14 * size)
                              .to('m', 0, -14 * size)
                              .to('l', -14 * size, 14 * size))
                .end();
        }
    }
    svg.end();
}

namespace {

// A tag as a stale side file has it, beside the model's: its origin a dashed
// ring, its axes dashed, and a line to where the model has the tag now.
void drawStaleTag(Svg& svg, const Frame& frame, View view, const md3::Md3Tag& was, const md3::Md3Tag* now) {
    const double u = frame.u(view, was.origin), v = frame.v(view, was.origin);
    svg.start("g");
    if (now != nullptr && finite(now->origin)) {
        const PathData moved = PathData().to('M', u, v).to('L', frame.u(view, now->origin), frame.v(view, now->origin));
        svg.start("path").attr("class", "om").attr("d", moved).end();
    }
    svg.start("circle").attr("class", "ot").attr("r", 9).attr("cx", u).attr("cy", v).end();
    for (int axis = 0; axis < 3; ++axis) {
        const Vector3 direction = axisOf(was, axis);
        double du = 0, dv = 0;
        if (!finite(direction) || axisOnScreen(frame, view, direction, du, dv) < 4) continue;
        svg.start("path").attr("class", "ot").attr("stroke", kAxisColours[axis]);
        svg.attr("d", PathData().to('M', u, v).to('l', du, dv)).end();
    }
    svg.start("title").text(md3::nameOf(was.name) + ", as the stale side file has it").end();
    svg.end();
}

// The outline of a box in a view.
PathData boxOutline(const Frame& frame, View view, const sidefile::ObjectBounds& box) {
    const double u0 = frame.u(view, box.mins), u1 = frame.u(view, box.maxs);
    const double v0 = frame.v(view, box.mins), v1 = frame.v(view, box.maxs);
    return PathData()
        .to('M', std::min(u0, u1), std::min(v0, v1))
        .to('H', std::max(u0, u1))
        .to('V', std::max(v0, v1))
        .to('H', std::min(u0, u1))
        .then("Z");
}

// A box as a stale bounds file has it, dashed, with its name and where it
// comes from when the pointer rests on it.
void drawStaleBox(Svg& svg, const Frame& frame, View view, const sidefile::ObjectBounds& box) {
    svg.start("path").attr("class", "ob").attr("d", boxOutline(frame, view, box));
    svg.start("title").text(md3::nameOf(box.name) + ", as the stale bounds file has it").end();
    svg.end();
}

// The characters a label shows: those of its page text, a character
// reference counted as one.
std::size_t shownCharacters(const std::string& text) {
    std::size_t characters = 0;
    bool inReference = false;
    for (const char c : text) {
        if (c == '&') inReference = true;
        if ((c & 0xC0) != 0x80 && !inReference) ++characters;  // not inside a character
        if (c == ';' && inReference) {
            inReference = false;
            ++characters;
        }
    }
    return characters;
}

// The tags' names in a view. Tags drawn at one place (within a pixel) share
// one label, a name a line; the labels are placed so that none overlaps
// another, the tags' origins or the scale bar, and none leaves the view. The
// names are drawn before the tags themselves, so that no name's halo hides an
// axis.
void drawTagLabels(Svg& svg, const Frame& frame, View view, const std::vector<ShownTag>& tags) {
    struct Group {
        double u = 0, v = 0;
        std::vector<std::string> lines;  // as they are, each shown cut to kLabelCharacters
        std::size_t more = 0;
    };
    std::vector<Group> groups;
    std::vector<Rect> keepClear = {scaleBarArea()};
    for (const ShownTag& tag : tags) {
        if (!tag.drawn) continue;
        const double u = frame.u(view, tag.record->origin), v = frame.v(view, tag.record->origin);
        keepClear.push_back({u - 8, v - 8, 16, 16});
        // And its axes, so that no name hides one.
        for (int axis = 0; axis < 3; ++axis) {
            const Vector3 direction = axisOf(*tag.record, axis);
            double du = 0, dv = 0;
            if (!finite(direction) || axisOnScreen(frame, view, direction, du, dv) < 4) continue;
            keepClear.push_back({std::min(u, u + du) - 4, std::min(v, v + dv) - 4, std::abs(du) + 8, std::abs(dv) + 8});
        }
        Group* group = nullptr;
        for (Group& g : groups) {
            if (std::abs(g.u - u) <= 2 && std::abs(g.v - v) <= 2) group = &g;
        }
        if (group == nullptr) {
            groups.push_back({u, v, {}, 0});
            group = &groups.back();
        }
        if (group->lines.size() < kLabelLines) {
            group->lines.push_back(md3::nameOf(tag.record->name));
        } else {
            ++group->more;
        }
    }
    std::vector<LabelRequest> requests;
    for (Group& group : groups) {
        if (group.more > 0) group.lines.push_back("and " + grouped(group.more) + " more");
        std::size_t widest = 0;
        for (const std::string& line : group.lines) {
            widest = std::max(widest, shownCharacters(pageText(line, kLabelCharacters)));
        }
        requests.push_back({group.u, group.v, kLabelCharacterWidth * static_cast<double>(widest) + 2 * kLabelPadding,
                            kLabelLineHeight * static_cast<double>(group.lines.size()) + 2 * kLabelPadding});
    }
    const std::vector<LabelPlace> places = placeLabels(
        requests, {kLabelInset, kLabelInset, kViewUnits - 2 * kLabelInset, kViewUnits - 2 * kLabelInset}, keepClear);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const LabelPlace& place = places[i];
        if (!place.placed) continue;
        if (place.leader) {
            // From the tag's origin to the nearest point of its label.
            const Rect& box = place.box;
            const double u = groups[i].u, v = groups[i].v;
            const PathData leader = PathData().to('M', u, v).to('L', std::min(std::max(u, box.x), box.x + box.width),
                                                                std::min(std::max(v, box.y), box.y + box.height));
            svg.start("path").attr("class", "ld").attr("d", leader).end();
        }
        for (std::size_t line = 0; line < groups[i].lines.size(); ++line) {
            const double baseline =
                place.box.y + kLabelPadding + kLabelLineHeight * static_cast<double>(line) + kLabelBaseline;
            svg.start("text").attr("class", "l").attr("x", place.box.x + kLabelPadding).attr("y", baseline);
            svg.text(groups[i].lines[line], kLabelCharacters).end();
        }
    }
}

// One view in its figure: its background, the model's origin, the
// wireframe (`wireframe`, a path's data), the surfaces' boxes, the tags'
// names and then the tags, the scale bar, and the caption.
void appendView(std::string& out, View view, const Frame& frame, const sidefile::BoundsFile& bounds, const Stale& stale,
                const std::vector<ShownTag>& tags, const std::string& wireframe) {
    out += "<figure>";
    Svg svg(out);
    svg.start("svg").attr("class", "v").attr("width", kViewPixels).attr("height", kViewPixels);
    svg.attr("viewBox", {0, 0, kViewUnits, kViewUnits}).attr("role", "img");
    svg.attr("aria-label", std::string(viewName(view)) + " view");
    svg.start("rect").attr("width", "100%").attr("height", "100%").attr("fill", kViewBackground).end();

    // The model's origin, a small cross.
    const double ou = frame.u(view, Vector3(0, 0, 0)), ov = frame.v(view, Vector3(0, 0, 0));
    const PathData origin = PathData().to('M', ou - 8, ov).then("h16").to('M', ou, ov - 8).then("v16");
    svg.start("path").attr("class", "o").attr("d", origin).end();

    if (!wireframe.empty()) svg.start("path").attr("class", "w").attr("d", wireframe).end();
    const std::size_t boxes = std::min(bounds.objects.size(), kShownSurfaces);
    for (std::size_t i = 0; i < boxes; ++i) drawBox(svg, frame, view, bounds.objects[i], i);
    // A stale bounds file's boxes where they differ from the model's.
    if (stale.boxes != nullptr) {
        for (std::size_t i = 0; i < std::min(stale.boxes->size(), kShownSurfaces); ++i) {
            const sidefile::ObjectBounds& was = (*stale.boxes)[i];
            if (i < bounds.objects.size() && sameRecord(was, bounds.objects[i])) continue;
            drawStaleBox(svg, frame, view, was);
        }
    }
    for (const ShownTag& tag : tags) {
        if (tag.wasDrawn) drawStaleTag(svg, frame, view, *tag.was, tag.drawn ? tag.record : nullptr);
    }
    drawTagLabels(svg, frame, view, tags);
    for (const ShownTag& tag : tags) {
        if (tag.drawn) drawTag(svg, frame, view, *tag.record);
    }

    // The scale bar, at the bottom left.
    const double length = scaleBarLength(frame);
    const int bottom = kViewUnits - 16;
    const PathData bar = PathData()
                             .to('M', 16, bottom)
                             .to('h', length * frame.scale())
                             .then("m0-6v12")
                             .to('M', 16, bottom - 6)
                             .then("v12");
    svg.start("path").attr("class", "sb").attr("d", bar).end();
    svg.start("text").attr("class", "l").attr("x", 16).attr("y", bottom - 12);
    svg.text(atScale(static_cast<float>(length), length) + (length == 1 ? " unit" : " units")).end();
    svg.end();
    out += "<figcaption>";
    out += viewName(view);
    out += ", ";
    out += viewAxes(view);
    out += "</figcaption></figure>";
}

}  // namespace

Extent extentOfPictures(const sidefile::BoundsFile& bounds, const Stale& stale, const md3::Model& model,
                        std::vector<ShownTag>& tags) {
    Extent extent;
    extent.add(Vector3(0, 0, 0));
    for (const sidefile::ObjectBounds& box : bounds.objects) {
        extent.add(box.mins);
        extent.add(box.maxs);
    }
    for (const md3::ModelObject& object : model.objects) {
        for (const Vector3& vertex : object.vertices) extent.add(vertex);
    }
    float largest = 16;
    for (int axis = 0; axis < 3; ++axis) largest = std::max(largest, extent.span(axis));
    Extent near = extent;
    for (int axis = 0; axis < 3; ++axis) {
        near.lo[axis] -= 2 * largest;
        near.hi[axis] += 2 * largest;
    }
    // A stale file's boxes, where they are near the model.
    if (stale.boxes != nullptr) {
        for (std::size_t i = 0; i < std::min(stale.boxes->size(), kShownSurfaces); ++i) {
            const sidefile::ObjectBounds& box = (*stale.boxes)[i];
            if (near.holds(box.mins) && near.holds(box.maxs)) {
                extent.add(box.mins);
                extent.add(box.maxs);
            }
        }
    }
    for (ShownTag& tag : tags) {
        if (tag.was != nullptr && finite(tag.was->origin) && near.holds(tag.was->origin)) {
            tag.wasDrawn = true;
            extent.add(tag.was->origin);
        }
        if (tag.record == nullptr) {
            tag.why = tag.wasDrawn ? "only in the stale side file: dashed" : "only in the stale side file";
        } else if (!finite(tag.record->origin)) {
            tag.why = "not drawn: its origin is not a finite position";
        } else if (!near.holds(tag.record->origin)) {
            tag.why = "not drawn: far outside the pictures";
        } else {
            tag.drawn = true;
            extent.add(tag.record->origin);
        }
    }
    return extent;
}

double sizeOfPictures(const Frame& frame) { return (kViewUnits - 2 * kViewMargin) / frame.scale(); }

void appendViews(std::string& out, const Frame& frame, const sidefile::BoundsFile& bounds, const Stale& stale,
                 const std::vector<ShownTag>& tags, const ModelEdges& edges, WireframeScratch& scratch) {
    std::string paths[kViews];
    wireframePaths(edges, frame, scratch, paths);
    for (View view : kAllViews) appendView(out, view, frame, bounds, stale, tags, paths[static_cast<int>(view)]);
}

void drawBox(Svg& svg, const Frame& frame, View view, const sidefile::ObjectBounds& box, std::size_t index,
             bool titled) {
    svg.start("path").attr("class", "b");
    surfaceStroke(svg, index);
    svg.attr("d", boxOutline(frame, view, box));
    if (titled) svg.start("title").text(md3::nameOf(box.name)).end();
    svg.end();
}

void appendSwatch(std::string& out, std::size_t index) {
    Svg svg(out);
    svg.start("svg").attr("width", 24).attr("height", 10).attr("viewBox", {0, 0, 48, 20});
    svg.start("path").attr("class", "b");
    surfaceStroke(svg, index);
    svg.attr("d", "M0 10h48").end().end();
}

}  // namespace sideview

#include "sideview/page.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

#include "md3/float_text.h"
#include "md3/records.h"
#include "platform/quoted_name.h"
#include "sidefile/records.h"
#include "sidefile/side_file_reader.h"
#include "sideview/html_text.h"
#include "sideview/labels.h"
#include "sideview/numbers.h"
#include "sideview/svg.h"
#include "sideview/views.h"
#include "sideview/wireframe.h"

namespace sideview {
namespace {

using md3::Vector3;

// Tag names in the pictures are cut to this many characters; the table
// gives them whole.
constexpr std::size_t kLabelCharacters = 24;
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

// The page's style. Its short class names, as the markup below uses them:
//   n   a name from outside (a file, surface or tag): isolated, wraps anywhere
//   ok, bad, note   a state that is fine, a problem, a remark
//   sf  the list of a model's side files      vs  a model's three views
//   v   a view's picture     w  its wireframe  b  a surface's box
//   o   the model's origin   a  a tag's axis   p  a tag's point
//   l   a tag's name (label) ld a label's leader line   sb the scale bar
//   r   a number column      x, y, z  the colours of the axes' names
//   mv  a model's views and, beside or below them, its tables (tb)
//   pl  the list of problems
//   sh  the sheet of every model: c a card (its picture, cn its name, cs its
//       state), pm the red corner of a model with a problem, nb "no boxes"
const char* const kStyle =
    "body{font:14px/1.45 system-ui,sans-serif;margin:16px;color:#222;background:#fff;"
    "display:flex;flex-direction:column}\n"
    "header{order:-3}#problems{order:-2}nav{order:-1}h1{font-size:20px;margin:0 0 4px}h2{font-size:16px;margin:6px 0}\n"
    ".n{unicode-bidi:isolate;overflow-wrap:anywhere}\n"
    "section{border-top:1px solid #ccc;padding:6px 0 14px;content-visibility:auto;"
    "contain-intrinsic-size:auto 760px}\n"
    "ul.sf{list-style:none;padding:0;margin:0 0 6px}ul.sf li{display:inline;margin-right:16px}\n"
    ".ok{color:#176b2c}.bad{color:#b00020;font-weight:600}.note{color:#555;font-size:13px;margin:4px 0}\n"
    ".vs{display:flex;flex-wrap:wrap;gap:12px}figure{margin:0}figcaption{font-size:12px;color:#555}\n"
    "svg.v{display:block;border:1px solid #bbb}\n"
    // The views grow with a wide window, three side by side at most, and the
    // tables stand beside them where there is room.
    ".mv{display:flex;flex-wrap:wrap;gap:0 24px;align-items:flex-start}.tb{flex:1 1 520px;min-width:0}.tb "
    "td:not(.n){white-space:nowrap}\n"
    "@media (min-width:1300px){svg.v{width:calc((100vw - 90px) / 3);max-width:420px;height:auto}}\n"
    ".w{fill:none;stroke:#8c8c8c;stroke-width:1.2}.b{fill:none;stroke-width:4}\n"
    ".o{stroke:#555;stroke-width:2}.a{stroke-width:5}.p{fill:#fff;stroke:#222;stroke-width:2}\n"
    ".l{font:20px sans-serif;fill:#222;paint-order:stroke;stroke:#fff;stroke-width:5px}\n"
    ".sb{fill:none;stroke:#222;stroke-width:2}.ld{fill:none;stroke:#555;stroke-width:1.5}\n"
    "table{border-collapse:collapse;margin-top:8px;font-size:13px}caption{text-align:left;font-weight:600}\n"
    "td,th{padding:2px 10px 2px 0;text-align:left;border-bottom:1px solid #eee;vertical-align:top}\n"
    "td.r{text-align:right;font-variant-numeric:tabular-nums}.x{color:#e00000}.y{color:#00a000}"
    ".z{color:#0060ff}\n"
    "ul.pl{margin:4px 0 "
    "12px;padding-left:24px;display:grid;grid-template-columns:repeat(auto-fill,minmax(340px,1fr));gap:0 "
    "24px;max-height:40vh;overflow-y:auto}ul.pl a{color:inherit}\n"
    "#problems summary{font-weight:600;font-size:16px;cursor:pointer;margin-bottom:8px}\n"
    ".sh{display:grid;grid-template-columns:repeat(auto-fill,minmax(104px,1fr));gap:6px;margin:0 0 14px}\n"
    ".c{display:block;min-width:0;color:inherit;text-decoration:none;font-size:11px;line-height:1.3}\n"
    ".c svg{display:block;width:100%;height:auto;box-sizing:border-box;border:1px solid #bbb;"
    "background:#fcfbf7}.c.bad svg{border:3px solid #b00020}\n"
    ".c .b{stroke-width:10}.pm{fill:#b00020}.nb{font:48px sans-serif;fill:#888}\n"
    ".cn{display:block;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}.cs .bad{font-weight:400}\n";

// A value exactly as the file holds it: the shortest text that reads back
// as the same float.
std::string exactly(float value) {
    if (!std::isfinite(value)) return md3::formatFloat(value);
    char text[64];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

// A table cell of three values, at the scale of `size`, with their exact
// values as its tooltip.
void appendNumbers(std::string& out, const Vector3& v, double size) {
    out += "<td title=\"" + exactly(v.x) + " " + exactly(v.y) + " " + exactly(v.z) + "\">";
    out += atScale(v.x, size) + " " + atScale(v.y, size) + " " + atScale(v.z, size);
    out += "</td>";
}

Vector3 axisOf(const md3::Md3Tag& tag, int axis) {
    return Vector3(tag.axis[3 * axis], tag.axis[3 * axis + 1], tag.axis[3 * axis + 2]);
}

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Where a side file stands, in sidecheck's word for it and then in plain
// words; `problem` tells whether it is one.
std::string sideStateText(const tree::SideFileCheck& side, const sidefile::Outcome& outcome, const char* tool,
                          bool& problem) {
    problem = side.state != tree::SideState::Current;
    if (!problem) return outcome.refused() ? "none: refused: " + outcome.reason : "current";
    std::string text = tree::problemWord(tree::problemOf(side.state));
    switch (side.state) {
    case tree::SideState::Missing:
        return text + ": " + tool + " would write one";
    case tree::SideState::Stale:
        return text + ": not what " + tool + " would write now";
    case tree::SideState::Unexpected:
        return text + ": " + tool + " writes none for this model";
    case tree::SideState::Blocked:
        return text + ": " + side.blockedBy;
    case tree::SideState::Shared:
        return text + ": another model in this folder has a side file of the same name";
    case tree::SideState::Current:
        break;
    }
    return text;
}

// A tag as the pictures show it.
struct ShownTag {
    const md3::Md3Tag* record = nullptr;
    std::string name;
    bool drawn = false;
    const char* why = "";  // why it is not drawn
};

// The frame of the pictures: every box, every vertex, and the tags near
// them. A tag far from the model (more than twice its size away) would make
// the model a speck: it is listed, not drawn.
Extent extentOf(const sidefile::BoundsFile& bounds, const md3::Model& model, std::vector<ShownTag>& tags) {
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
    for (ShownTag& tag : tags) {
        if (!finite(tag.record->origin)) {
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

// The size of what a frame shows: the largest extent of it, in model units.
double sizeOf(const Frame& frame) { return (kViewUnits - 2 * kViewMargin) / frame.scale(); }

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

// A surface's box in a view; with `titled`, its name shows when the pointer
// rests on it.
void drawBox(Svg& svg, const Frame& frame, View view, const sidefile::ObjectBounds& box, std::size_t index,
             bool titled = true) {
    const double u0 = frame.u(view, box.mins), u1 = frame.u(view, box.maxs);
    const double v0 = frame.v(view, box.mins), v1 = frame.v(view, box.maxs);
    svg.start("path").attr("class", "b");
    surfaceStroke(svg, index);
    svg.attr("d", PathData()
                      .to('M', std::min(u0, u1), std::min(v0, v1))
                      .to('H', std::max(u0, u1))
                      .to('V', std::max(v0, v1))
                      .to('H', std::min(u0, u1))
                      .then("Z"));
    if (titled) svg.start("title").text(md3::nameOf(box.name)).end();
    svg.end();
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

void drawTag(Svg& svg, const Frame& frame, View view, const ShownTag& tag) {
    const md3::Md3Tag& record = *tag.record;
    const double u = frame.u(view, record.origin), v = frame.v(view, record.origin);
    svg.start("g");
    svg.start("circle").attr("class", "p").attr("r", 6).attr("cx", u).attr("cy", v).end();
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
            svg.attr("d", PathData().to('M', u, v).to('l', du, dv)).end();
        } else if (Frame::towardViewer(view, direction) > 0) {
            // Pointing at the viewer: a dot.
            svg.start("circle").attr("r", 5).attr("fill", colour).attr("cx", u).attr("cy", v).end();
        } else if (Frame::towardViewer(view, direction) < 0) {
            // Pointing away: a cross.
            svg.start("path").attr("class", "a").attr("stroke", colour);
            svg.attr("d", PathData().to('M', u - 7, v - 7).then("l14 14m0-14l-14 14")).end();
        }
    }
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

void appendView(std::string& out, View view, const Frame& frame, const sidefile::BoundsFile& bounds,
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
    drawTagLabels(svg, frame, view, tags);
    for (const ShownTag& tag : tags) {
        if (tag.drawn) drawTag(svg, frame, view, tag);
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

void appendSwatch(std::string& out, std::size_t index) {
    Svg svg(out);
    svg.start("svg").attr("width", 24).attr("height", 10).attr("viewBox", {0, 0, 48, 20});
    svg.start("path").attr("class", "b");
    surfaceStroke(svg, index);
    svg.attr("d", "M0 10h48").end().end();
}

// The numbers are shown at the scale of `size`, the model's.
void appendSurfaceTable(std::string& out, const std::string& sideFile, const sidefile::BoundsFile& bounds,
                        const md3::Model& model, double size) {
    if (bounds.objects.empty()) return;
    out += "<table><caption>Surfaces, as <span class=\"n\">";
    appendText(out, sideFile);
    out +=
        "</span> has them</caption><tr><th></th><th>surface</th><th>vertices</th><th>triangles</th>"
        "<th>mins (x y z)</th><th>maxs (x y z)</th></tr>";
    const std::size_t shown = std::min(bounds.objects.size(), kShownSurfaces);
    for (std::size_t i = 0; i < shown; ++i) {
        const sidefile::ObjectBounds& box = bounds.objects[i];
        out += "<tr><td>";
        appendSwatch(out, i);
        out += "</td><td class=\"n\">";
        appendText(out, md3::nameOf(box.name));
        out += "</td><td class=\"r\">";
        if (i < model.objects.size())
            out += grouped(static_cast<std::size_t>(std::max(0, model.objects[i].numOfVertices)));
        out += "</td><td class=\"r\">";
        if (i < model.objects.size())
            out += grouped(static_cast<std::size_t>(std::max(0, model.objects[i].numOfTriangles)));
        out += "</td>";
        appendNumbers(out, box.mins, size);
        appendNumbers(out, box.maxs, size);
        out += "</tr>";
    }
    out += "</table>";
    if (bounds.objects.size() > shown) {
        out += "<p class=\"note\">and " + plural(bounds.objects.size() - shown, "more surface", "more surfaces") +
               ", not drawn and not listed</p>";
    }
}

void appendTagTable(std::string& out, const std::string& sideFile, const std::vector<md3::Md3Tag>& records,
                    const std::vector<ShownTag>& tags, double size) {
    if (tags.empty()) return;
    out += "<table><caption>Tags of the first frame, as <span class=\"n\">";
    appendText(out, sideFile);
    out +=
        "</span> has them</caption><tr><th>tag</th><th>origin (x y z)</th><th class=\"x\">x axis</th>"
        "<th class=\"y\">y axis</th><th class=\"z\">z axis</th><th></th></tr>";
    for (const ShownTag& tag : tags) {
        out += "<tr><td class=\"n\">";
        out += tag.name;
        out += "</td>";
        appendNumbers(out, tag.record->origin, size);
        // The axes are directions, of length 1 in a sound tag.
        for (int axis = 0; axis < 3; ++axis) appendNumbers(out, axisOf(*tag.record, axis), 1);
        out += "<td>";
        out += tag.why;
        out += "</td></tr>";
    }
    out += "</table>";
    if (records.size() > tags.size()) {
        out += "<p class=\"note\">and " + plural(records.size() - tags.size(), "more tag", "more tags") +
               ", not drawn and not listed</p>";
    }
}

bool sameTags(const std::vector<md3::Md3Tag>& a, const std::vector<md3::Md3Tag>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

}  // namespace

const char* surfaceColour(std::size_t index) {
    static const char* const kColours[] = {"#e67e00", "#8e44ad", "#00979c", "#d6309a",
                                           "#7d7d00", "#a0522d", "#c9a100", "#ff7fb0"};
    return kColours[index % 8];
}

const char* surfaceDashes(std::size_t index) {
    static const char* const kDashes[] = {"", "12 6", "4 4", "16 4 4 4"};
    return kDashes[index / 8 % 4];
}

std::string Page::begin(const std::vector<std::string>& paths, bool recursive, std::size_t folders,
                        std::size_t models) {
    std::string where;
    if (paths.empty()) {
        where = "the current folder";
    } else {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (i > 0) where += ", ";
            where += "<span class=\"n\">" + pageText(paths[i]) + "</span>";
        }
    }
    if (recursive) where += " and the folders below";

    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>Models of ";
    std::string titleWhere = paths.empty() ? std::string("the current folder") : std::string();
    for (std::size_t i = 0; i < paths.size(); ++i) titleWhere += (i > 0 ? ", " : "") + pageText(paths[i]);
    out += titleWhere;
    out += "</title>\n<style>\n";
    out += kStyle;
    out += "</style>\n</head>\n<body>\n<header><h1>Models of " + where + "</h1>\n<p>" +
           plural(models, "model", "models") + (folders > 1 ? " in " + plural(folders, "folder", "folders") : "") +
           ". Each is shown in three views of its first animation frame: its triangles in grey, each "
           "surface&#39;s box as extentgen writes it in the bounds file, in the surface&#39;s colour, and each "
           "tag&#39;s origin with its axes: <b class=\"x\">x red</b>, "
           "<b class=\"y\">y green</b>, <b class=\"z\">z blue</b> (a dot: the axis points "
           "at you; a cross: away from you). Model x is forward, y left, z up.</p></header>\n<main>\n";
    return out;
}

namespace {

// The side files' records, read back from the bytes the tools would write.
struct SideRecords {
    sidefile::BoundsFile bounds;
    bool haveBounds = false;
    std::string boundsProblem;  // why the bounds file cannot be read
    sidefile::TagFile tagFile;
    bool haveTagFile = false;
};

SideRecords readBack(const tree::ModelCheck& check) {
    SideRecords records;
    if (!check.bounds.refused()) {
        records.haveBounds =
            sidefile::readBoundsFile(check.bounds.bytes.data(), check.bounds.bytes.size(), records.bounds,
                                     &records.boundsProblem) == sidefile::ReadError::None;
    }
    records.haveTagFile = !check.tag.refused() && sidefile::readTagFile(check.tag.bytes.data(), check.tag.bytes.size(),
                                                                        records.tagFile) == sidefile::ReadError::None;
    return records;
}

// Where each side file stands, for the section, and the marks of those that
// are a problem, for the sheet. True when one is.
bool appendSideStates(std::string& out, std::string& marks, const tree::ModelCheck& check,
                      const std::string& boundsName, const std::string& tagName) {
    bool any = false;
    out += "<ul class=\"sf\">";
    for (const auto& [side, outcome, sideName, tool] :
         {std::make_tuple(&check.boundsFile, &check.bounds, &boundsName, "extentgen"),
          std::make_tuple(&check.tagFile, &check.tag, &tagName, "attachgen")}) {
        bool problem = false;
        const std::string state = sideStateText(*side, *outcome, tool, problem);
        out += problem ? "<li class=\"bad\">" : "<li class=\"ok\">";
        out += "<span class=\"n\">" + pageText(*sideName) + "</span>: " + pageText(state) + "</li>";
        if (problem) {
            any = true;
            marks += " <span class=\"bad\"><span class=\"n\">" + pageText(*sideName) + "</span> " +
                     tree::problemWord(tree::problemOf(side->state)) + "</span>";
        }
    }
    out += "</ul>";
    return any;
}

// The reasons the tools refuse the model, in their own words, and its mark
// for the sheet. True when one does.
bool appendRefusals(std::string& out, std::string& marks, const tree::ModelCheck& check) {
    std::string refusedBy;
    for (const auto& [outcome, tool] :
         {std::make_pair(&check.bounds, "extentgen"), std::make_pair(&check.tag, "attachgen")}) {
        if (!outcome->refused()) continue;
        out += "<p class=\"bad\">";
        out += tool;
        out += " refuses this model: <span class=\"n\">" +
               pageText(outcome->refusal.with(platform::quotedName(check.name))) + "</span>";
        if (!outcome->reason.empty()) out += ": " + pageText(outcome->reason);
        out += "</p>";
        refusedBy += refusedBy.empty() ? tool : std::string(" and ") + tool;
    }
    if (refusedBy.empty()) return false;
    marks = std::string(" <span class=\"bad\">") + tree::problemWord(tree::Problem::Refused) + " by " + refusedBy +
            "</span>" + marks;
    return true;
}

// The tags the pictures and the table show: the bounds file's, or where
// there is none, the tag file's. `source` is the name of the file they come
// from, null when there is neither.
std::vector<ShownTag> shownTags(const SideRecords& records, const std::string& boundsName, const std::string& tagName,
                                const std::vector<md3::Md3Tag>*& all, const std::string*& source) {
    all = nullptr;
    source = nullptr;
    if (records.haveBounds) {
        all = &records.bounds.tags;
        source = &boundsName;
    } else if (records.haveTagFile) {
        all = &records.tagFile.tags;
        source = &tagName;
    }
    std::vector<ShownTag> tags;
    if (all == nullptr) return tags;
    for (std::size_t i = 0; i < std::min(all->size(), kShownTags); ++i) {
        ShownTag tag;
        tag.record = &(*all)[i];
        tag.name = pageText(md3::nameOf(tag.record->name));
        tags.push_back(std::move(tag));
    }
    return tags;
}

// The three views and the surfaces' table, in a block that the caller ends
// after the tags' table.
void appendPictures(std::string& out, const md3::Model& model, const SideRecords& records,
                    const std::string& boundsName, const std::string& tagName, const Frame& frame,
                    const std::vector<ShownTag>& tags, WireframeScratch& scratch) {
    const sidefile::BoundsFile& bounds = records.bounds;
    out += "<p class=\"note\">" +
           plural(static_cast<std::size_t>(std::max(0, bounds.header.numOfObjects)), "surface", "surfaces");
    out +=
        ", " + plural(static_cast<std::size_t>(std::max(0, bounds.header.numOfTags)), "tag", "tags") + " in each frame";
    if (bounds.header.numOfObjects < 0 || bounds.header.numOfTags < 0) {
        out += " (the model&#39;s header gives a negative count)";
    }
    out += "</p>";
    const ModelEdges edges = chooseEdges(surfacesOf(model), scratch);
    out += "<div class=\"mv\"><div class=\"vs\">";
    std::string paths[kViews];
    wireframePaths(edges, frame, scratch, paths);
    for (View view : kAllViews) appendView(out, view, frame, bounds, tags, paths[static_cast<int>(view)]);
    // The tables go beside the views where the window has room, else below.
    out += "</div><div class=\"tb\">";
    if (edges.thinned) {
        // Not every edge is drawn: say how many are, which may be fewer than
        // the budget.
        out += "<p class=\"note\">Wireframe thinned: " + grouped(edges.edges) +
               " of the model&#39;s edges drawn, chosen evenly over its " +
               plural(edges.triangles, "triangle", "triangles") + ".</p>";
    }
    appendSurfaceTable(out, boundsName, bounds, model, sizeOf(frame));
    if (records.haveTagFile && !sameTags(bounds.tags, records.tagFile.tags)) {
        out += "<p class=\"note\"><span class=\"n\">" + pageText(tagName) +
               "</span> holds other tags than <span class=\"n\">" + pageText(boundsName) +
               "</span> (the model&#39;s header points the tag tool elsewhere); these are those of <span "
               "class=\"n\">" +
               pageText(boundsName) + "</span>.</p>";
    }
}

// The model's card on the sheet: its front view with its boxes, small, its
// name (its path when the pointer rests on it) and its state, linking to
// its section. A model with a problem has a
// red corner and border.
void appendCard(std::string& out, std::size_t id, const tree::ModelCheck& check, const std::string& marks,
                const sidefile::BoundsFile* bounds, const Frame* frame) {
    const bool problem = !marks.empty();
    out += problem ? "<a class=\"c bad\" href=\"#m" : "<a class=\"c\" href=\"#m";
    appendInt(out, static_cast<long long>(id));
    out += "\" title=\"";
    appendText(out, check.path);
    out += "\">";
    Svg svg(out);
    svg.start("svg").attr("viewBox", {0, 0, kViewUnits, kViewUnits}).attr("role", "img");
    svg.attr("aria-label", "front view");
    if (bounds != nullptr && frame != nullptr) {
        const std::size_t boxes = std::min(bounds->objects.size(), kShownSurfaces);
        for (std::size_t i = 0; i < boxes; ++i) drawBox(svg, *frame, View::Front, bounds->objects[i], i, false);
    } else {
        svg.start("text").attr("class", "nb").attr("x", 300).attr("y", 320).attr("text-anchor", "middle");
        svg.text("no boxes").end();
    }
    // A model with a problem: a red corner.
    if (problem) svg.start("path").attr("class", "pm").attr("d", "M600 0v160L440 0z").end();
    svg.end();
    out += "<span class=\"cn n\">";
    appendText(out, check.name, kLabelCharacters);
    out += "</span><span class=\"cs\">";
    out += problem ? marks.substr(1) : "<span class=\"ok\">current</span>";
    out += "</span></a>\n";
}

}  // namespace

std::string Page::model(const tree::ModelCheck& check) {
    const std::string& name = check.name;
    const md3::Model& model = check.model;
    const std::size_t id = ++models_;
    sectionOf_[check.path] = id;
    const std::string boundsName = sidefile::sideFileName(name, "bounds");
    const std::string tagName = sidefile::sideFileName(name, "tag");

    std::string out = "<section id=\"m";
    appendInt(out, static_cast<long long>(id));
    out += "\"><h2 class=\"n\">" + pageText(check.path) + "</h2>";

    std::string marks;
    const bool outOfDate = appendSideStates(out, marks, check, boundsName, tagName);
    const bool refused = appendRefusals(out, marks, check);
    refused_ += refused;
    outOfDate_ += outOfDate;

    const SideRecords records = readBack(check);
    if (!check.bounds.refused() && !records.haveBounds) {
        out += "<p class=\"bad\">The bounds file cannot be read: " + pageText(records.boundsProblem) + "</p>";
    }
    const std::vector<md3::Md3Tag>* tagRecords = nullptr;
    const std::string* tagSource = nullptr;
    std::vector<ShownTag> tags = shownTags(records, boundsName, tagName, tagRecords, tagSource);

    // The model's size, for the numbers: what its views frame, or without
    // them, what its tags span.
    double size = 0;
    if (records.haveBounds) {
        const Frame frame(extentOf(records.bounds, model, tags));
        size = sizeOf(frame);
        appendPictures(out, model, records, boundsName, tagName, frame, tags, scratch_);
        appendCard(sheet_, id, check, marks, &records.bounds, &frame);
    } else {
        for (ShownTag& tag : tags) tag.why = "not drawn: extentgen refuses the model";
        Extent spanned;
        for (const ShownTag& tag : tags) spanned.add(tag.record->origin);
        for (int axis = 0; axis < 3; ++axis) size = std::max(size, static_cast<double>(spanned.span(axis)));
        appendCard(sheet_, id, check, marks, nullptr, nullptr);
    }
    if (tagRecords != nullptr) appendTagTable(out, *tagSource, *tagRecords, tags, size);
    if (records.haveBounds) out += "</div></div>";
    out += "</section>\n";
    return out;
}

std::string Page::problems(const std::vector<tree::Finding>& findings) const {
    std::size_t counts[tree::kProblemKinds] = {};
    std::string items;
    for (const tree::Finding& finding : findings) {
        if (!finding.problem) continue;
        ++counts[static_cast<std::size_t>(finding.kind)];
        const auto section = sectionOf_.find(finding.path);
        items += "<li class=\"n\">";
        if (section != sectionOf_.end()) {
            items += "<a href=\"#m";
            appendInt(items, static_cast<long long>(section->second));
            items += "\">" + pageText(finding.line) + "</a>";
        } else {
            items += pageText(finding.line);
        }
        items += "</li>\n";
    }
    if (items.empty())
        return "<div id=\"problems\"><p class=\"ok\">No problems: every side file is as the tools leave "
               "it.</p></div>\n";
    std::size_t total = 0;
    std::string tally;
    for (std::size_t kind = 0; kind < tree::kProblemKinds; ++kind) {
        if (counts[kind] == 0) continue;
        total += counts[kind];
        tally += (tally.empty() ? "" : ", ") + grouped(counts[kind]) + " " +
                 tree::problemWord(static_cast<tree::Problem>(kind));
    }
    return "<div id=\"problems\"><details open><summary class=\"bad\">" + plural(total, "problem", "problems") + ": " +
           tally + "</summary>\n<ul class=\"pl\">\n" + items + "</ul></details></div>\n";
}

std::string Page::end(const std::vector<tree::Finding>& findings) {
    std::string out = "</main>\n<nav><h2>" + plural(models_, "model", "models") + ": ";
    if (refused_ > 0) out += plural(refused_, "refused by a tool", "refused by a tool");
    if (refused_ > 0 && outOfDate_ > 0) out += ", ";
    if (outOfDate_ > 0) {
        out += plural(outOfDate_, "with a side file", "with side files") + " not as the tools would leave them";
    } else {
        out += refused_ > 0 ? "; every side file as the tools leave it" : "every side file is current";
    }
    out += "</h2>\n<div class=\"sh\">\n" + sheet_ + "</div></nav>\n";
    out += problems(findings);
    out += "</body>\n</html>\n";
    return out;
}

}  // namespace sideview

#include "sideview/tables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>

#include "md3/float_text.h"
#include "sideview/html_text.h"
#include "sideview/numbers.h"
#include "sideview/pictures.h"

namespace sideview {
namespace {

using md3::Vector3;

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

}  // namespace

bool appendSideStates(std::string& out, std::string& marks, const tree::ModelCheck& check,
                      const std::string& boundsName, const std::string& tagName) {
    bool any = false;
    out += "<ul class=\"sf\">";
    for (const auto& [tool, sideName] :
         {std::make_pair(&check.bounds, &boundsName), std::make_pair(&check.tag, &tagName)}) {
        bool problem = false;
        const std::string state = sideStateText(tool->side, tool->outcome, tool->tool->name, problem);
        out += problem ? "<li class=\"bad\">" : "<li class=\"ok\">";
        out += "<span class=\"n\">" + pageText(*sideName) + "</span>: " + pageText(state) + "</li>";
        if (problem) {
            any = true;
            marks += " <span class=\"bad\"><span class=\"n\">" + pageText(*sideName) + "</span> " +
                     tree::problemWord(tree::problemOf(tool->side.state)) + "</span>";
        }
    }
    out += "</ul>";
    return any;
}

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

}  // namespace sideview

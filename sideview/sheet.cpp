#include "sideview/sheet.h"

#include <algorithm>

#include "sideview/html_text.h"
#include "sideview/numbers.h"
#include "sideview/pictures.h"
#include "sideview/section.h"
#include "sideview/svg.h"

namespace sideview {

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

void appendSheet(std::string& out, std::size_t models, std::size_t refused, std::size_t outOfDate,
                 const std::string& cards) {
    out += "<nav><h2>" + plural(models, "model", "models") + ": ";
    if (refused > 0) out += plural(refused, "refused by a tool", "refused by a tool");
    if (refused > 0 && outOfDate > 0) out += ", ";
    if (outOfDate > 0) {
        out += plural(outOfDate, "with a side file", "with side files") + " not as the tools would leave them";
    } else {
        out += refused > 0 ? "; every side file as the tools leave it" : "every side file is current";
    }
    out += "</h2>\n<div class=\"sh\">\n" + cards + "</div></nav>\n";
}

}  // namespace sideview

#include "sideview/sheet.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/directory_search.h"
#include "sideview/html_text.h"
#include "sideview/look.h"
#include "sideview/numbers.h"
#include "sideview/pictures.h"
#include "sideview/section.h"
#include "sideview/svg.h"

namespace sideview {
namespace {

// Room kept free at each side of a card's picture, in view units.
constexpr int kCardMargin = 36;

// A name as people tell names apart on a sheet: letters in either case are
// the same.
std::string nameKey(const std::string& name) {
    std::string key = name;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// Where each folder of `path` starts, the last first, trailing separators
// left out: for "models/players/sarge", 15, 7 and 0.
std::vector<std::size_t> folderStarts(const std::string& path) {
    std::size_t end = path.size();
    while (end > 0 && platform::isFolderSeparator(path[end - 1])) --end;
    std::vector<std::size_t> starts;
    for (std::size_t at = end; at > 0;) {
        std::size_t start = at;
        while (start > 0 && !platform::isFolderSeparator(path[start - 1])) --start;
        if (start < at) starts.push_back(start);
        at = start;
        while (at > 0 && platform::isFolderSeparator(path[at - 1])) --at;
    }
    return starts;
}

// The end of a folder's path, its trailing separators left out.
std::string withoutTrailing(const std::string& path) {
    std::size_t end = path.size();
    while (end > 0 && platform::isFolderSeparator(path[end - 1])) --end;
    return path.substr(0, end);
}

// The card's picture: the silhouette, the boxes, or for a model of tags
// alone its tags, from the front at the folder's scale, and a red corner
// for a model with a problem.
std::string cardPicture(const CardDrawing& card, double largest, WireframeScratch& scratch) {
    std::string out;
    const Frame frame(card.extent, largest, kCardMargin);
    Svg svg(out);
    svg.start("svg").attr("viewBox", {0, 0, kViewUnits, kViewUnits}).attr("role", "img");
    svg.attr("aria-label", "front view");
    std::string path;
    wireframePath(card.silhouette, frame, scratch, View::Front, path);
    if (!path.empty()) svg.start("path").attr("class", "cw").attr("d", path).end();
    for (std::size_t i = 0; i < card.boxes.size(); ++i) drawBox(svg, frame, View::Front, card.boxes[i], i, false);
    if (card.boxes.empty()) {
        for (const md3::Md3Tag& tag : card.tags) drawTag(svg, frame, View::Front, tag, 2.5);
    }
    if (card.boxes.empty() && card.tags.empty() && path.empty()) {
        svg.start("text").attr("class", "nb").attr("x", 300).attr("y", 320).attr("text-anchor", "middle");
        svg.text("nothing to draw").end();
    }
    if (!card.marks.empty()) svg.start("path").attr("class", "pm").attr("d", "M600 0v160L440 0z").end();
    svg.end();
    return out;
}

}  // namespace

void Sheet::add(CardDrawing card) { waiting_.push_back(std::move(card)); }

void Sheet::endFolder(const std::string& path, WireframeScratch& scratch) {
    if (waiting_.empty()) return;
    // The largest extent of any model of the folder from the front (y
    // across, z up) fills a card.
    double largest = 0;
    for (const CardDrawing& card : waiting_) {
        largest =
            std::max({largest, static_cast<double>(card.extent.span(1)), static_cast<double>(card.extent.span(2))});
    }
    const Frame scale(Extent(), largest, kCardMargin);
    Folder folder;
    folder.path = path;
    folder.cards = waiting_.size();
    const double across = kViewUnits / scale.scale();
    folder.scale = atScale(static_cast<float>(across), across);
    for (const CardDrawing& card : waiting_) {
        cards_.push_back(
            {card.anchor, card.name, card.path, card.marks, cardPicture(card, largest, scratch), folders_.size()});
    }
    folders_.push_back(std::move(folder));
    waiting_.clear();
}

void Sheet::append(std::string& out, std::size_t models, std::size_t refused, std::size_t outOfDate,
                   const bool (&shown)[tree::kProblemKinds]) const {
    out += "<nav><h2>" + plural(models, "model", "models") + ": ";
    if (refused > 0) out += plural(refused, "refused by a tool", "refused by a tool");
    if (refused > 0 && outOfDate > 0) out += ", ";
    if (outOfDate > 0) {
        out += plural(outOfDate, "with a side file", "with side files") + " not as the tools would leave them";
    } else {
        out += refused > 0 ? "; every side file as the tools leave it" : "every side file is current";
    }
    out += "</h2>\n";
    appendLegend(out, shown);

    // Where a name repeats in the page, each card of it shows as much of
    // its folder's path as tells it from the others: "sarge/", or
    // "q3/sarge/" where another game has a sarge too.
    std::map<std::string, std::vector<std::size_t>> byName;
    for (std::size_t i = 0; i < cards_.size(); ++i) byName[nameKey(cards_[i].name)].push_back(i);
    std::vector<std::string> shownFolder(cards_.size());
    for (const auto& [key, same] : byName) {
        if (same.size() < 2) continue;
        for (std::size_t depth = 1;; ++depth) {
            std::map<std::string, int> seen;
            bool whole = true;
            for (std::size_t i : same) {
                const std::string& folder = withoutTrailing(folders_[cards_[i].folder].path);
                const std::vector<std::size_t> starts = folderStarts(folder);
                whole = whole && depth >= starts.size();
                shownFolder[i] =
                    starts.empty() ? std::string(".") : folder.substr(starts[std::min(depth, starts.size()) - 1]);
                ++seen[shownFolder[i]];
            }
            bool apart = true;
            for (const auto& [shown, count] : seen) apart = apart && count == 1;
            if (apart || whole) break;
        }
    }

    std::size_t card = 0;
    for (const Folder& folder : folders_) {
        out += "<h3 class=\"fh\"><span class=\"n\">";
        if (folder.path.empty()) {
            out += "the current folder";
        } else {
            appendName(out, folder.path);
        }
        out += "</span><span class=\"note\">" + plural(folder.cards, "model", "models") +
               ", from the front at one scale: a card is " + folder.scale + " units across</span></h3>\n";
        out += "<div class=\"sh\">\n";
        for (std::size_t end = card + folder.cards; card < end; ++card) {
            const Card& c = cards_[card];
            out += c.marks.empty() ? "<a class=\"c\" href=\"#" : "<a class=\"c bad\" href=\"#";
            out += c.anchor;
            out += "\" title=\"";
            appendText(out, c.path);
            out += "\">";
            out += c.picture;
            if (!shownFolder[card].empty()) {
                out += "<span class=\"cf n\">";
                appendText(out, shownFolder[card]);
                out += "/</span>";
            }
            out += "<span class=\"cn n\">";
            appendText(out, c.name, kLabelCharacters);
            out += "</span><span class=\"cs\">";
            if (c.marks.empty()) {
                out += "<span class=\"";
                out += currentLook().cssClass;
                out += "\">current</span>";
            } else {
                out += c.marks.substr(1);
            }
            out += "</span></a>\n";
        }
        out += "</div>\n";
    }
    out += "</nav>\n";
}

}  // namespace sideview

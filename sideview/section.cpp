#include "sideview/section.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/quoted_name.h"
#include "sidefile/side_file_reader.h"
#include "sideview/html_text.h"
#include "sideview/look.h"
#include "sideview/numbers.h"
#include "sideview/pictures.h"
#include "sideview/sheet.h"
#include "sideview/tables.h"
#include "sideview/views.h"

namespace sideview {
namespace {

// The side files' records, read back from the bytes the tools would write,
// and from those a stale side file holds on disk.
struct SideRecords {
    sidefile::BoundsFile bounds;
    bool haveBounds = false;
    std::string boundsProblem;  // why the bounds file cannot be read
    sidefile::TagFile tagFile;
    bool haveTagFile = false;
    // As the stale side files hold them, where they can be read.
    sidefile::BoundsFile staleBounds;
    bool haveStaleBounds = false;
    sidefile::TagFile staleTagFile;
    bool haveStaleTagFile = false;
};

// Reads back a stale side file's bytes. False, with why in `problem`, when
// they cannot be read; false and no problem when it is not stale.
template <typename File, typename Read>
bool readStale(const tree::ToolCheck& tool, File& file, std::string& problem, Read read) {
    if (tool.side.state != tree::SideState::Stale || tool.outcome.refused()) return false;
    const std::vector<unsigned char>& present = tool.side.present;
    if (present.empty()) {
        // Empty, or longer than the check keeps.
        problem = "it is empty, or too long to show";
        return false;
    }
    return read(present.data(), present.size(), file, &problem) == sidefile::ReadError::None;
}

SideRecords readBack(const tree::ModelCheck& check, std::string& staleProblems) {
    SideRecords records;
    if (!check.bounds.outcome.refused()) {
        records.haveBounds =
            sidefile::readBoundsFile(check.bounds.outcome.bytes.data(), check.bounds.outcome.bytes.size(),
                                     records.bounds, &records.boundsProblem) == sidefile::ReadError::None;
    }
    records.haveTagFile = !check.tag.outcome.refused() &&
                          sidefile::readTagFile(check.tag.outcome.bytes.data(), check.tag.outcome.bytes.size(),
                                                records.tagFile) == sidefile::ReadError::None;
    const auto say = [&staleProblems](const tree::ToolCheck& tool, const std::string& problem) {
        if (problem.empty()) return;
        staleProblems += "<p class=\"note\">What <span class=\"n\">" + pageName(tool.side.path) +
                         "</span> holds now cannot be shown: " + pageText(problem) + ".</p>";
    };
    std::string problem;
    records.haveStaleBounds = readStale(check.bounds, records.staleBounds, problem, sidefile::readBoundsFile);
    say(check.bounds, problem);
    problem.clear();
    records.haveStaleTagFile = readStale(check.tag, records.staleTagFile, problem, sidefile::readTagFile);
    say(check.tag, problem);
    return records;
}

// The reasons the tools refuse the model, in their own words, and its mark
// for the sheet. True when one does.
bool appendRefusals(std::string& out, std::string& marks, const tree::ModelCheck& check) {
    std::string refusedBy;
    const char* const refused = lookOf(tree::Problem::Refused).cssClass;
    for (const tree::ToolCheck* tool : check.tools()) {
        const sidefile::Outcome& outcome = tool->outcome;
        if (!outcome.refused()) continue;
        out += "<p class=\"rf ";
        out += refused;
        out += "\">";
        out += tool->tool->name;
        out += " refuses this model: <span class=\"n\">" +
               pageText(outcome.refusal.with(platform::quotedName(check.name))) + "</span>";
        if (!outcome.reason.empty()) out += ": " + pageText(outcome.reason);
        out += "</p>";
        refusedBy += refusedBy.empty() ? tool->tool->name : std::string(" and ") + tool->tool->name;
    }
    if (refusedBy.empty()) return false;
    marks = std::string(" <span class=\"") + refused + "\">" + tree::problemWord(tree::Problem::Refused) + " by " +
            refusedBy + "</span>" + marks;
    return true;
}

// Whether two files hold the same tag records, byte for byte.
bool sameTags(const std::vector<md3::Md3Tag>& a, const std::vector<md3::Md3Tag>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

// What the stale side files hold, where the page shows it beside the
// model's: a stale bounds file's boxes, and the tags of the stale file that
// the tags' table stands for (the bounds file, or where there is none the
// tag file; a stale tag file that holds the tags the bounds file would).
Stale staleOf(const SideRecords& records, const std::string& boundsName, const std::string& tagName) {
    Stale stale;
    if (records.haveBounds && records.haveStaleBounds) {
        stale.boxesFile = boundsName;
        stale.boxes = &records.staleBounds.objects;
        if (!sameTags(records.staleBounds.tags, records.bounds.tags)) {
            stale.tagsFile = boundsName;
            stale.tags = &records.staleBounds.tags;
        }
    }
    const bool tagFileStands =
        !records.haveBounds || (records.haveTagFile && sameTags(records.bounds.tags, records.tagFile.tags));
    if (records.haveStaleTagFile && tagFileStands && !sameTags(records.staleTagFile.tags, records.tagFile.tags)) {
        if (stale.tags == nullptr) {
            stale.tagsFile = tagName;
            stale.tags = &records.staleTagFile.tags;
        } else if (sameTags(*stale.tags, records.staleTagFile.tags)) {
            stale.tagsFile = boundsName + " and " + tagName;
        }
    }
    return stale;
}

// The tags the pictures and the table show: the bounds file's, or where
// there is none, the tag file's; with the stale file's beside each that
// differs, and those only it has after them. `source` is the name of the
// file they come from, null when there is neither.
std::vector<ShownTag> shownTags(const SideRecords& records, const Stale& stale, const std::string& boundsName,
                                const std::string& tagName, const std::vector<md3::Md3Tag>*& all,
                                const tree::ModelCheck& check, const tree::ToolCheck*& tool,
                                const std::string*& source) {
    all = nullptr;
    source = nullptr;
    tool = nullptr;
    if (records.haveBounds) {
        all = &records.bounds.tags;
        source = &boundsName;
        tool = &check.bounds;
    } else if (records.haveTagFile) {
        all = &records.tagFile.tags;
        source = &tagName;
        tool = &check.tag;
    }
    std::vector<ShownTag> tags;
    if (all == nullptr) return tags;
    const std::size_t shown = std::min(all->size(), kShownTags);
    const std::size_t staleShown = stale.tags != nullptr ? std::min(stale.tags->size(), kShownTags) : 0;
    for (std::size_t i = 0; i < std::max(shown, staleShown); ++i) {
        ShownTag tag;
        tag.record = i < shown ? &(*all)[i] : nullptr;
        const md3::Md3Tag* was = i < staleShown ? &(*stale.tags)[i] : nullptr;
        if (was != nullptr && (tag.record == nullptr || !sameRecord(*was, *tag.record))) tag.was = was;
        if (tag.record == nullptr && tag.was == nullptr) continue;
        tag.name = pageText(md3::nameOf((tag.record != nullptr ? tag.record : tag.was)->name));
        tags.push_back(std::move(tag));
    }
    return tags;
}

// The three views and the surfaces' table, in a block that the caller ends
// after the tags' table; the card's silhouette from the same edges.
void appendViewsAndSurfaces(std::string& out, const tree::ModelCheck& check, const SideRecords& records,
                            const Stale& stale, const std::string& boundsName, const std::string& tagName,
                            const Frame& frame, const std::vector<ShownTag>& tags, WireframeScratch& scratch,
                            CardDrawing& card) {
    const md3::Model& model = check.model;
    const sidefile::BoundsFile& bounds = records.bounds;
    out += "<p class=\"note\">" +
           plural(static_cast<std::size_t>(std::max(0, bounds.header.numOfObjects)), "surface", "surfaces");
    out +=
        ", " + plural(static_cast<std::size_t>(std::max(0, bounds.header.numOfTags)), "tag", "tags") + " in each frame";
    if (bounds.header.numOfObjects < 0 || bounds.header.numOfTags < 0) {
        out += " (the model&#39;s header gives a negative count)";
    }
    out += "</p>";
    const ModelEdges edges = chooseEdges(surfacesOf(model), scratch, kEdgeBudget, kCardEdgeBudget, &card.silhouette);
    out += "<div class=\"mv\"><div class=\"vs\">";
    appendViews(out, frame, bounds, stale, tags, edges, scratch);
    // The tables go beside the views where the window has room, else below.
    out += "</div><div class=\"tb\">";
    if (stale.boxes != nullptr || stale.tags != nullptr) {
        out +=
            "<p class=\"note\">Dashed in the views: what the stale side file holds, where it differs from "
            "the model.</p>";
    }
    if (edges.thinned) {
        // Not every edge is drawn: say how many are, which may be fewer than
        // the budget.
        out += "<p class=\"note\">Wireframe thinned: " + grouped(edges.edges) +
               " of the model&#39;s edges drawn, chosen evenly over its " +
               plural(edges.triangles, "triangle", "triangles") + ".</p>";
    }
    appendSurfaceTable(out, valuesFrom(check.bounds, boundsName, stale.boxes != nullptr ? stale.boxesFile : ""), bounds,
                       stale, model, sizeOfPictures(frame));
    if (records.haveTagFile && !sameTags(bounds.tags, records.tagFile.tags)) {
        out += "<p class=\"note\"><span class=\"n\">" + pageName(tagName) +
               "</span> holds other tags than <span class=\"n\">" + pageName(boundsName) +
               "</span> (the model&#39;s header points the tag tool elsewhere); these are those of <span "
               "class=\"n\">" +
               pageName(boundsName) + "</span>.</p>";
    }
}

// What the card frames and draws: the silhouette (already chosen), the
// boxes, and the tags where there are no boxes.
void takeCard(CardDrawing& card, const sidefile::BoundsFile* bounds, const std::vector<ShownTag>& tags) {
    if (bounds != nullptr) {
        const std::size_t boxes = std::min(bounds->objects.size(), kShownSurfaces);
        card.boxes.assign(bounds->objects.begin(), bounds->objects.begin() + static_cast<std::ptrdiff_t>(boxes));
    }
    for (const sidefile::ObjectBounds& box : card.boxes) {
        card.extent.add(box.mins);
        card.extent.add(box.maxs);
    }
    for (const md3::Vector3& point : card.silhouette.points) card.extent.add(point);
    if (!card.boxes.empty()) return;
    for (const ShownTag& tag : tags) {
        if (tag.record == nullptr) continue;
        card.tags.push_back(*tag.record);
        card.extent.add(tag.record->origin);
    }
}

}  // namespace

SectionFound appendSection(std::string& out, const std::string& anchor, const tree::ModelCheck& check,
                           WireframeScratch& scratch, CardDrawing& card) {
    const std::string& name = check.name;
    const md3::Model& model = check.model;
    const std::string boundsName = sidefile::sideFileName(name, "bounds");
    const std::string tagName = sidefile::sideFileName(name, "tag");

    out += "<section id=\"" + anchor + "\"><h2 class=\"n\">" + pageName(check.path) + "</h2>";

    std::string marks;
    SectionFound found;
    found.outOfDate = appendSideStates(out, marks, check, boundsName, tagName);
    found.refused = appendRefusals(out, marks, check);
    card.anchor = anchor;
    card.name = name;
    card.path = check.path;
    card.marks = marks;

    std::string staleProblems;
    const SideRecords records = readBack(check, staleProblems);
    if (!check.bounds.outcome.refused() && !records.haveBounds) {
        out += "<p class=\"bad\">The bounds file cannot be read: " + pageText(records.boundsProblem) + "</p>";
    }
    out += staleProblems;
    const Stale stale = staleOf(records, boundsName, tagName);
    const std::vector<md3::Md3Tag>* tagRecords = nullptr;
    const tree::ToolCheck* tagTool = nullptr;
    const std::string* tagSource = nullptr;
    std::vector<ShownTag> tags = shownTags(records, stale, boundsName, tagName, tagRecords, check, tagTool, tagSource);

    // The model's size, for the numbers: what its views frame, or without
    // them, what its tags span.
    double size = 0;
    if (records.haveBounds) {
        const Frame frame(extentOfPictures(records.bounds, stale, model, tags));
        size = sizeOfPictures(frame);
        appendViewsAndSurfaces(out, check, records, stale, boundsName, tagName, frame, tags, scratch, card);
        takeCard(card, &records.bounds, tags);
    } else {
        for (ShownTag& tag : tags) tag.why = "not drawn: extentgen refuses the model";
        Extent spanned;
        for (const ShownTag& tag : tags) {
            if (tag.record != nullptr) spanned.add(tag.record->origin);
        }
        for (int axis = 0; axis < 3; ++axis) size = std::max(size, static_cast<double>(spanned.span(axis)));
        takeCard(card, nullptr, tags);
    }
    if (tagRecords != nullptr) {
        appendTagTable(out, valuesFrom(*tagTool, *tagSource, stale.tags != nullptr ? stale.tagsFile : ""), stale,
                       *tagRecords, tags, size);
    }
    if (records.haveBounds) out += "</div></div>";
    out += "</section>\n";
    return found;
}

}  // namespace sideview

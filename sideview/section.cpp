#include "sideview/section.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/quoted_name.h"
#include "sidefile/records.h"
#include "sidefile/side_file_reader.h"
#include "sideview/html_text.h"
#include "sideview/numbers.h"
#include "sideview/pictures.h"
#include "sideview/sheet.h"
#include "sideview/tables.h"
#include "sideview/views.h"

namespace sideview {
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
    if (!check.bounds.outcome.refused()) {
        records.haveBounds =
            sidefile::readBoundsFile(check.bounds.outcome.bytes.data(), check.bounds.outcome.bytes.size(),
                                     records.bounds, &records.boundsProblem) == sidefile::ReadError::None;
    }
    records.haveTagFile = !check.tag.outcome.refused() &&
                          sidefile::readTagFile(check.tag.outcome.bytes.data(), check.tag.outcome.bytes.size(),
                                                records.tagFile) == sidefile::ReadError::None;
    return records;
}

// The reasons the tools refuse the model, in their own words, and its mark
// for the sheet. True when one does.
bool appendRefusals(std::string& out, std::string& marks, const tree::ModelCheck& check) {
    std::string refusedBy;
    for (const tree::ToolCheck* tool : check.tools()) {
        const sidefile::Outcome& outcome = tool->outcome;
        if (!outcome.refused()) continue;
        out += "<p class=\"bad\">";
        out += tool->tool->name;
        out += " refuses this model: <span class=\"n\">" +
               pageText(outcome.refusal.with(platform::quotedName(check.name))) + "</span>";
        if (!outcome.reason.empty()) out += ": " + pageText(outcome.reason);
        out += "</p>";
        refusedBy += refusedBy.empty() ? tool->tool->name : std::string(" and ") + tool->tool->name;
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

// Whether two files hold the same tag records, byte for byte.
bool sameTags(const std::vector<md3::Md3Tag>& a, const std::vector<md3::Md3Tag>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

// The three views and the surfaces' table, in a block that the caller ends
// after the tags' table.
void appendViewsAndSurfaces(std::string& out, const md3::Model& model, const SideRecords& records,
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
    appendViews(out, frame, bounds, tags, edges, scratch);
    // The tables go beside the views where the window has room, else below.
    out += "</div><div class=\"tb\">";
    if (edges.thinned) {
        // Not every edge is drawn: say how many are, which may be fewer than
        // the budget.
        out += "<p class=\"note\">Wireframe thinned: " + grouped(edges.edges) +
               " of the model&#39;s edges drawn, chosen evenly over its " +
               plural(edges.triangles, "triangle", "triangles") + ".</p>";
    }
    appendSurfaceTable(out, boundsName, bounds, model, sizeOfPictures(frame));
    if (records.haveTagFile && !sameTags(bounds.tags, records.tagFile.tags)) {
        out += "<p class=\"note\"><span class=\"n\">" + pageText(tagName) +
               "</span> holds other tags than <span class=\"n\">" + pageText(boundsName) +
               "</span> (the model&#39;s header points the tag tool elsewhere); these are those of <span "
               "class=\"n\">" +
               pageText(boundsName) + "</span>.</p>";
    }
}

}  // namespace

SectionFound appendSection(std::string& out, std::string& sheet, std::size_t id, const tree::ModelCheck& check,
                           WireframeScratch& scratch) {
    const std::string& name = check.name;
    const md3::Model& model = check.model;
    const std::string boundsName = sidefile::sideFileName(name, "bounds");
    const std::string tagName = sidefile::sideFileName(name, "tag");

    out += "<section id=\"m";
    appendInt(out, static_cast<long long>(id));
    out += "\"><h2 class=\"n\">" + pageText(check.path) + "</h2>";

    std::string marks;
    SectionFound found;
    found.outOfDate = appendSideStates(out, marks, check, boundsName, tagName);
    found.refused = appendRefusals(out, marks, check);

    const SideRecords records = readBack(check);
    if (!check.bounds.outcome.refused() && !records.haveBounds) {
        out += "<p class=\"bad\">The bounds file cannot be read: " + pageText(records.boundsProblem) + "</p>";
    }
    const std::vector<md3::Md3Tag>* tagRecords = nullptr;
    const std::string* tagSource = nullptr;
    std::vector<ShownTag> tags = shownTags(records, boundsName, tagName, tagRecords, tagSource);

    // The model's size, for the numbers: what its views frame, or without
    // them, what its tags span.
    double size = 0;
    if (records.haveBounds) {
        const Frame frame(extentOfPictures(records.bounds, model, tags));
        size = sizeOfPictures(frame);
        appendViewsAndSurfaces(out, model, records, boundsName, tagName, frame, tags, scratch);
        appendCard(sheet, id, check, marks, &records.bounds, &frame);
    } else {
        for (ShownTag& tag : tags) tag.why = "not drawn: extentgen refuses the model";
        Extent spanned;
        for (const ShownTag& tag : tags) spanned.add(tag.record->origin);
        for (int axis = 0; axis < 3; ++axis) size = std::max(size, static_cast<double>(spanned.span(axis)));
        appendCard(sheet, id, check, marks, nullptr, nullptr);
    }
    if (tagRecords != nullptr) appendTagTable(out, *tagSource, *tagRecords, tags, size);
    if (records.haveBounds) out += "</div></div>";
    out += "</section>\n";
    return found;
}

}  // namespace sideview

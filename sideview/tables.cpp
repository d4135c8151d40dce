/*
 * Writes the tables of a model's section as HTML appended to the caller's string. Small helpers
 * write single cells and whole rows; the two table functions pair what the tools give now with
 * what a stale file holds, and choose for each pair one row or two. A null pointer carries meaning
 * throughout: no other value to compare with, no column for the source, or no model to count from.
 * The state list also fills the marks that the model's card shows later.
 */
#include "sideview/tables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <tuple>

#include "md3/float_text.h"
#include "sideview/html_text.h"
#include "sideview/look.h"
#include "sideview/numbers.h"
#include "sideview/pictures.h"

namespace sideview {
namespace {

using md3::Vector3;

// A value exactly as the file holds it: the shortest text that reads back
// as the same float.
std::string exactly(float value) {
    // Infinities and NaN go through the project's own float text. For the rest, to_chars without a
    // format gives the shortest text that reads back the same, far less than 64 characters, and
    // writes no terminating zero, so the string ends at the returned pointer.
    if (!std::isfinite(value)) return md3::formatFloat(value);
    char text[64];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

// Compares bits, not numbers: 0 and -0 differ, and a NaN equals a NaN of the same bits, so an
// unchanged NaN is not marked.
bool sameValue(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A table cell of three values, at the scale of `size`, with their exact
// values as its tooltip; each that is not as in `other` (where there is
// one) marked.
void appendNumbers(std::string& out, const Vector3& v, double size, const Vector3* other = nullptr) {
    out += "<td title=\"" + exactly(v.x) + " " + exactly(v.y) + " " + exactly(v.z) + "\">";
    const float values[3] = {v.x, v.y, v.z};
    // The zeros only fill the array when there is no other vector; differs is false then, whatever
    // the values are.
    const float others[3] = {other ? other->x : 0, other ? other->y : 0, other ? other->z : 0};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) out += ' ';
        const bool differs = other != nullptr && !sameValue(values[i], others[i]);
        if (differs) out += "<mark>";
        out += atScale(values[i], size);
        if (differs) out += "</mark>";
    }
    out += "</td>";
}

// A name's cell, marked where it is not as `other`'s.
void appendNameCell(std::string& out, const char (&name)[md3::kNameSize], const char* other) {
    // The whole fixed-size field is compared, bytes after a terminating zero included, so two
    // names that read alike can still be marked. `other` must point at a full field of kNameSize
    // bytes.
    const bool differs = other != nullptr && std::memcmp(name, other, md3::kNameSize) != 0;
    out += differs ? "<td class=\"n\"><mark>" : "<td class=\"n\">";
    appendName(out, md3::nameOf(name));
    out += differs ? "</mark></td>" : "</td>";
}

// The cell that says where a row's values come from, in a table that shows
// a stale file beside the model.
void appendFrom(std::string& out, const std::string& from) {
    out += "<td class=\"fr\">";
    appendName(out, from);
    out += "</td>";
}

// Where a side file stands, in sidecheck's word for it and then in plain
// words, and the state it is shown as: a model that the tool refuses, with
// no side file where none is wanted, is shown as refused.
std::string sideStateText(const tree::SideFileCheck& side, const sidefile::Outcome& outcome, const char* tool,
                          const StateLook*& look) {
    // A current side file can also mean that the tool refuses the model and rightly has no file
    // there, so the outcome decides between the two looks. The look is set on every path before
    // the text is returned.
    if (side.state == tree::SideState::Current) {
        look = outcome.refused() ? &lookOf(tree::Problem::Refused) : &currentLook();
        return outcome.refused() ? "none: refused: " + outcome.reason : "current";
    }
    look = &lookOf(tree::problemOf(side.state));
    std::string text = tree::problemWord(tree::problemOf(side.state));
    switch (side.state) {
    case tree::SideState::Missing:
        return text + ": " + tool + " would write one";
    case tree::SideState::Stale:
        return text + ": not what " + tool + " would write now";
    case tree::SideState::Unexpected:
        return text + ": " + tool + " writes none for this model";
    case tree::SideState::Blocked:
        return text + ": " + side.reason;
    case tree::SideState::Shared:
        return text + ": another model in this folder has a side file of the same name";
    // Current has returned above; its case keeps the switch naming each state without a default.
    case tree::SideState::Current:
        break;
    }
    return text;
}

// A row of a stale file comes with a null model: it gets no colour swatch and its count cells stay
// empty, since the file's boxes are not the model's surfaces. The values are marked only where
// `other` is given.
void appendSurfaceRow(std::string& out, std::size_t index, const sidefile::ObjectBounds& box, const md3::Model* model,
                      const std::string* from, const sidefile::ObjectBounds* other, double size) {
    out += "<tr><td>";
    if (model != nullptr) appendSwatch(out, index);
    out += "</td>";
    appendNameCell(out, box.name, other != nullptr ? other->name : nullptr);
    if (from != nullptr) appendFrom(out, *from);
    out += "<td class=\"r\">";
    // Box `index` is taken to belong to the model's object of the same index; a box past the last
    // object gets empty cells. A negative count is shown as 0, as the cast to an unsigned type
    // would make it a huge number.
    if (model != nullptr && index < model->objects.size())
        out += grouped(static_cast<std::size_t>(std::max(0, model->objects[index].numOfVertices)));
    out += "</td><td class=\"r\">";
    if (model != nullptr && index < model->objects.size())
        out += grouped(static_cast<std::size_t>(std::max(0, model->objects[index].numOfTriangles)));
    out += "</td>";
    appendNumbers(out, box.mins, size, other != nullptr ? &other->mins : nullptr);
    appendNumbers(out, box.maxs, size, other != nullptr ? &other->maxs : nullptr);
    out += "</tr>";
}

void appendTagRow(std::string& out, const md3::Md3Tag& tag, const std::string* from, const md3::Md3Tag* other,
                  const char* why, double size) {
    out += "<tr>";
    appendNameCell(out, tag.name, other != nullptr ? other->name : nullptr);
    if (from != nullptr) appendFrom(out, *from);
    appendNumbers(out, tag.origin, size, other != nullptr ? &other->origin : nullptr);
    // The axes are directions, of length 1 in a sound tag.
    for (int axis = 0; axis < 3; ++axis) {
        // The copy lives through the call below, which takes its address. Axes are written at
        // scale 1 and not at the model's size, which could round a direction's parts too coarsely.
        const Vector3 otherAxis = other != nullptr ? axisOf(*other, axis) : Vector3();
        appendNumbers(out, axisOf(tag, axis), 1, other != nullptr ? &otherAxis : nullptr);
    }
    out += "<td>";
    out += why;
    out += "</td></tr>";
}

}  // namespace

bool appendSideStates(std::string& out, std::string& marks, const tree::ModelCheck& check,
                      const std::string& boundsName, const std::string& tagName) {
    bool any = false;
    out += "<ul class=\"sf\">";
    // The pairs hold pointers into `check` and to the two names, so nothing large is copied;
    // bounds come first, then tags.
    for (const auto& [tool, sideName] :
         {std::make_pair(&check.bounds, &boundsName), std::make_pair(&check.tag, &tagName)}) {
        const StateLook* look = nullptr;
        const std::string state = sideStateText(tool->side, tool->outcome, tool->tool->name, look);
        out += "<li class=\"";
        out += look->cssClass;
        out += "\"><span class=\"n\">" + pageName(*sideName) + "</span>: " + pageText(state) + "</li>";
        // A refused model with no file counts as Current here: the list shows it as refused, but
        // it adds no mark and does not make the result true.
        if (tool->side.state != tree::SideState::Current) {
            any = true;
            // Each mark starts with a space, which the card relies on: it drops the first
            // character and writes the rest as it is.
            marks += " <span class=\"";
            marks += look->cssClass;
            marks += "\"><span class=\"n\">" + pageText(*sideName) + "</span> " +
                     tree::problemWord(tree::problemOf(tool->side.state)) + "</span>";
        }
    }
    out += "</ul>";
    return any;
}

std::string valuesFrom(const tree::ToolCheck& tool, const std::string& sideFile, const std::string& staleFile) {
    // The result is markup with its names already escaped, and the tables put it into their
    // captions unchanged, so it must not be escaped again.
    const std::string file = "<span class=\"n\">" + pageName(sideFile) + "</span>";
    if (!staleFile.empty()) {
        return std::string("as ") + tool.tool->name + " would write them now, and as <span class=\"n\">" +
               pageName(staleFile) + "</span> has them where it differs (marked)";
    }
    if (tool.side.state == tree::SideState::Current) return "as " + file + " has them";
    return std::string("as ") + tool.tool->name + " would write them to " + file;
}

void appendSurfaceTable(std::string& out, const std::string& from, const sidefile::BoundsFile& bounds,
                        const Stale& stale, const md3::Model& model, double size) {
    const std::size_t shown = std::min(bounds.objects.size(), kShownSurfaces);
    // Both lists are cut at the same limit, and a file with more boxes than the model still gets
    // its rows: with 2 boxes now and 3 in the stale file, the loop below runs 3 times and the
    // third has only `was`.
    const std::size_t staleShown = stale.boxes != nullptr ? std::min(stale.boxes->size(), kShownSurfaces) : 0;
    if (shown == 0 && staleShown == 0) return;
    out += "<table><caption>Surfaces, " + from + "</caption><tr><th></th><th>surface</th>";
    if (stale.boxes != nullptr) out += "<th>values</th>";
    out += "<th>vertices</th><th>triangles</th><th>mins (x y z)</th><th>maxs (x y z)</th></tr>";
    const std::string model_ = "model", unchanged = "unchanged";
    for (std::size_t i = 0; i < std::max(shown, staleShown); ++i) {
        const sidefile::ObjectBounds* now = i < shown ? &bounds.objects[i] : nullptr;
        const sidefile::ObjectBounds* was = i < staleShown ? &(*stale.boxes)[i] : nullptr;
        // Without a stale file staleShown is 0, so the loop ends at `shown` and `now` is set.
        if (stale.boxes == nullptr) {
            appendSurfaceRow(out, i, *now, &model, nullptr, nullptr, size);
        } else if (now != nullptr && was != nullptr && sameRecord(*now, *was)) {
            appendSurfaceRow(out, i, *now, &model, &unchanged, nullptr, size);
        } else {
            // Each row is given the other as its comparison, so a difference is marked in both.
            // Where one side has no box at this index, the other's row stands alone, unmarked.
            if (now != nullptr) appendSurfaceRow(out, i, *now, &model, &model_, was, size);
            if (was != nullptr) appendSurfaceRow(out, i, *was, nullptr, &stale.boxesFile, now, size);
        }
    }
    out += "</table>";
    // Counts only the tool's boxes left out, not those of the stale file.
    if (bounds.objects.size() > shown) {
        out += "<p class=\"note\">and " + plural(bounds.objects.size() - shown, "more surface", "more surfaces") +
               ", not drawn and not listed</p>";
    }
}

void appendTagTable(std::string& out, const std::string& from, const Stale& stale,
                    const std::vector<md3::Md3Tag>& records, const std::vector<ShownTag>& tags, double size) {
    if (tags.empty()) return;
    const bool withStale = stale.tags != nullptr;
    out += "<table><caption>Tags of the first frame, " + from + "</caption><tr><th>tag</th>";
    if (withStale) out += "<th>values</th>";
    out +=
        "<th>origin (x y z)</th><th class=\"x\">x axis</th><th class=\"y\">y axis</th><th class=\"z\">z "
        "axis</th><th></th></tr>";
    const std::string model = "model", unchanged = "unchanged";
    std::size_t listed = 0;
    // Each entry needs a record, a stale tag or both. With a stale file, an entry without `was` is
    // one that did not change; without such a file, the record must be set.
    for (const ShownTag& tag : tags) {
        if (tag.record != nullptr) ++listed;
        if (!withStale) {
            appendTagRow(out, *tag.record, nullptr, nullptr, tag.why, size);
        } else if (tag.was == nullptr) {
            appendTagRow(out, *tag.record, &unchanged, nullptr, tag.why, size);
        } else {
            if (tag.record != nullptr) appendTagRow(out, *tag.record, &model, tag.was, tag.why, size);
            // The reason is written once for a pair, in the model's row; the stale row carries it
            // only when it stands alone.
            appendTagRow(out, *tag.was, &stale.tagsFile, tag.record, tag.record != nullptr ? "" : tag.why, size);
        }
    }
    out += "</table>";
    // Entries found only in the stale file were not counted as listed: with 20 records and 18
    // entries, 2 of them stale only, 16 are listed and the note says 4 more.
    if (records.size() > listed) {
        out += "<p class=\"note\">and " + plural(records.size() - listed, "more tag", "more tags") +
               ", not drawn and not listed</p>";
    }
}

}  // namespace sideview

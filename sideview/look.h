// How the preview page looks: its style sheet and the colours of what its
// pictures draw.
#pragma once

#include <cstddef>
#include <string>

#include "tree/findings.h"

namespace sideview {

// The page's style sheet, for its <style> element.
extern const char* const kStyle;

// How the page shows where a side file or a model stands: in a colour of
// its own for each state, so that no problem looks like a current file, and
// a legend that says what each colour means.
struct StateLook {
    const char* colour;    // of its text
    const char* meaning;   // for the legend
    const char* cssClass;  // "s-missing"
};
// A side file as the tools leave it, and a model whose side files all are.
const StateLook& currentLook();
// Each kind of problem sidecheck reports.
const StateLook& lookOf(tree::Problem problem);
// The style sheet's rules for the states' classes.
void appendStateStyles(std::string& out);
// The legend: each state in its colour, with what it means: current, and
// each kind of problem that `shown` marks (those the page has).
void appendLegend(std::string& out, const bool (&shown)[tree::kProblemKinds]);

// The colour of surface `index`'s box and its dash pattern (empty for a
// solid line): eight colours, then the same with dashes.
const char* surfaceColour(std::size_t index);
const char* surfaceDashes(std::size_t index);
// The colours of a tag's x, y and z axis.
constexpr const char* kAxisColours[3] = {"#e00000", "#00a000", "#0060ff"};
// The background of a view.
constexpr const char* kViewBackground = "#fcfbf7";

}  // namespace sideview

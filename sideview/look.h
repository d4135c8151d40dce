// How the preview page looks: its style sheet and the colours of what its
// pictures draw.
#pragma once

#include <cstddef>

namespace sideview {

// The page's style sheet, for its <style> element.
extern const char* const kStyle;

// The colour of surface `index`'s box and its dash pattern (empty for a
// solid line): eight colours, then the same with dashes.
const char* surfaceColour(std::size_t index);
const char* surfaceDashes(std::size_t index);
// The colours of a tag's x, y and z axis.
constexpr const char* kAxisColours[3] = {"#e00000", "#00a000", "#0060ff"};
// The background of a view.
constexpr const char* kViewBackground = "#fcfbf7";

}  // namespace sideview

// The SVG elements of the preview page, written as text.
//
// Every element of the page's pictures is written here, so that whatever an
// attribute's value or an element's text holds (a name from a model, above
// all) passes through the page's own escaping (sideview/html_text.h): it
// can neither leave its attribute nor start an element. Numbers are written
// as the rest of the page writes them: whole numbers as they are, and
// coordinates of the pictures rounded to whole view units.
//
//   Svg svg(out);
//   svg.start("circle").attr("class", "p").attr("r", 6).attr("cx", u).attr("cy", v).end();
//
// writes <circle class="p" r="6" cx="12" cy="34"/>. An element's start tag
// takes attributes until the element has content (text, or an element
// started in it); an element that ends without content ends its start tag
// with "/>".
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "sideview/html_text.h"

namespace sideview {

// The data of a path (its d attribute): commands with their coordinates,
// each rounded to whole view units, and pieces of path data as they are.
class PathData {
public:
    // A command and its coordinates: to('M', 12, 34) is "M12 34", to('h', 16)
    // is "h16".
    PathData& to(char command, double x);
    PathData& to(char command, double x, double y);
    // Path data as it is: "Z", "l14 14m0-14l-14 14".
    PathData& then(const char* data);

    const std::string& text() const { return text_; }

private:
    std::string text_;
};

class Svg {
public:
    // Writes at the end of `out`.
    explicit Svg(std::string& out) : out_(out) {}

    // Starts element `name` (a name of SVG, not from outside) in the one
    // started last, if any.
    Svg& start(const char* name);
    // An attribute of the element just started: text, a whole number, a
    // coordinate in whole view units, the data of a path, or whole numbers
    // apart ("0 0 600 600").
    Svg& attr(const char* name, const std::string& value);
    Svg& attr(const char* name, const char* value);
    Svg& attr(const char* name, int value);
    Svg& attr(const char* name, double coordinate);
    Svg& attr(const char* name, const PathData& path) { return attr(name, path.text()); }
    Svg& attr(const char* name, std::initializer_list<int> values);
    // Text in the element started last; with `maxCharacters`, cut as
    // appendText cuts it.
    Svg& text(const std::string& bytes, std::size_t maxCharacters = kWhole);
    // Ends the element started last.
    Svg& end();

private:
    // Ends the start tag of the element started last, where it is open.
    void content();

    std::string& out_;
    std::vector<const char*> open_;  // the elements started and not ended, innermost last
    bool startTagOpen_ = false;
};

}  // namespace sideview

/*
 * Builds SVG text by appending to a string the caller owns. Svg keeps a stack of the elements not
 * yet ended, and one flag that tells whether the innermost start tag can still take attributes.
 * The attr overloads turn their values into text and meet in the string one, which escapes it.
 * Calls must nest: attributes straight after start, before any content, and one end for each
 * start.
 */
#include "sideview/svg.h"

#include <algorithm>
#include <cmath>

#include "sideview/numbers.h"
#include "sideview/views.h"

namespace sideview {
namespace {

// A coordinate of the pictures: rounded to a whole unit, and far outside a
// view held at a distance, which the view clips all the same.
void appendUnit(std::string& out, double value) {
    appendInt(out, std::lround(std::min(std::max(value, -4.0 * kViewUnits), 5.0 * kViewUnits)));
}

}  // namespace

PathData& PathData::to(char command, double x) {
    text_ += command;
    appendUnit(text_, x);
    return *this;
}

PathData& PathData::to(char command, double x, double y) {
    to(command, x);
    text_ += ' ';
    appendUnit(text_, y);
    return *this;
}

PathData& PathData::then(const char* data) {
    text_ += data;
    return *this;
}

Svg& Svg::start(const char* name) {
    content();
    out_ += '<';
    out_ += name;
    // The pointer is kept, not the characters, so the name must live until the matching end(), as
    // a string literal does.
    open_.push_back(name);
    startTagOpen_ = true;
    return *this;
}

// Every attribute is written here, its value escaped as page text.
Svg& Svg::attr(const char* name, const std::string& value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    appendText(out_, value);
    out_ += '"';
    return *this;
}

Svg& Svg::attr(const char* name, const char* value) { return attr(name, std::string(value)); }

Svg& Svg::attr(const char* name, int value) {
    std::string text;
    appendInt(text, value);
    return attr(name, text);
}

Svg& Svg::attr(const char* name, double coordinate) {
    std::string text;
    appendUnit(text, coordinate);
    return attr(name, text);
}

Svg& Svg::attr(const char* name, std::initializer_list<int> values) {
    std::string text;
    for (int value : values) {
        if (!text.empty()) text += ' ';
        appendInt(text, value);
    }
    return attr(name, text);
}

Svg& Svg::text(const std::string& bytes, std::size_t maxCharacters) {
    content();
    appendText(out_, bytes, maxCharacters);
    return *this;
}

Svg& Svg::end() {
    // Content clears the flag, so here a set flag means an empty element. Once a child has ended,
    // the flag is clear and its parent gets a full end tag.
    if (startTagOpen_) {
        out_ += "/>";
        startTagOpen_ = false;
    } else {
        out_ += "</";
        out_ += open_.back();
        out_ += '>';
    }
    open_.pop_back();
    return *this;
}

void Svg::content() {
    if (!startTagOpen_) return;
    out_ += '>';
    startTagOpen_ = false;
}

}  // namespace sideview

// Names as text of the preview page. File names, surface names and tag names
// come from outside: any bytes at all. Here they become text that a browser
// shows as characters and never reads as markup, whatever they hold:
//   - the five characters that mean something in HTML (& < > " ') become
//     character references, so a name can neither open nor close an element
//     nor leave an attribute value;
//   - bytes that are not UTF-8 (a stray byte, an overlong or cut-short
//     sequence, an encoded surrogate, a value past U+10FFFF), and control
//     characters (U+0000 to U+001F, U+007F to U+009F), become U+FFFD, one for
//     each byte that is not part of a valid character, so that the page is
//     UTF-8 throughout, as it declares;
//   - characters that change the direction of text (U+202E and the like)
//     are shown as \uXXXX instead of acting, so no name reorders what it
//     shows.
// The result is safe in element content and in a quoted attribute value, in
// HTML and in inline SVG alike.
#pragma once

#include <cstddef>
#include <string>

namespace sideview {

constexpr std::size_t kWhole = static_cast<std::size_t>(-1);

// Appends `bytes` to `out` as page text. With `maxCharacters`, a name longer
// than that is cut after as many characters and ends in "…".
void appendText(std::string& out, const std::string& bytes, std::size_t maxCharacters = kWhole);

std::string pageText(const std::string& bytes, std::size_t maxCharacters = kWhole);

// Appends a name (of a file, a path, a surface or a tag) as page text that
// a browser keeps whole as far as it can: where it must wrap the name, it
// wraps it after a '_', '/', '.' or '\\' (a <wbr> stands there) before
// anywhere else, so "tag_weapon" wraps as "tag_" and "weapon", never within
// a word.
void appendName(std::string& out, const std::string& bytes);
std::string pageName(const std::string& bytes);

}  // namespace sideview

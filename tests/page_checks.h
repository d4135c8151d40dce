// Checks of the preview page's markup that do not need a browser: the page
// is made only of the elements and attributes that sideview writes, every
// element is closed in the order it was opened, text holds no markup, and
// the whole page is UTF-8. A name that got into the page as markup (a
// <script>, an attribute that runs code, an </svg> that ends a picture early)
// breaks one of these.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace md3test {

// What is wrong with the page, one sentence per fault; none for a sound page.
std::vector<std::string> pageFaults(const std::string& page);

// True when `text` is UTF-8 throughout: shortest forms, no surrogate, nothing
// past U+10FFFF.
bool isUtf8(const std::string& text);

// How often `text` occurs in `page`.
std::size_t occurrences(const std::string& page, const std::string& text);

}  // namespace md3test

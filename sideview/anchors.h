// The anchors of the page's sections, made from their models' paths, so
// that a link to a model (page.html#m-models/players/sarge/upper.md3) is the
// same in every page that shows the model by that path, whatever else the
// page shows, and can be sent to someone.
//
// An anchor is "m-" and the path's bytes: letters, digits, '-', '.' and '_'
// as they are, a folder separator as '/', every other byte as '~' and its
// two hex digits ("a b" is "a~20b"), so that any name gives an anchor that
// is plain ASCII, needs no escape in an id or a link, and two paths give
// one anchor only where the system takes them for one path ("a\\b.md3" and
// "a/b.md3" on Windows). Where the page shows one path more than once (a folder
// named twice), the later sections' anchors end in "~~2", "~~3" and so on:
// the escapes never put two '~' side by side.
#pragma once

#include <map>
#include <set>
#include <string>

namespace sideview {

// The anchor the model at `path` has in any page.
std::string anchorOf(const std::string& path);

// The anchors of one page's sections.
class Anchors {
public:
    // The anchor of the next section, of the model at `path`: anchorOf(path),
    // or, where the page has it already, that with a count after it.
    const std::string& add(const std::string& path);
    // The anchor of the first section of the model at `path`, or null when
    // the page has none.
    const std::string* find(const std::string& path) const;

private:
    std::map<std::string, std::string> first_;  // a path: its first section's anchor
    std::set<std::string> used_;
    std::string last_;
};

}  // namespace sideview

/*
 * Checks that an HTML page is well formed within a small fixed vocabulary of elements, attributes
 * and character references. A Checker first walks the whole page for valid UTF-8 and control
 * characters, then reads it again from behind the doctype, handing each < to tag and each & to
 * reference. These share one reading position, a stack of open elements and a fault list. Reading
 * stops at the first fault, so the result holds one entry at most, and an empty list means that
 * the page passed.
 */
#include "tests/page_checks.h"

#include <cstring>
#include <set>

namespace md3test {
namespace {

// Names match exactly, capitals included, so a page that starts to use another element needs it
// added here.
const std::set<std::string> kElements = {
    "html", "head",    "meta",    "title", "style", "body",  "header",  "h1",     "h2",         "p",
    "b",    "main",    "section", "ul",    "li",    "span",  "div",     "figure", "figcaption", "svg",
    "rect", "path",    "circle",  "g",     "text",  "table", "caption", "tr",     "th",         "td",
    "nav",  "details", "summary", "ol",    "a",     "h3",    "mark",    "wbr",    "title"};
const std::set<std::string> kAttributes = {
    "charset", "http-equiv", "content", "name", "lang",       "class", "id",     "href",
    "width",   "height",     "viewBox", "role", "aria-label", "fill",  "stroke", "stroke-dasharray",
    "d",       "r",          "cx",      "cy",   "x",          "y",     "open",   "text-anchor",
    "title"};
// The semicolon is part of each entry, so "&amp" alone fails, as do other references such as
// "&nbsp;".
const char* const kReferences[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"};

// Capitals and the hyphen are needed for viewBox and http-equiv. An exclamation mark is not a name
// character, so "<!--" yields an empty element name and is refused.
bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// The length of the valid UTF-8 character at `at`, 0 when there is none.
std::size_t characterLength(const std::string& text, std::size_t at) {
    // Plain char may be signed, and the comparisons with 0x80 and above need the unsigned value.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    // C0 and C1 could only begin overlong forms, F5 and above would pass U+10FFFF, and 80 to BF
    // can't lead a character.
    std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    const unsigned char second = byte(at + 1);
    // Four leads narrow the range of their second byte: E0 and F0 to shut out overlong forms, ED
    // to shut out surrogates (ED A0 80 would be U+D800), F4 to stay within U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F)) {
        return 0;
    }
    return length;
}

class Checker {
public:
    explicit Checker(const std::string& page) : page_(page) {}

    std::vector<std::string> run() {
        // This pass must come first: in valid UTF-8 all bytes of a longer character are 0x80 or
        // above, so the later byte-by-byte reading can't mistake one for markup.
        for (std::size_t i = 0; i < page_.size();) {
            const std::size_t length = characterLength(page_, i);
            const auto byte = static_cast<unsigned char>(page_[i]);
            if (length == 0) return fault("a byte that is not UTF-8 at " + std::to_string(i));
            if (byte < 0x20 && byte != '\n') return fault("a control character at " + std::to_string(i));
            // C2 80 to C2 9F encode U+0080 to U+009F, the second block of control characters.
            if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(page_[i + 1]) <= 0x9F) {
                return fault("a control character at " + std::to_string(i));
            }
            i += length;
        }
        const std::string start = "<!DOCTYPE html>\n";
        if (page_.compare(0, start.size(), start) != 0) return fault("no <!DOCTYPE html> first");
        at_ = start.size();
        // Each turn has to move at_ forward or record a fault, or the loop would not end.
        while (at_ < page_.size() && faults_.empty()) {
            const char c = page_[at_];
            if (c == '<') {
                tag();
            } else if (c == '&') {
                reference();
            } else if (c == '>') {
                fault("a > in text at " + std::to_string(at_));
            } else {
                ++at_;
            }
        }
        if (faults_.empty() && !open_.empty()) fault("<" + open_.back() + "> is never closed");
        return faults_;
    }

private:
    // Returns the list as well, so that run can record a fault and leave in one statement.
    std::vector<std::string> fault(const std::string& what) {
        faults_.push_back(what);
        return faults_;
    }

    void reference() {
        for (const char* reference : kReferences) {
            if (page_.compare(at_, std::strlen(reference), reference) == 0) {
                at_ += std::strlen(reference);
                return;
            }
        }
        fault("an & that starts no reference the page uses, at " + std::to_string(at_));
    }

    std::string name() {
        const std::size_t from = at_;
        while (at_ < page_.size() && isNameCharacter(page_[at_])) ++at_;
        return page_.substr(from, at_ - from);
    }

    void tag() {
        const std::size_t where = at_++;
        const bool closing = at_ < page_.size() && page_[at_] == '/';
        if (closing) ++at_;
        const std::string element = name();
        if (kElements.count(element) == 0) {
            fault("an element <" + element + "> at " + std::to_string(where));
            return;
        }
        if (closing) {
            if (at_ >= page_.size() || page_[at_] != '>') {
                fault("a closing tag with more in it at " + std::to_string(where));
            } else if (open_.empty() || open_.back() != element) {
                fault("</" + element + "> closes " + (open_.empty() ? "nothing" : "<" + open_.back() + ">") + " at " +
                      std::to_string(where));
            } else {
                // Elements must close in strict reverse order: in "<b><p></b>" the top of the
                // stack is p, so "</b>" is a fault.
                open_.pop_back();
                ++at_;
            }
            return;
        }
        for (;;) {
            if (at_ < page_.size() && page_[at_] == '>') {
                ++at_;
                // These two have no end tag, so they are never pushed on the stack.
                if (element == "meta" || element == "wbr") return;
                if (element == "style") {
                    // The page's own style sheet: raw text up to its end tag.
                    const std::size_t end = page_.find("</style>", at_);
                    if (end == std::string::npos) {
                        fault("<style> is never closed");
                        return;
                    }
                    // 8 is the length of "</style>". The end tag is skipped here, so style never
                    // enters the stack either.
                    at_ = end + 8;
                    return;
                }
                open_.push_back(element);
                return;
            }
            // Any listed element may close itself, but with no space before the slash: after a
            // space an attribute name must follow, so "<path />" is a fault.
            if (page_.compare(at_, 2, "/>") == 0) {
                at_ += 2;
                return;
            }
            if (at_ >= page_.size() || page_[at_] != ' ') {
                fault("a tag <" + element + "> that is not well formed at " + std::to_string(where));
                return;
            }
            ++at_;
            const std::string attribute = name();
            if (kAttributes.count(attribute) == 0) {
                fault("an attribute " + attribute + " at " + std::to_string(where));
                return;
            }
            // The one attribute written without a value; a following "=" fails the check for a
            // space on the next turn.
            if (attribute == "open") continue;
            if (page_.compare(at_, 2, "=\"") != 0) {
                fault("an attribute without a quoted value at " + std::to_string(where));
                return;
            }
            at_ += 2;
            const std::size_t end = page_.find('"', at_);
            if (end == std::string::npos) {
                fault("an attribute value that never ends at " + std::to_string(where));
                return;
            }
            const std::string value = page_.substr(at_, end - at_);
            if (value.find('<') != std::string::npos || value.find('>') != std::string::npos) {
                fault("markup in an attribute value at " + std::to_string(where));
                return;
            }
            // Links must point to a fragment that starts with "#m"; a shorter value compares
            // unequal and is refused too.
            if (attribute == "href" && value.compare(0, 2, "#m") != 0) {
                fault("a link that leaves the page at " + std::to_string(where));
                return;
            }
            for (std::size_t amp = value.find('&'); amp != std::string::npos; amp = value.find('&', amp + 1)) {
                bool known = false;
                for (const char* reference : kReferences)
                    known |= value.compare(amp, std::strlen(reference), reference) == 0;
                if (!known) {
                    fault("an & that starts no reference the page uses, in an attribute at " + std::to_string(where));
                    return;
                }
            }
            at_ = end + 1;
        }
    }

    // Held by reference, so the page has to outlive the Checker.
    const std::string& page_;
    std::size_t at_ = 0;
    std::vector<std::string> open_;
    std::vector<std::string> faults_;
};

}  // namespace

std::vector<std::string> pageFaults(const std::string& page) { return Checker(page).run(); }

bool isUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = characterLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// Counts matches that don't overlap: "aa" occurs once in "aaa". The text must not be empty,
// because the search moves on by its length.
std::size_t occurrences(const std::string& page, const std::string& text) {
    std::size_t count = 0;
    for (std::size_t at = page.find(text); at != std::string::npos; at = page.find(text, at + text.size())) ++count;
    return count;
}

}  // namespace md3test

/*
 * Reads a program's arguments by a table of options and lays the same table out as help text.
 * readCommandLine goes through the words from left to right, finds options by letter or long name
 * and passes them to take, which counts them and stores their values under keyOf, so that both
 * spellings share one entry. The first wrong word ends the reading with a message. optionLines
 * measures the names first to place the help column, then wraps the help to the right of it.
 */
#include "tree/command_line.h"

#include <algorithm>

#include "platform/quoted_name.h"

namespace tree {
namespace {

// The width of --help's lines, and the most that the names of an option may
// take before its help goes on a line of its own.
constexpr std::size_t kWidth = 79;
constexpr std::size_t kNamesMost = 22;

const Option* byLetter(const std::vector<Option>& options, char letter) {
    for (const Option& option : options) {
        if (option.letter != 0 && option.letter == letter) return &option;
    }
    return nullptr;
}

const Option* byName(const std::vector<Option>& options, const std::string& name) {
    for (const Option& option : options) {
        // The null test must come first, as comparing a string with a null pointer is undefined.
        if (option.name != nullptr && name == option.name) return &option;
    }
    return nullptr;
}

// Notes `option` as given, as `spelled`, with `value` for one that takes a
// value. False, with `error`, for a value given twice.
bool take(const Option& option, const std::string& spelled, const std::string& value, CommandLine& line,
          std::string& error) {
    const std::string key = keyOf(option);
    if (option.value != nullptr) {
        // An empty value counts as a missing one, so "--jobs=" and a "--jobs" at the very end give
        // the same message. An option that has a value name must also have needs set, since it is
        // appended here.
        if (value.empty()) {
            error = spelled + " needs " + option.needs;
            return false;
        }
        // emplace does not replace an entry, so the first value stays and the second is an error.
        // "-j 2 --jobs 3" fails as well, because both go under the key "jobs".
        if (!line.values.emplace(key, value).second) {
            error = spelled + " given twice";
            return false;
        }
    }
    // Options without a value may repeat, and count() then tells how often.
    ++line.times[key];
    return true;
}

// `text` broken into lines of at most `width` columns at its spaces (a word
// longer than that stands alone).
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        // Several spaces in a row yield empty words, which are dropped, so they come out as one
        // space.
        if (word.empty()) continue;
        // The 1 is the space before the word. At width 10, "one two" takes 7 columns and "three"
        // would make it 7 + 1 + 5 = 13, so "three" starts a new line.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

std::string keyOf(const Option& option) {
    return option.name != nullptr ? std::string(option.name) : std::string(1, option.letter);
}

int CommandLine::count(const std::string& key) const {
    const auto found = times.find(key);
    return found == times.end() ? 0 : found->second;
}

std::string CommandLine::value(const std::string& key) const {
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
}

// Clears line before it reads, so nothing from an earlier call remains. After a failure, line
// still holds what was read before the wrong word.
bool readCommandLine(const std::vector<std::string>& arguments, const std::vector<Option>& options, CommandLine& line,
                     std::string& error) {
    line = CommandLine();
    bool optionsEnd = false;
    // Starts at 1 to pass over the program's name. The body also moves i on when an option takes
    // the next word as its value.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and an empty word are shorter than two characters and so become paths. After
        // "--" even "-x" is one.
        if (optionsEnd || argument.size() < 2 || argument[0] != '-') {
            line.paths.push_back(argument);
        } else if (argument == "--") {
            optionsEnd = true;
        } else if (argument[1] == '-') {
            // --name, --name=value, --name value
            const std::size_t equals = argument.find('=');
            // Without an equals sign, find gives npos and substr takes the whole word. "--jobs=2"
            // splits into "--jobs" and "2".
            const std::string spelled = argument.substr(0, equals);
            const Option* option = byName(options, spelled.substr(2));
            if (option == nullptr) {
                error = "unknown option " + platform::quotedName(spelled);
                return false;
            }
            std::string value;
            // The sign itself is what counts, so "--update=" is refused for an option without a
            // value even though nothing follows it.
            if (equals != std::string::npos) {
                if (option->value == nullptr) {
                    error = spelled + " takes no value";
                    return false;
                }
                value = argument.substr(equals + 1);
            } else if (option->value != nullptr && i + 1 < arguments.size()) {
                // The next word is taken whatever it looks like, so "--jobs -r" gives the value
                // "-r".
                value = arguments[++i];
            }
            if (!take(*option, spelled, value, line, error)) return false;
        } else {
            // -x, -xyz (bundled), -jN, -j N, -rjN
            for (std::size_t at = 1; at < argument.size(); ++at) {
                const std::string spelled = std::string("-") + argument[at];
                const Option* option = byLetter(options, argument[at]);
                if (option == nullptr) {
                    error = "unknown option " + platform::quotedName(spelled);
                    return false;
                }
                std::string value;
                if (option->value != nullptr) {
                    // The rest of the word is the value if there is any, else the next word: in
                    // "-rj2", r is counted and j takes "2". With neither, the value stays empty
                    // and take reports it.
                    if (at + 1 < argument.size()) {
                        value = argument.substr(at + 1);
                    } else if (i + 1 < arguments.size()) {
                        value = arguments[++i];
                    }
                    // Ends the loop over the letters, as the rest of the word has been used;
                    // otherwise the 2 of "-j2" would be looked up as an option.
                    at = argument.size();
                }
                if (!take(*option, spelled, value, line, error)) return false;
            }
        }
    }
    return true;
}

std::vector<std::string> optionLines(const std::vector<Option>& options) {
    std::vector<std::string> names;
    std::size_t column = 0;
    for (const Option& option : options) {
        // Two spaces stand in for a missing letter and two more for the comma and its space, so
        // long names line up with or without one.
        std::string spelled = option.letter != 0 ? std::string("-") + option.letter : std::string("  ");
        if (option.name != nullptr) spelled += std::string(option.letter != 0 ? ", --" : "  --") + option.name;
        if (option.value != nullptr) spelled += std::string(" ") + option.value;
        names.push_back("  " + spelled);
        // Longer names do not widen the column, so one long option cannot push all the help to the
        // right. With the 2 added below, the column is at most 24, which leaves the help at least
        // 55.
        if (names.back().size() <= kNamesMost) column = std::max(column, names.back().size());
    }
    column += 2;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < options.size(); ++i) {
        std::string first = names[i];
        // Names too wide to leave two spaces get their own line, and the help starts below them at
        // the column. If "  -j, --jobs N" is the widest at 14, the column is 16 and it still fits.
        if (first.size() + 2 > column) {
            lines.push_back(first);
            first.clear();
        }
        first.resize(column, ' ');
        bool firstLine = true;
        for (const std::string& text : wrapped(options[i].help, kWidth - column)) {
            lines.push_back((firstLine ? first : std::string(column, ' ')) + text);
            firstLine = false;
        }
        if (firstLine) lines.push_back(names[i]);
    }
    return lines;
}

}  // namespace tree

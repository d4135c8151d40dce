#include "tree/command_line.h"

#include <algorithm>

#include "platform/quoted_name.h"

namespace tree {

bool readCommandLine(const std::vector<std::string>& arguments, const std::vector<OwnOption>& options,
                     CommandLine& line, std::string& error) {
    line = CommandLine();
    bool optionsEnd = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnd || argument.empty() || argument[0] != '-' || argument == "-") {
            line.paths.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnd = true;
        } else if (argument == "-h" || argument == "--help") {
            line.help = true;
        } else if (argument == "--version") {
            line.version = true;
        } else if (argument == "-r" || argument == "--recursive") {
            line.recursive = true;
        } else {
            const auto option = std::find_if(options.begin(), options.end(), [&argument](const OwnOption& o) {
                return std::find(o.names.begin(), o.names.end(), argument) != o.names.end();
            });
            if (option == options.end()) {
                error = "unknown option " + platform::quotedName(argument);
                return false;
            }
            std::string value;
            const bool takesValue = !option->value.empty();
            if (takesValue) {
                if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
                    error = argument + " needs " + option->value;
                    return false;
                }
                value = arguments[++i];
            }
            if (!line.own.emplace(option->names.front(), value).second && takesValue) {
                error = argument + " given twice";
                return false;
            }
        }
    }
    return true;
}

}  // namespace tree

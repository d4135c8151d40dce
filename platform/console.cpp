#include "platform/console.h"

namespace platform {
namespace {

class StandardConsole : public Console {
public:
    void printOut(const std::string& line) override { platform::printOut(line); }
    void printErr(const std::string& line) override { platform::printErr(line); }
};

}  // namespace

Console& standardConsole() {
    static StandardConsole console;
    return console;
}

}  // namespace platform

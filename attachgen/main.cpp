// attachgen: writes a tag file beside every model of the current directory,
// reports each model on standard output, then waits for a key press.
#include <string>

#include "attachgen/md3_tag_source.h"
#include "platform/console.h"
#include "platform/directory_search.h"
#include "platform/key_wait.h"
#include "sidefile/records.h"

int main() {
    platform::prepareStandardStreams();
    platform::DirectorySearch search;
    std::string found;
    if (!search.first("*.md3", found)) {
        platform::printOut("No Files Found");
        platform::waitForKey();
        return 0;
    }

    attachgen::Md3TagSource source;
    do {
        platform::printOut("File Found: " + found);
        if (source.open(found)) {
            const std::string name = sidefile::sideFileName(found, "tag");
            platform::printOut("Writing Tag File: " + name);
            if (source.writeTagFile(name)) {
                platform::printOut("Tag file created successfully");
            } else {
                platform::printOut("Failed to write tag file");
            }
        } else {
            platform::printOut("Failed to load md3");
        }
        source.close();
    } while (search.next(found));
    search.end();

    platform::waitForKey();
    return 0;
}

// extentgen: writes a bounds file beside every model of the current
// directory. The driver's and the loader's lines go to standard error, the
// bounds file trace to standard output.
#include <string>

#include "extentgen/md3_loader.h"
#include "extentgen/model.h"
#include "platform/console.h"
#include "platform/directory_search.h"
#include "sidefile/records.h"

int main() {
    platform::prepareStandardStreams();
    extentgen::Md3Loader loader;
    platform::DirectorySearch search;
    std::string found;
    if (!search.first("*.md3", found)) {
        platform::printErr("No Files Found");
        return 0;
    }

    do {
        extentgen::Model model;
        platform::printErr("File Found:" + found);
        if (loader.load(model, found)) {
            const std::string path = sidefile::sideFileName(found, "bounds");
            platform::printErr("Writing bounds File:" + path);
            platform::printErr(model.writeBoundsFile(path) ? "Bounds file created successfully"
                                                           : "Failed to write bounds file");
        } else {
            platform::printErr("Failed to load md3");
        }
    } while (search.next(found));
    search.end();
    return 0;
}

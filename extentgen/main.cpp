// extentgen: writes a bounds file beside every model of the current
// directory. The driver's and the loader's lines go to standard error, the
// bounds file trace to standard output.
#include <string>

#include "extentgen/bounds_outcome.h"
#include "platform/console.h"
#include "platform/directory_search.h"
#include "platform/file_source.h"
#include "platform/side_file_output.h"

int main() {
    platform::prepareStandardStreams();
    platform::DirectorySearch search;
    std::string found;
    if (!search.first("*.md3", found)) {
        platform::printErr("No Files Found");
        return 0;
    }
    // One source for the run, whose buffer serves model after model.
    platform::FileSource model;
    do {
        // The model is closed before its bounds file is written.
        const sidefile::Outcome outcome = extentgen::boundsOutcome(found, model.openModel(found));
        model.close();
        platform::carryOut(outcome);
    } while (search.next(found));
    search.end();
    return 0;
}

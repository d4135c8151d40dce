// extentgen: writes a bounds file beside every model of the current
// directory. The driver's and the loader's lines go to standard error, the
// bounds file trace to standard output.
#include <string>
#include <vector>

#include "extentgen/bounds_outcome.h"
#include "platform/console.h"
#include "platform/directory_search.h"
#include "platform/file_source.h"
#include "platform/side_file_output.h"

int main() {
    platform::prepareStandardStreams();
    // The models in the order the system lists them; a folder that cannot
    // be listed to its end gives the models listed before.
    std::vector<std::string> models;
    platform::findModels(".", models);
    if (models.empty()) {
        platform::printErr("No Files Found");
        return 0;
    }
    // One source for the run, whose buffer serves model after model.
    platform::FileSource model;
    for (const std::string& found : models) {
        // The model is closed before its bounds file is written.
        const sidefile::Outcome outcome = extentgen::boundsOutcome(found, model.openModel(found));
        model.close();
        platform::carryOut(outcome);
    }
    return 0;
}

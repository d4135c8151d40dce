// attachgen: writes a tag file beside every model of the current directory,
// reports each model on standard output, then waits for a key press.
#include <string>
#include <vector>

#include "attachgen/tag_outcome.h"
#include "platform/console.h"
#include "platform/directory_search.h"
#include "platform/file_source.h"
#include "platform/key_wait.h"
#include "platform/side_file_output.h"

int main() {
    platform::prepareStandardStreams();
    // The models in the order the system lists them; a folder that cannot
    // be listed to its end gives the models listed before.
    std::vector<std::string> models;
    platform::findModels(".", models);
    if (models.empty()) {
        platform::printOut("No Files Found");
        platform::waitForKey();
        return 0;
    }
    // One source for the run, whose buffer serves model after model.
    platform::FileSource model;
    for (const std::string& found : models) {
        // The model is closed before its tag file is written: on Windows a
        // tag file that is a link to the model can be replaced only then.
        const sidefile::Outcome outcome = attachgen::tagOutcome(found, model.openModel(found));
        model.close();
        platform::carryOut(outcome);
    }

    platform::waitForKey();
    return 0;
}

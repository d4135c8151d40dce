// Writes the fuzzers' seed corpus, made by the tests' own model builder:
//   make_fuzz_corpus FOLDER [SHARED_BLOCK_BYTES]
//   make_fuzz_corpus --side-files FOLDER
// Well-formed models of every shape, headers the bounds tool refuses, and the
// crafted hostile headers of the robustness tests. Their shared block is small
// by default (2048 bytes), so that every seed stays within the fuzzers' input
// length; a larger one makes the files for measuring the tools' memory.
// With --side-files, the side-file reader's seeds instead: the bounds file
// and the tag file that the tools' own code writes for each well-formed model
// (the bounds writer's trace goes to standard output).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/model_catalogue.h"
#include "testsupport/tool_checks.h"

namespace {

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

int writeModels(const std::string& folder, std::size_t sharedBlockBytes) {
    std::vector<md3test::NamedModel> models = md3test::wellFormedModels();
    for (auto& more : {md3test::unidentifiedModels(), md3test::hostileModels(sharedBlockBytes)}) {
        models.insert(models.end(), more.begin(), more.end());
    }
    for (const md3test::NamedModel& model : models) {
        if (!writeFile(folder + "/" + model.name, model.bytes)) return 1;
    }
    return 0;
}

// The side files the tools' own code makes for each well-formed model.
int writeSideFiles(const std::string& folder) {
    for (const md3test::NamedModel& model : md3test::wellFormedModels()) {
        const std::string stem = folder + "/" + model.name.substr(0, model.name.size() - 3);
        const md3test::ToolResult bounds = md3test::checkBoundsTool(model.bytes);
        const md3test::ToolResult tags = md3test::checkTagTool(model.bytes);
        if ((bounds.sideFileExists && !writeFile(stem + "bounds", bounds.sideFile)) ||
            (tags.sideFileExists && !writeFile(stem + "tag", tags.sideFile))) {
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--side-files") == 0) return writeSideFiles(argv[2]);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr,
                     "usage: make_fuzz_corpus FOLDER [SHARED_BLOCK_BYTES]\n"
                     "       make_fuzz_corpus --side-files FOLDER\n");
        return 2;
    }
    return writeModels(argv[1], argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 2048);
}

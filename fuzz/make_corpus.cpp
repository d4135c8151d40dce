// Writes the fuzzers' seed corpus, made by the tests' own model builder:
//   make_corpus FOLDER [SHARED_BLOCK_BYTES]
// Well-formed models of every shape, headers the bounds tool refuses, and the
// crafted hostile headers of the robustness tests. Their shared block is small
// by default (2048 bytes), so that every seed stays within the fuzzers' input
// length; a larger one makes the files for measuring the tools' memory.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/model_catalogue.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make_corpus FOLDER [SHARED_BLOCK_BYTES]\n");
        return 2;
    }
    const std::size_t sharedBlockBytes = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 2048;
    std::vector<md3test::NamedModel> models = md3test::wellFormedModels();
    for (auto& more : {md3test::unidentifiedModels(), md3test::hostileModels(sharedBlockBytes)}) {
        models.insert(models.end(), more.begin(), more.end());
    }
    for (const md3test::NamedModel& model : models) {
        std::ofstream out(std::string(argv[1]) + "/" + model.name, std::ios::binary | std::ios::trunc);
        out.write(model.bytes.data(), static_cast<std::streamsize>(model.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", model.name.c_str());
            return 1;
        }
    }
    return 0;
}

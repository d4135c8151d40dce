// Writes the sample folder of models with the tests' own model builder:
//   make_samples FOLDER
#include <cstdio>
#include <fstream>
#include <string>

#include "testsupport/md3_builder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    auto save = [&](const std::string& name, const std::string& bytes) {
        std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out);
    };
    bool ok = save("ship.md3", md3test::buildModel(md3test::sampleShip()).bytes) &&
              save("crate.md3", md3test::buildModel(md3test::sampleCrate()).bytes) &&
              // A model that looks like one, for the preview page.
              save("cannon.md3", md3test::buildModel(md3test::sampleCannon()).bytes) &&
              // Not a model at all: shows how a bad file is reported.
              save("broken.md3", std::string("this file is too short to hold a model header\n"));
    return ok ? 0 : 1;
}

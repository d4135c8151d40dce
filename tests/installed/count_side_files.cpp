// Prints, for each side file named on the command line, what
// examples/read_side_files.c prints, with md3tools/sidefile.h from C++.
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include <md3tools/sidefile.h>

// Reads each named file whole and has the library check the bytes. A file that fails gets its
// message on standard output and the loop goes on, so one bad file turns the exit status to 1
// without stopping the rest; with no arguments nothing is printed and the status is 0.
int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::cout << argv[i] << ": cannot be opened\n";
            status = 1;
            continue;
        }
        // The braces matter: with parentheses this would declare a function, not a vector.
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        md3tools_sidefile file;
        if (md3tools_sidefile_check(bytes.data(), bytes.size(), &file) != MD3TOOLS_SIDEFILE_OK) {
            // The failed check's result, in file, is what the message is made from.
            char message[MD3TOOLS_SIDEFILE_MESSAGE_SIZE];
            md3tools_sidefile_message(&file, message, sizeof message);
            std::cout << argv[i] << ": " << message << '\n';
            status = 1;
        } else if (file.kind == MD3TOOLS_SIDEFILE_BOUNDS) {
            std::cout << argv[i] << ": " << file.surface_count << " surfaces, " << file.tag_count << " tags\n";
        } else {
            std::cout << argv[i] << ": " << file.tag_count << " tags\n";
        }
    }
    return status;
}

// The reader's header in a C++ translation unit that calls every function it
// offers, so that a compiler sees all of its code: tests/CMakeLists.txt
// builds it under the strictest warnings of C++ as errors, included with -I
// as a game's engine includes it.
#include <md3tools/sidefile.h>

int main() {
    static const unsigned char bytes[] = {'T', 'A', 'G', '3', 1, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0};
    md3tools_sidefile file;
    md3tools_sidefile_surface surface;
    md3tools_sidefile_tag tag;
    char message[MD3TOOLS_SIDEFILE_MESSAGE_SIZE];
    int found = 0;
    found += md3tools_sidefile_check_bounds(bytes, sizeof bytes, &file) == MD3TOOLS_SIDEFILE_OK;
    found += md3tools_sidefile_check_tags(bytes, sizeof bytes, &file) == MD3TOOLS_SIDEFILE_OK;
    found += md3tools_sidefile_check(bytes, sizeof bytes, &file) == MD3TOOLS_SIDEFILE_OK;
    found += md3tools_sidefile_get_surface(&file, 0, &surface);
    found += md3tools_sidefile_get_tag(&file, 0, &tag);
    found += md3tools_sidefile_message(&file, message, sizeof message) == 0;
    found += *md3tools_sidefile_result_text(file.result) == 'a';
    found += md3tools_sidefile_tag_ofs_end(0) == 16;
    return found == 6 ? 0 : 1;
}

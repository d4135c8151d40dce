/* Reads side files with md3tools/sidefile.h and prints, for each file named
 * on the command line, one line:
 *
 *     ship.bounds: 2 surfaces, 1 tags
 *     ship.tag: 1 tags
 *     broken.tag: empty file
 *
 * The kind of a file is told by its magic, not by its name. Exit status 0
 * when every file was read, 1 when any was not, 2 without a file to read.
 *
 *     cc -std=c99 $(pkg-config --cflags md3tools) read_side_files.c -o read_side_files
 */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <md3tools/sidefile.h>

/* The whole file in memory (side files are small): the bytes and their
 * number, or NULL with errno set. */
static unsigned char* read_whole(const char* path, size_t* size) {
    unsigned char* bytes = NULL;
    size_t capacity = 0;
    FILE* in = fopen(path, "rb");
    *size = 0;
    if (in == NULL) return NULL;
    for (;;) {
        size_t got;
        if (*size == capacity) {
            unsigned char* more;
            capacity = capacity == 0 ? 4096 : 2 * capacity;
            more = (unsigned char*)realloc(bytes, capacity);
            if (more == NULL) {
                free(bytes);
                fclose(in);
                errno = ENOMEM;
                return NULL;
            }
            bytes = more;
        }
        got = fread(bytes + *size, 1, capacity - *size, in);
        *size += got;
        if (got == 0) break;
    }
    if (ferror(in)) {
        free(bytes);
        fclose(in);
        errno = EIO;
        return NULL;
    }
    fclose(in);
    return bytes;
}

int main(int argc, char** argv) {
    int i, status = 0;
    if (argc < 2) {
        fprintf(stderr, "usage: read_side_files FILE...\n");
        return 2;
    }
    for (i = 1; i < argc; ++i) {
        size_t size;
        md3tools_sidefile file;
        unsigned char* bytes = read_whole(argv[i], &size);
        if (bytes == NULL) {
            printf("%s: %s\n", argv[i], strerror(errno));
            status = 1;
            continue;
        }
        if (md3tools_sidefile_check(bytes, size, &file) != MD3TOOLS_SIDEFILE_OK) {
            char message[MD3TOOLS_SIDEFILE_MESSAGE_SIZE];
            md3tools_sidefile_message(&file, message, sizeof message);
            printf("%s: %s\n", argv[i], message);
            status = 1;
        } else if (file.kind == MD3TOOLS_SIDEFILE_BOUNDS) {
            printf("%s: %ld surfaces, %ld tags\n", argv[i], (long)file.surface_count, (long)file.tag_count);
        } else {
            printf("%s: %ld tags\n", argv[i], (long)file.tag_count);
        }
        free(bytes);
    }
    return status;
}

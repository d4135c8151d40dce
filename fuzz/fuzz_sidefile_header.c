/* Fuzz target: md3tools/sidefile.h, from C, on any bytes, asked for a bounds
 * file, a tag file and either. It reads the input where libFuzzer put it, a
 * buffer of exactly its length, so that any read past the end is seen. What
 * it takes must be as long as its counts call for, have each record within
 * the input and none beyond the counts, and be refused one byte shorter;
 * what it refuses must have a message that fits MD3TOOLS_SIDEFILE_MESSAGE_SIZE
 * and no records. A broken rule aborts with a line that names it. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "md3tools/sidefile.h"

static void broken(const char* rule) {
    fprintf(stderr, "broken rule: %s\n", rule);
    abort();
}

static int32_t records(int32_t count) { return count > 0 ? count : 0; }

static void check_taken(const md3tools_sidefile* file, const uint8_t* data, size_t size) {
    md3tools_sidefile_surface surface;
    md3tools_sidefile_tag tag;
    uint64_t length;
    int32_t i;
    if (file->kind == MD3TOOLS_SIDEFILE_TAGS && file->num_surfaces != 0) broken("a tag file with surfaces");
    if (file->surface_count != records(file->num_surfaces) || file->tag_count != records(file->num_tags)) {
        broken("taken with other record counts than its header's");
    }
    length = 16 + 88 * (uint64_t)file->surface_count + 112 * (uint64_t)file->tag_count;
    if (length != (uint64_t)size) broken("taken with another length than its counts call for");
    for (i = 0; i < file->surface_count; ++i) {
        if (!md3tools_sidefile_get_surface(file, i, &surface)) broken("a surface within the count not handed out");
        if (surface.record != data + 16 + 88 * (size_t)i) broken("a surface handed out from the wrong place");
        if (memchr(surface.record, 0, 64) == NULL) broken("a surface name without a NUL taken");
    }
    for (i = 0; i < file->tag_count; ++i) {
        if (!md3tools_sidefile_get_tag(file, i, &tag)) broken("a tag within the count not handed out");
        if (tag.record != data + 16 + 88 * (size_t)file->surface_count + 112 * (size_t)i) {
            broken("a tag handed out from the wrong place");
        }
        if (tag.name[64] != '\0') broken("a tag name that is not a C string");
    }
    if (md3tools_sidefile_get_surface(file, file->surface_count, &surface) ||
        md3tools_sidefile_get_tag(file, file->tag_count, &tag) || md3tools_sidefile_get_tag(file, -1, &tag)) {
        broken("a record beyond the counts handed out");
    }
}

static void check_refused(const md3tools_sidefile* file) {
    char message[MD3TOOLS_SIDEFILE_MESSAGE_SIZE];
    md3tools_sidefile_tag tag;
    const size_t length = md3tools_sidefile_message(file, message, sizeof message);
    if (length == 0 || length >= sizeof message || strlen(message) != length) {
        broken("refused without a whole message");
    }
    if (file->surface_count != 0 || file->tag_count != 0 || md3tools_sidefile_get_tag(file, 0, &tag)) {
        broken("refused, with records");
    }
}

typedef md3tools_sidefile_result (*check_function)(const void*, size_t, md3tools_sidefile*);

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const check_function checks[] = {md3tools_sidefile_check_bounds, md3tools_sidefile_check_tags,
                                            md3tools_sidefile_check};
    md3tools_sidefile file, any;
    size_t c;
    md3tools_sidefile_check(data, size, &any);
    for (c = 0; c < sizeof checks / sizeof checks[0]; ++c) {
        if (checks[c](data, size, &file) == MD3TOOLS_SIDEFILE_OK) {
            check_taken(&file, data, size);
            if (any.result != MD3TOOLS_SIDEFILE_OK || any.kind != file.kind) {
                broken("taken as one kind but not told so by its magic");
            }
            if (size > 0) {
                /* One byte shorter, in a block of its own. */
                uint8_t* shorter = (uint8_t*)malloc(size - 1 == 0 ? 1 : size - 1);
                md3tools_sidefile other;
                if (shorter == NULL) abort();
                memcpy(shorter, data, size - 1);
                if (checks[c](shorter, size - 1, &other) == MD3TOOLS_SIDEFILE_OK) {
                    broken("taken, and so is the same file one byte shorter");
                }
                free(shorter);
            }
        } else {
            check_refused(&file);
        }
    }
    return 0;
}

/* md3tools/sidefile.h from C99: values put together from their bytes (so
 * a fault in the byte order shows on any host), the records handed out by
 * index, the kinds told by their magic, the tag file of a failed model, and
 * the message buffer's bounds. Every refusal and its message is also in
 * tests/side_file_reader_test.cpp, through the C++ reader that uses this
 * header. Prints each failed check; exit status 1 when there is one. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "md3tools/sidefile.h"

static int failures = 0;

#define CHECK(condition)                                                   \
    do {                                                                   \
        if (!(condition)) {                                                \
            printf("%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                    \
        }                                                                  \
    } while (0)

static void put_i32(unsigned char* at, int32_t value) {
    const uint32_t bits = (uint32_t)value;
    at[0] = (unsigned char)bits;
    at[1] = (unsigned char)(bits >> 8);
    at[2] = (unsigned char)(bits >> 16);
    at[3] = (unsigned char)(bits >> 24);
}

/* IEEE 754 bit patterns, written as the file has them. */
#define MINUS_16 0xC1800000u   /* -16.0f */
#define PLUS_40_5 0x42220000u  /* 40.5f */
#define MINUS_0_25 0xBE800000u /* -0.25f */

/* A bounds file of 2 surfaces ("hull" from (-16, -16, -16) to (40.5, 40.5,
 * 40.5), and "sail" of 63 characters with a zero box) and 1 tag whose name
 * fills its 64 bytes, at origin (-0.25, -0.25, -0.25), axes 40.5. */
enum { BOUNDS_SIZE = 16 + 2 * 88 + 112 };

static void make_bounds(unsigned char* file) {
    int i;
    memset(file, 0, BOUNDS_SIZE);
    memcpy(file, "BND3", 4);
    put_i32(file + 4, 1);
    put_i32(file + 8, 2);
    put_i32(file + 12, 1);
    memcpy(file + 16, "hull", 4);
    for (i = 0; i < 3; ++i) {
        put_i32(file + 16 + 64 + 4 * i, (int32_t)MINUS_16);
        put_i32(file + 16 + 76 + 4 * i, (int32_t)PLUS_40_5);
    }
    memset(file + 104, 's', 63);
    memset(file + 192, 'T', 64);
    for (i = 0; i < 3; ++i) put_i32(file + 192 + 64 + 4 * i, (int32_t)MINUS_0_25);
    for (i = 0; i < 9; ++i) put_i32(file + 192 + 76 + 4 * i, (int32_t)PLUS_40_5);
}

static void reads_a_bounds_file(void) {
    unsigned char bytes[BOUNDS_SIZE];
    md3tools_sidefile file;
    md3tools_sidefile_surface surface;
    md3tools_sidefile_tag tag;
    char message[8] = "x";
    make_bounds(bytes);

    CHECK(md3tools_sidefile_check_bounds(bytes, sizeof bytes, &file) == MD3TOOLS_SIDEFILE_OK);
    CHECK(file.kind == MD3TOOLS_SIDEFILE_BOUNDS && file.num_surfaces == 2 && file.num_tags == 1);
    CHECK(file.surface_count == 2 && file.tag_count == 1);
    CHECK(md3tools_sidefile_message(&file, message, sizeof message) == 0 && message[0] == '\0');

    CHECK(md3tools_sidefile_get_surface(&file, 0, &surface) == 1);
    CHECK(strcmp(surface.name, "hull") == 0);
    CHECK(surface.mins[0] == -16.0f && surface.mins[1] == -16.0f && surface.mins[2] == -16.0f);
    CHECK(surface.maxs[0] == 40.5f && surface.maxs[1] == 40.5f && surface.maxs[2] == 40.5f);
    CHECK(surface.record == bytes + 16);
    CHECK(md3tools_sidefile_get_surface(&file, 1, &surface) == 1);
    CHECK(strlen(surface.name) == 63 && surface.maxs[2] == 0.0f);

    CHECK(md3tools_sidefile_get_tag(&file, 0, &tag) == 1);
    CHECK(strlen(tag.name) == 64 && tag.name[63] == 'T');
    CHECK(tag.origin[0] == -0.25f && tag.origin[2] == -0.25f);
    CHECK(tag.axis[0][0] == 40.5f && tag.axis[2][2] == 40.5f);
    CHECK(tag.record == bytes + 192);

    /* Out of range, either way: nothing, and a zero-filled record. */
    CHECK(md3tools_sidefile_get_surface(&file, 2, &surface) == 0 && surface.record == NULL && surface.name[0] == 0);
    CHECK(md3tools_sidefile_get_surface(&file, -1, &surface) == 0);
    CHECK(md3tools_sidefile_get_tag(&file, 1, &tag) == 0 && tag.origin[0] == 0.0f);

    /* The same bytes as a tag file, and told by their magic. */
    CHECK(md3tools_sidefile_check_tags(bytes, sizeof bytes, &file) == MD3TOOLS_SIDEFILE_WRONG_MAGIC);
    CHECK(md3tools_sidefile_get_tag(&file, 0, &tag) == 0);
    CHECK(md3tools_sidefile_check(bytes, sizeof bytes, &file) == MD3TOOLS_SIDEFILE_OK);
    CHECK(file.kind == MD3TOOLS_SIDEFILE_BOUNDS);
}

static void reads_tag_files(void) {
    unsigned char bytes[16 + 112];
    md3tools_sidefile file;
    md3tools_sidefile_surface surface;
    md3tools_sidefile_tag tag;
    char message[MD3TOOLS_SIDEFILE_MESSAGE_SIZE];
    memset(bytes, 0, sizeof bytes);
    memcpy(bytes, "TAG3", 4);
    put_i32(bytes + 4, 1);
    put_i32(bytes + 8, 1);
    put_i32(bytes + 12, 128);
    memcpy(bytes + 16, "tag_head", 8);
    put_i32(bytes + 16 + 72, (int32_t)PLUS_40_5);

    CHECK(md3tools_sidefile_check(bytes, sizeof bytes, &file) == MD3TOOLS_SIDEFILE_OK);
    CHECK(file.kind == MD3TOOLS_SIDEFILE_TAGS && file.num_tags == 1 && file.tag_count == 1 && file.ofs_end == 128);
    CHECK(file.surface_count == 0 && md3tools_sidefile_get_surface(&file, 0, &surface) == 0);
    CHECK(md3tools_sidefile_get_tag(&file, 0, &tag) == 1 && strcmp(tag.name, "tag_head") == 0);
    CHECK(tag.origin[2] == 40.5f && tag.record == bytes + 16);

    /* -3 tags: no records, ofsEnd 16 + 112 * -3, the header keeps the count. */
    put_i32(bytes + 8, -3);
    put_i32(bytes + 12, -320);
    CHECK(md3tools_sidefile_check_tags(bytes, 16, &file) == MD3TOOLS_SIDEFILE_OK);
    CHECK(file.num_tags == -3 && file.tag_count == 0);

    /* The tag file of a model whose tags attachgen could not read: 0 bytes,
     * its own result, with or without a pointer. */
    CHECK(md3tools_sidefile_check_tags(NULL, 0, &file) == MD3TOOLS_SIDEFILE_EMPTY);
    CHECK(md3tools_sidefile_check(bytes, 0, &file) == MD3TOOLS_SIDEFILE_EMPTY);
    md3tools_sidefile_message(&file, message, sizeof message);
    CHECK(strcmp(message, "empty file") == 0);
    CHECK(strstr(md3tools_sidefile_result_text(file.result), "attachgen") != NULL);

    memcpy(bytes, "IDP3", 4);
    CHECK(md3tools_sidefile_check(bytes, 16, &file) == MD3TOOLS_SIDEFILE_WRONG_MAGIC);
    md3tools_sidefile_message(&file, message, sizeof message);
    CHECK(strcmp(message, "magic \"IDP3\", not \"BND3\" or \"TAG3\"") == 0);
}

/* A message is cut to its buffer, always ended, and its whole length is the
 * result; the longest fits MD3TOOLS_SIDEFILE_MESSAGE_SIZE. */
static void bounds_the_message(void) {
    static const char whole[] =
        "numOfObjects -2147483648 and numOfTags 2147483647 call for 240518168480 bytes; the "
        "file has 17";
    unsigned char bytes[17];
    md3tools_sidefile file;
    char message[MD3TOOLS_SIDEFILE_MESSAGE_SIZE];
    char cut[5];
    memset(bytes, 0, sizeof bytes);
    memcpy(bytes, "BND3", 4);
    put_i32(bytes + 4, 1);
    put_i32(bytes + 8, INT32_MIN);
    put_i32(bytes + 12, INT32_MAX);
    CHECK(md3tools_sidefile_check_bounds(bytes, sizeof bytes, &file) == MD3TOOLS_SIDEFILE_LENGTH_MISMATCH);
    CHECK(md3tools_sidefile_message(&file, message, sizeof message) == strlen(whole));
    CHECK(strcmp(message, whole) == 0);
    CHECK(md3tools_sidefile_message(&file, cut, sizeof cut) == strlen(whole) && strcmp(cut, "numO") == 0);
    CHECK(md3tools_sidefile_message(&file, NULL, 0) == strlen(whole));
}

/* Every shortened copy, each in a block of its own length, is refused. */
static void refuses_every_shortened_copy(void) {
    unsigned char bytes[BOUNDS_SIZE];
    size_t length;
    make_bounds(bytes);
    for (length = 0; length < sizeof bytes; ++length) {
        unsigned char* copy = (unsigned char*)malloc(length == 0 ? 1 : length);
        md3tools_sidefile file;
        const md3tools_sidefile_result expected = length == 0   ? MD3TOOLS_SIDEFILE_EMPTY
                                                  : length < 16 ? MD3TOOLS_SIDEFILE_SHORT_HEADER
                                                                : MD3TOOLS_SIDEFILE_LENGTH_MISMATCH;
        if (copy == NULL) abort();
        memcpy(copy, bytes, length);
        CHECK(md3tools_sidefile_check(copy, length, &file) == expected);
        CHECK(file.surface_count == 0 && file.tag_count == 0);
        free(copy);
    }
}

int main(void) {
    reads_a_bounds_file();
    reads_tag_files();
    bounds_the_message();
    refuses_every_shortened_copy();
    if (failures != 0) {
        printf("%d checks failed\n", failures);
        return 1;
    }
    printf("md3tools/sidefile.h from C99: every check passed\n");
    return 0;
}

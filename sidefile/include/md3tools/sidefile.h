/* md3tools/sidefile.h: reads the two side files that md3tools write beside a
 * model, the bounds file ("BND3", by extentgen) and the tag file ("TAG3", by
 * attachgen), from bytes the caller has in memory.
 *
 * One header, C99 or C++, nothing beyond the C library (<stddef.h>,
 * <stdint.h>, <string.h>, <float.h>). It does no I/O and allocates nothing:
 * the caller brings the bytes, a check looks at them once, and the surfaces
 * and tags are then handed out by index, decoded from the caller's buffer,
 * which must stay in place while they are asked for.
 *
 *     md3tools_sidefile file;
 *     if (md3tools_sidefile_check(bytes, size, &file) == MD3TOOLS_SIDEFILE_OK) {
 *         int32_t i;
 *         for (i = 0; i < file.surface_count; ++i) {
 *             md3tools_sidefile_surface s;
 *             md3tools_sidefile_get_surface(&file, i, &s);
 *             printf("%s: %g %g %g .. %g %g %g\n", s.name, s.mins[0], s.mins[1], s.mins[2],
 *                    s.maxs[0], s.maxs[1], s.maxs[2]);
 *         }
 *     } else {
 *         char message[MD3TOOLS_SIDEFILE_MESSAGE_SIZE];
 *         md3tools_sidefile_message(&file, message, sizeof message);
 *         fprintf(stderr, "ship.bounds: %s\n", message);
 *     }
 *
 * Every function is `static inline`, so there is nothing to build or link and
 * no translation unit has to be chosen to hold the code: include the header
 * wherever it is needed. The reader is small and keeps no state, so the cost
 * is a copy of the few functions a translation unit uses; in exchange two
 * libraries of one program may each carry their own copy, of any version,
 * without clashing at link time. (Define MD3TOOLS_SIDEFILE_API before the
 * include to give the functions other linkage.)
 *
 * THE FORMATS. Every integer is a signed 32-bit two's-complement number and
 * every real an IEEE 754 single-precision float (32 bits), both
 * little-endian; records follow one another without gaps.
 *
 *   Bounds file                     Tag file
 *   0-3   magic "BND3"              0-3   magic "TAG3"
 *   4-7   version 1                 4-7   version 1
 *   8-11  numOfObjects (surfaces)   8-11  numOfTags
 *   12-15 numOfTags                 12-15 ofsEnd = 16 + 112 * numOfTags,
 *   16-   numOfObjects surfaces,          computed in 32 bits (it wraps)
 *         88 bytes each             16-   numOfTags tags, 112 bytes each
 *         then numOfTags tags,
 *         112 bytes each
 *
 *   Surface, 88 bytes: name (64 bytes: text ended by a NUL, zeros behind it),
 *   mins x y z (3 floats), maxs x y z (3 floats): the surface's box over the
 *   model's first animation frame. The box always holds the origin.
 *
 *   Tag, 112 bytes: name (64 bytes), origin x y z (3 floats), axis (9 floats:
 *   the x axis, then y, then z, 3 floats each). A tag is copied byte for byte
 *   from the model: its name may fill all 64 bytes with no NUL, and the bytes
 *   behind a NUL are whatever the model held.
 *
 *   A count of 0 or less means no records of that kind; a negative count is
 *   kept in the header as the model had it. A file is exactly as long as its
 *   counts say (16 + 88 * surfaces + 112 * tags, negative counts taken as 0):
 *   nothing follows the last record.
 *
 *   A tag file of 0 bytes is what attachgen leaves when a model's tags run
 *   past the model's end: the tool failed on that model. It is refused with
 *   its own result, MD3TOOLS_SIDEFILE_EMPTY.
 *
 * Host requirements: `float` is IEEE 754 single precision (checked below)
 * and uses the same byte order as 32-bit integers, as on every current host.
 * The host's byte order and alignment do not matter: every value is put
 * together from its bytes.
 */
#ifndef MD3TOOLS_SIDEFILE_H
#define MD3TOOLS_SIDEFILE_H

#include <float.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#if FLT_RADIX != 2 || FLT_MANT_DIG != 24 || FLT_MAX_EXP != 128
#error "md3tools/sidefile.h: the side files hold IEEE 754 single-precision floats, which this float is not"
#endif

#ifndef MD3TOOLS_SIDEFILE_API
#define MD3TOOLS_SIDEFILE_API static inline
#endif

/* A conversion, as each language would have it written: a C cast in C, a
 * static_cast in C++, so that the header is quiet under the strictest
 * warnings of either. */
#ifdef __cplusplus
#define MD3TOOLS_SIDEFILE_I_AS(type, value) (static_cast<type>(value))
#else
#define MD3TOOLS_SIDEFILE_I_AS(type, value) ((type)(value))
#endif

/* A float of another size fails to compile here (an array of size -1). */
typedef char md3tools_sidefile_i_float_is_32_bits[sizeof(float) == 4 ? 1 : -1];

#ifdef __cplusplus
extern "C" {
#endif

enum {
    MD3TOOLS_SIDEFILE_HEADER_SIZE = 16,
    MD3TOOLS_SIDEFILE_SURFACE_SIZE = 88,
    MD3TOOLS_SIDEFILE_TAG_SIZE = 112,
    MD3TOOLS_SIDEFILE_NAME_SIZE = 64,
    MD3TOOLS_SIDEFILE_VERSION = 1,
    /* Room for any message of md3tools_sidefile_message, with its NUL. */
    MD3TOOLS_SIDEFILE_MESSAGE_SIZE = 160
};

/* What a check found. Every value but MD3TOOLS_SIDEFILE_OK refuses the file. */
typedef enum md3tools_sidefile_result {
    MD3TOOLS_SIDEFILE_OK = 0,
    MD3TOOLS_SIDEFILE_EMPTY,            /* 0 bytes: the tag file of a model attachgen failed on */
    MD3TOOLS_SIDEFILE_SHORT_HEADER,     /* 1 to 15 bytes */
    MD3TOOLS_SIDEFILE_WRONG_MAGIC,      /* not "BND3" (or "TAG3", as asked) */
    MD3TOOLS_SIDEFILE_UNKNOWN_VERSION,  /* a version other than 1 */
    MD3TOOLS_SIDEFILE_OFS_END_MISMATCH, /* tag file: ofsEnd is not 16 + 112 * numOfTags in 32 bits */
    MD3TOOLS_SIDEFILE_LENGTH_MISMATCH,  /* the counts call for more or fewer bytes than there are */
    MD3TOOLS_SIDEFILE_NAME_WITHOUT_NUL  /* bounds file: a surface's name has no NUL in its 64 bytes */
} md3tools_sidefile_result;

typedef enum md3tools_sidefile_kind {
    MD3TOOLS_SIDEFILE_ANY = 0, /* md3tools_sidefile_check, before the magic told */
    MD3TOOLS_SIDEFILE_BOUNDS,
    MD3TOOLS_SIDEFILE_TAGS
} md3tools_sidefile_kind;

/* A checked file. Filled by every check, whatever its result; the header's
 * fields hold what the file has as far as it was read (0 otherwise). */
typedef struct md3tools_sidefile {
    md3tools_sidefile_result result;
    /* A taken file's kind; for a refused one, the kind that was asked for
     * (MD3TOOLS_SIDEFILE_ANY when md3tools_sidefile_check found neither
     * magic). */
    md3tools_sidefile_kind kind;
    const unsigned char* data; /* the caller's bytes */
    size_t size;
    unsigned char magic[4];
    int32_t version;
    int32_t num_surfaces; /* numOfObjects as the bounds file has it, negative too; 0 in a tag file */
    int32_t num_tags;     /* numOfTags as the file has it, negative too */
    int32_t ofs_end;      /* tag file: ofsEnd as the file has it */
    /* The records there are, 0 or more: what md3tools_sidefile_get_surface
     * and md3tools_sidefile_get_tag take as indexes. Both are 0 in a
     * refused file. */
    int32_t surface_count;
    int32_t tag_count;
    /* The figures of a refusal, for md3tools_sidefile_message. */
    int32_t expected_ofs_end;  /* OFS_END_MISMATCH: 16 + 112 * numOfTags in 32 bits */
    uint64_t expected_size;    /* LENGTH_MISMATCH: the bytes the counts call for */
    int32_t unterminated_name; /* NAME_WITHOUT_NUL: the surface's index, from 0 */
} md3tools_sidefile;

typedef struct md3tools_sidefile_surface {
    /* The name field's 64 bytes and a NUL, so that it is a C string. */
    char name[MD3TOOLS_SIDEFILE_NAME_SIZE + 1];
    float mins[3]; /* x, y, z */
    float maxs[3];
    /* The record's 88 bytes in the caller's buffer, for a copy byte for byte. */
    const unsigned char* record;
} md3tools_sidefile_surface;

typedef struct md3tools_sidefile_tag {
    /* The name field's 64 bytes and a NUL: a name that fills its field is a
     * C string of 64 characters here. */
    char name[MD3TOOLS_SIDEFILE_NAME_SIZE + 1];
    float origin[3];  /* x, y, z */
    float axis[3][3]; /* axis[0] the x axis (x, y, z), axis[1] y, axis[2] z */
    /* The record's 112 bytes in the caller's buffer, for a copy byte for byte. */
    const unsigned char* record;
} md3tools_sidefile_tag;

/* Check `size` bytes at `data` as a bounds file, as a tag file, or as either
 * (told by its magic), and fill `file`. `data` may be NULL when `size` is 0.
 * On MD3TOOLS_SIDEFILE_OK the records are there to be handed out; any other
 * result says what is wrong, and md3tools_sidefile_message says it with the
 * figures. */
MD3TOOLS_SIDEFILE_API md3tools_sidefile_result md3tools_sidefile_check_bounds(const void* data, size_t size,
                                                                              md3tools_sidefile* file);
MD3TOOLS_SIDEFILE_API md3tools_sidefile_result md3tools_sidefile_check_tags(const void* data, size_t size,
                                                                            md3tools_sidefile* file);
MD3TOOLS_SIDEFILE_API md3tools_sidefile_result md3tools_sidefile_check(const void* data, size_t size,
                                                                       md3tools_sidefile* file);

/* The surface or tag at `index` (0 to surface_count - 1, tag_count - 1) of a
 * taken file, decoded into `out`: 1. For an index out of range or a refused
 * file: 0, with `out` zero-filled. */
MD3TOOLS_SIDEFILE_API int md3tools_sidefile_get_surface(const md3tools_sidefile* file, int32_t index,
                                                        md3tools_sidefile_surface* out);
MD3TOOLS_SIDEFILE_API int md3tools_sidefile_get_tag(const md3tools_sidefile* file, int32_t index,
                                                    md3tools_sidefile_tag* out);

/* One line (no line end) that says what is wrong with a refused file, with
 * the figures involved, such as "numOfTags 3 calls for 352 bytes; the file
 * has 240"; "" for a taken one. Written into `buffer` of `capacity` bytes,
 * cut short if need be and always ended by a NUL (when capacity > 0); the
 * result is the message's whole length without the NUL, as snprintf gives
 * it. MD3TOOLS_SIDEFILE_MESSAGE_SIZE bytes hold any message. */
MD3TOOLS_SIDEFILE_API size_t md3tools_sidefile_message(const md3tools_sidefile* file, char* buffer, size_t capacity);

/* A fixed sentence for a result, without the figures. */
MD3TOOLS_SIDEFILE_API const char* md3tools_sidefile_result_text(md3tools_sidefile_result result);

/* A tag file's ofsEnd for `num_tags` tags: 16 + 112 * num_tags, in 32-bit
 * two's-complement arithmetic (a negative count gives its own value, a huge
 * one wraps), as the tag file's writer forms it. */
MD3TOOLS_SIDEFILE_API int32_t md3tools_sidefile_tag_ofs_end(int32_t num_tags);

/* ---- The implementation. Names that start md3tools_sidefile_i_ are its
 * own and may change. */

MD3TOOLS_SIDEFILE_API uint32_t md3tools_sidefile_i_u32(const unsigned char* at) {
    return MD3TOOLS_SIDEFILE_I_AS(uint32_t, at[0]) | (MD3TOOLS_SIDEFILE_I_AS(uint32_t, at[1]) << 8) |
           (MD3TOOLS_SIDEFILE_I_AS(uint32_t, at[2]) << 16) | (MD3TOOLS_SIDEFILE_I_AS(uint32_t, at[3]) << 24);
}

/* Two's complement without a conversion that the language leaves open. */
MD3TOOLS_SIDEFILE_API int32_t md3tools_sidefile_i_i32_of(uint32_t value) {
    return value < 0x80000000u ? MD3TOOLS_SIDEFILE_I_AS(int32_t, value)
                               : MD3TOOLS_SIDEFILE_I_AS(int32_t, value - 0x80000000u) - INT32_MAX - 1;
}

MD3TOOLS_SIDEFILE_API int32_t md3tools_sidefile_i_i32(const unsigned char* at) {
    return md3tools_sidefile_i_i32_of(md3tools_sidefile_i_u32(at));
}

MD3TOOLS_SIDEFILE_API float md3tools_sidefile_i_f32(const unsigned char* at) {
    const uint32_t bits = md3tools_sidefile_i_u32(at);
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

MD3TOOLS_SIDEFILE_API void md3tools_sidefile_i_floats(const unsigned char* at, int count, float* out) {
    int i;
    for (i = 0; i < count; ++i) out[i] = md3tools_sidefile_i_f32(at + 4 * i);
}

MD3TOOLS_SIDEFILE_API void md3tools_sidefile_i_name(const unsigned char* at, char* out) {
    memcpy(out, at, MD3TOOLS_SIDEFILE_NAME_SIZE);
    out[MD3TOOLS_SIDEFILE_NAME_SIZE] = '\0';
}

/* Resets `file` and reads what both headers share: length, magic, version.
 * `kind` is the kind asked for; `magic` is "BND3" or "TAG3", or NULL for
 * either. */
MD3TOOLS_SIDEFILE_API md3tools_sidefile_result md3tools_sidefile_i_header(const void* data, size_t size,
                                                                          md3tools_sidefile_kind kind,
                                                                          md3tools_sidefile* file) {
    const unsigned char* bytes = MD3TOOLS_SIDEFILE_I_AS(const unsigned char*, data);
    memset(file, 0, sizeof *file);
    file->kind = kind;
    file->data = bytes;
    file->size = size;
    if (size == 0) return file->result = MD3TOOLS_SIDEFILE_EMPTY;
    if (size < MD3TOOLS_SIDEFILE_HEADER_SIZE) return file->result = MD3TOOLS_SIDEFILE_SHORT_HEADER;
    memcpy(file->magic, bytes, 4);
    if (kind == MD3TOOLS_SIDEFILE_ANY) {
        if (memcmp(bytes, "BND3", 4) == 0) file->kind = MD3TOOLS_SIDEFILE_BOUNDS;
        if (memcmp(bytes, "TAG3", 4) == 0) file->kind = MD3TOOLS_SIDEFILE_TAGS;
    }
    if (file->kind == MD3TOOLS_SIDEFILE_ANY ||
        memcmp(bytes, file->kind == MD3TOOLS_SIDEFILE_BOUNDS ? "BND3" : "TAG3", 4) != 0) {
        return file->result = MD3TOOLS_SIDEFILE_WRONG_MAGIC;
    }
    file->version = md3tools_sidefile_i_i32(bytes + 4);
    if (file->version != MD3TOOLS_SIDEFILE_VERSION) return file->result = MD3TOOLS_SIDEFILE_UNKNOWN_VERSION;
    return file->result = MD3TOOLS_SIDEFILE_OK;
}

MD3TOOLS_SIDEFILE_API int32_t md3tools_sidefile_i_records(int32_t count) { return count > 0 ? count : 0; }

/* The file's length in 64 bits, which hold a size_t of every host (a
 * conversion, not a cast, which would do nothing where they are one type). */
MD3TOOLS_SIDEFILE_API uint64_t md3tools_sidefile_i_size(const md3tools_sidefile* file) { return file->size; }

/* True when `size` is the length that the counts call for, which is at most
 * 16 + 200 * (2^31 - 1) and fits in 64 bits on any host. */
MD3TOOLS_SIDEFILE_API int md3tools_sidefile_i_length_is(md3tools_sidefile* file, uint64_t surfaces, uint64_t tags) {
    file->expected_size =
        MD3TOOLS_SIDEFILE_HEADER_SIZE + MD3TOOLS_SIDEFILE_SURFACE_SIZE * surfaces + MD3TOOLS_SIDEFILE_TAG_SIZE * tags;
    return md3tools_sidefile_i_size(file) == file->expected_size;
}

MD3TOOLS_SIDEFILE_API md3tools_sidefile_result md3tools_sidefile_i_bounds(md3tools_sidefile* file) {
    const unsigned char* surfaces = file->data + MD3TOOLS_SIDEFILE_HEADER_SIZE;
    int32_t count, i;
    file->num_surfaces = md3tools_sidefile_i_i32(file->data + 8);
    file->num_tags = md3tools_sidefile_i_i32(file->data + 12);
    count = md3tools_sidefile_i_records(file->num_surfaces);
    if (!md3tools_sidefile_i_length_is(file, MD3TOOLS_SIDEFILE_I_AS(uint64_t, count),
                                       MD3TOOLS_SIDEFILE_I_AS(uint64_t, md3tools_sidefile_i_records(file->num_tags)))) {
        return file->result = MD3TOOLS_SIDEFILE_LENGTH_MISMATCH;
    }
    /* From here on every record lies within the input. */
    for (i = 0; i < count; ++i) {
        if (!memchr(surfaces + MD3TOOLS_SIDEFILE_I_AS(size_t, MD3TOOLS_SIDEFILE_SURFACE_SIZE) *
                                   MD3TOOLS_SIDEFILE_I_AS(size_t, i),
                    0, MD3TOOLS_SIDEFILE_NAME_SIZE)) {
            file->unterminated_name = i;
            return file->result = MD3TOOLS_SIDEFILE_NAME_WITHOUT_NUL;
        }
    }
    file->surface_count = count;
    file->tag_count = md3tools_sidefile_i_records(file->num_tags);
    return file->result = MD3TOOLS_SIDEFILE_OK;
}

MD3TOOLS_SIDEFILE_API int32_t md3tools_sidefile_tag_ofs_end(int32_t num_tags) {
    /* Unsigned arithmetic wraps as the writer's 32-bit arithmetic does. */
    return md3tools_sidefile_i_i32_of(MD3TOOLS_SIDEFILE_I_AS(uint32_t, 16) +
                                      MD3TOOLS_SIDEFILE_I_AS(uint32_t, 112) *
                                          MD3TOOLS_SIDEFILE_I_AS(uint32_t, num_tags));
}

MD3TOOLS_SIDEFILE_API md3tools_sidefile_result md3tools_sidefile_i_tags(md3tools_sidefile* file) {
    file->num_tags = md3tools_sidefile_i_i32(file->data + 8);
    file->ofs_end = md3tools_sidefile_i_i32(file->data + 12);
    file->expected_ofs_end = md3tools_sidefile_tag_ofs_end(file->num_tags);
    if (file->ofs_end != file->expected_ofs_end) return file->result = MD3TOOLS_SIDEFILE_OFS_END_MISMATCH;
    if (!md3tools_sidefile_i_length_is(file, 0,
                                       MD3TOOLS_SIDEFILE_I_AS(uint64_t, md3tools_sidefile_i_records(file->num_tags)))) {
        return file->result = MD3TOOLS_SIDEFILE_LENGTH_MISMATCH;
    }
    file->tag_count = md3tools_sidefile_i_records(file->num_tags);
    return file->result = MD3TOOLS_SIDEFILE_OK;
}

MD3TOOLS_SIDEFILE_API md3tools_sidefile_result md3tools_sidefile_check_bounds(const void* data, size_t size,
                                                                              md3tools_sidefile* file) {
    if (md3tools_sidefile_i_header(data, size, MD3TOOLS_SIDEFILE_BOUNDS, file) != MD3TOOLS_SIDEFILE_OK) {
        return file->result;
    }
    return md3tools_sidefile_i_bounds(file);
}

MD3TOOLS_SIDEFILE_API md3tools_sidefile_result md3tools_sidefile_check_tags(const void* data, size_t size,
                                                                            md3tools_sidefile* file) {
    if (md3tools_sidefile_i_header(data, size, MD3TOOLS_SIDEFILE_TAGS, file) != MD3TOOLS_SIDEFILE_OK) {
        return file->result;
    }
    return md3tools_sidefile_i_tags(file);
}

MD3TOOLS_SIDEFILE_API md3tools_sidefile_result md3tools_sidefile_check(const void* data, size_t size,
                                                                       md3tools_sidefile* file) {
    if (md3tools_sidefile_i_header(data, size, MD3TOOLS_SIDEFILE_ANY, file) != MD3TOOLS_SIDEFILE_OK) {
        return file->result;
    }
    return file->kind == MD3TOOLS_SIDEFILE_BOUNDS ? md3tools_sidefile_i_bounds(file) : md3tools_sidefile_i_tags(file);
}

MD3TOOLS_SIDEFILE_API int md3tools_sidefile_get_surface(const md3tools_sidefile* file, int32_t index,
                                                        md3tools_sidefile_surface* out) {
    const unsigned char* at;
    memset(out, 0, sizeof *out);
    if (file->result != MD3TOOLS_SIDEFILE_OK || index < 0 || index >= file->surface_count) return 0;
    at = file->data + MD3TOOLS_SIDEFILE_HEADER_SIZE +
         MD3TOOLS_SIDEFILE_I_AS(size_t, MD3TOOLS_SIDEFILE_SURFACE_SIZE) * MD3TOOLS_SIDEFILE_I_AS(size_t, index);
    md3tools_sidefile_i_name(at, out->name);
    md3tools_sidefile_i_floats(at + 64, 3, out->mins);
    md3tools_sidefile_i_floats(at + 76, 3, out->maxs);
    out->record = at;
    return 1;
}

MD3TOOLS_SIDEFILE_API int md3tools_sidefile_get_tag(const md3tools_sidefile* file, int32_t index,
                                                    md3tools_sidefile_tag* out) {
    const unsigned char* at;
    memset(out, 0, sizeof *out);
    if (file->result != MD3TOOLS_SIDEFILE_OK || index < 0 || index >= file->tag_count) return 0;
    at = file->data + MD3TOOLS_SIDEFILE_HEADER_SIZE +
         MD3TOOLS_SIDEFILE_I_AS(size_t, MD3TOOLS_SIDEFILE_SURFACE_SIZE) *
             MD3TOOLS_SIDEFILE_I_AS(size_t, file->surface_count) +
         MD3TOOLS_SIDEFILE_I_AS(size_t, MD3TOOLS_SIDEFILE_TAG_SIZE) * MD3TOOLS_SIDEFILE_I_AS(size_t, index);
    md3tools_sidefile_i_name(at, out->name);
    md3tools_sidefile_i_floats(at + 64, 3, out->origin);
    md3tools_sidefile_i_floats(at + 76, 3, out->axis[0]);
    md3tools_sidefile_i_floats(at + 88, 3, out->axis[1]);
    md3tools_sidefile_i_floats(at + 100, 3, out->axis[2]);
    out->record = at;
    return 1;
}

MD3TOOLS_SIDEFILE_API const char* md3tools_sidefile_result_text(md3tools_sidefile_result result) {
    switch (result) {
    case MD3TOOLS_SIDEFILE_OK:
        return "a side file";
    case MD3TOOLS_SIDEFILE_EMPTY:
        return "empty file (the tag file of a model that attachgen could not read)";
    case MD3TOOLS_SIDEFILE_SHORT_HEADER:
        return "too short for the 16-byte header";
    case MD3TOOLS_SIDEFILE_WRONG_MAGIC:
        return "not a side file of this kind (wrong magic)";
    case MD3TOOLS_SIDEFILE_UNKNOWN_VERSION:
        return "a version other than 1";
    case MD3TOOLS_SIDEFILE_OFS_END_MISMATCH:
        return "ofsEnd is not 16 + 112 * numOfTags";
    case MD3TOOLS_SIDEFILE_LENGTH_MISMATCH:
        return "the counts call for more or fewer bytes than the file has";
    case MD3TOOLS_SIDEFILE_NAME_WITHOUT_NUL:
        return "a surface's name has no NUL in its 64 bytes";
    }
    return "unknown result";
}

/* The message under construction: what fits goes into the buffer, and the
 * length counts all of it. */
typedef struct md3tools_sidefile_i_text {
    char* buffer;
    size_t capacity;
    size_t length;
} md3tools_sidefile_i_text;

MD3TOOLS_SIDEFILE_API void md3tools_sidefile_i_put(md3tools_sidefile_i_text* text, const char* s) {
    for (; *s != '\0'; ++s, ++text->length) {
        if (text->length + 1 < text->capacity) text->buffer[text->length] = *s;
    }
}

MD3TOOLS_SIDEFILE_API void md3tools_sidefile_i_put_u64(md3tools_sidefile_i_text* text, uint64_t value) {
    char digits[21];
    size_t at = sizeof digits - 1;
    digits[at] = '\0';
    do {
        digits[--at] = MD3TOOLS_SIDEFILE_I_AS(char, '0' + MD3TOOLS_SIDEFILE_I_AS(int, value % 10));
        value /= 10;
    } while (value != 0);
    md3tools_sidefile_i_put(text, digits + at);
}

MD3TOOLS_SIDEFILE_API void md3tools_sidefile_i_put_i32(md3tools_sidefile_i_text* text, int32_t value) {
    if (value < 0) {
        md3tools_sidefile_i_put(text, "-");
        md3tools_sidefile_i_put_u64(text, MD3TOOLS_SIDEFILE_I_AS(uint64_t, -MD3TOOLS_SIDEFILE_I_AS(int64_t, value)));
    } else {
        md3tools_sidefile_i_put_u64(text, MD3TOOLS_SIDEFILE_I_AS(uint64_t, value));
    }
}

/* The magic as text: a byte that is not printable ASCII, a quote or a
 * backslash shows as \xNN. */
MD3TOOLS_SIDEFILE_API void md3tools_sidefile_i_put_magic(md3tools_sidefile_i_text* text, const unsigned char* magic) {
    static const char hex[] = "0123456789ABCDEF";
    int i;
    for (i = 0; i < 4; ++i) {
        const unsigned char byte = magic[i];
        char shown[5] = {0, 0, 0, 0, 0};
        if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\') {
            shown[0] = MD3TOOLS_SIDEFILE_I_AS(char, byte);
        } else {
            shown[0] = '\\';
            shown[1] = 'x';
            shown[2] = hex[byte >> 4];
            shown[3] = hex[byte & 0xf];
        }
        md3tools_sidefile_i_put(text, shown);
    }
}

MD3TOOLS_SIDEFILE_API size_t md3tools_sidefile_message(const md3tools_sidefile* file, char* buffer, size_t capacity) {
    md3tools_sidefile_i_text text;
    text.buffer = buffer;
    text.capacity = capacity;
    text.length = 0;
    switch (file->result) {
    case MD3TOOLS_SIDEFILE_OK:
        break;
    case MD3TOOLS_SIDEFILE_EMPTY:
        md3tools_sidefile_i_put(&text, "empty file");
        break;
    case MD3TOOLS_SIDEFILE_SHORT_HEADER:
        md3tools_sidefile_i_put_u64(&text, md3tools_sidefile_i_size(file));
        md3tools_sidefile_i_put(&text, " bytes, too short for the 16-byte header");
        break;
    case MD3TOOLS_SIDEFILE_WRONG_MAGIC:
        md3tools_sidefile_i_put(&text, "magic \"");
        md3tools_sidefile_i_put_magic(&text, file->magic);
        md3tools_sidefile_i_put(&text, file->kind == MD3TOOLS_SIDEFILE_BOUNDS ? "\", not \"BND3\""
                                       : file->kind == MD3TOOLS_SIDEFILE_TAGS ? "\", not \"TAG3\""
                                                                              : "\", not \"BND3\" or \"TAG3\"");
        break;
    case MD3TOOLS_SIDEFILE_UNKNOWN_VERSION:
        md3tools_sidefile_i_put(&text, "version ");
        md3tools_sidefile_i_put_i32(&text, file->version);
        md3tools_sidefile_i_put(&text, ", not 1");
        break;
    case MD3TOOLS_SIDEFILE_OFS_END_MISMATCH:
        md3tools_sidefile_i_put(&text, "ofsEnd ");
        md3tools_sidefile_i_put_i32(&text, file->ofs_end);
        md3tools_sidefile_i_put(&text, ", not 16 + 112 * numOfTags ");
        md3tools_sidefile_i_put_i32(&text, file->num_tags);
        md3tools_sidefile_i_put(&text, " = ");
        md3tools_sidefile_i_put_i32(&text, file->expected_ofs_end);
        break;
    case MD3TOOLS_SIDEFILE_LENGTH_MISMATCH:
        if (file->kind == MD3TOOLS_SIDEFILE_BOUNDS) {
            md3tools_sidefile_i_put(&text, "numOfObjects ");
            md3tools_sidefile_i_put_i32(&text, file->num_surfaces);
            md3tools_sidefile_i_put(&text, " and numOfTags ");
            md3tools_sidefile_i_put_i32(&text, file->num_tags);
            md3tools_sidefile_i_put(&text, " call for ");
        } else {
            md3tools_sidefile_i_put(&text, "numOfTags ");
            md3tools_sidefile_i_put_i32(&text, file->num_tags);
            md3tools_sidefile_i_put(&text, " calls for ");
        }
        md3tools_sidefile_i_put_u64(&text, file->expected_size);
        md3tools_sidefile_i_put(&text, " bytes; the file has ");
        md3tools_sidefile_i_put_u64(&text, md3tools_sidefile_i_size(file));
        break;
    case MD3TOOLS_SIDEFILE_NAME_WITHOUT_NUL:
        md3tools_sidefile_i_put(&text, "the name of object ");
        md3tools_sidefile_i_put_i32(&text, file->unterminated_name + 1);
        md3tools_sidefile_i_put(&text, " of ");
        md3tools_sidefile_i_put_i32(&text, md3tools_sidefile_i_records(file->num_surfaces));
        md3tools_sidefile_i_put(&text, " has no NUL in its 64 bytes");
        break;
    }
    if (capacity > 0) buffer[text.length < capacity ? text.length : capacity - 1] = '\0';
    return text.length;
}

#ifdef __cplusplus
}
#endif

#endif /* MD3TOOLS_SIDEFILE_H */

/* The I/O floor of the two tools: the least reading, writing and console
 * output that each must do for a folder of models. bench/run times each tool
 * against it.
 *
 *   floor needed  for every *.md3 of the current folder: read what a bounds
 *                 file is made of and nothing more: the 108-byte header, the
 *                 first frame's tags (directly behind the frame block), and
 *                 for every surface its 108-byte header and its first
 *                 frame's vertex records; write a side file of the bounds
 *                 file's length; and print as many flushed console lines as
 *                 extentgen must (its 2 driver lines, the two count lines, 4
 *                 per surface, 2 per tag, and the outcome line).
 *   floor all     the same side file and lines, but read every byte of the
 *                 model: what a loader that takes in every frame must do.
 *   floor tags    for every *.md3: read the 108-byte header, read numOfTags *
 *                 112 bytes at ofsTags, write the side file with a 16-byte
 *                 header and those bytes, and print attachgen's three flushed
 *                 lines.
 *
 * Every side file is replaced whole, as the tools must replace theirs: the
 * name is looked at first (lstat), the file is written under a temporary
 * name beside it with the permission bits of the file it replaces, and
 * renamed over it when complete. The tools' targets are set against this.
 *
 *   floor MODE in-place
 *                 the same, but each side file truncated and written where
 *                 it is, its name not looked at: what replacing costs.
 *   floor MODE checked
 *                 the same as MODE, with the one look that attachgen's
 *                 safety needs beyond the floor's: an fstat of each model
 *                 (only a file is read, and its size bounds what is reserved
 *                 for it). A side file's name that cannot be looked at, other
 *                 than a missing one, is left alone.
 *
 * Each console line is one write, as a flushed line is. The side files are
 * named <model>.floor; bench/run removes them. POSIX only, like bench/run. */
/* pread, lstat and fchmod are POSIX; the build asks for plain C99. */
#define _XOPEN_SOURCE 700
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

enum {
    header_size = 108,
    frame_size = 56,
    tag_size = 112,
    surface_size = 108,
    vertex_size = 8,
    side_header_size = 16,
    object_bounds_size = 88,
    max_listed = 4096
};

static char buf[1 << 20];

static void line(const char* text) {
    printf("%s\n", text);
    fflush(stdout);
}

/* A write whose outcome does not matter here: the tools check theirs, but a
 * floor only has to do the work. */
static void put(int fd, const void* bytes, size_t size) {
    ssize_t ignored = write(fd, bytes, size);
    (void)ignored;
}

static int32_t field(const unsigned char* header, int offset) {
    int32_t value;
    memcpy(&value, header + offset, sizeof value);
    return value;
}

/* extentgen's trace of a bounds file: the count lines, 4 per surface, 2 per
 * tag. */
static void bounds_lines(int32_t surfaces, int32_t tags) {
    line("this->numOfObjects:");
    for (int32_t i = 0; i < surfaces && i < max_listed; i++) {
        line("Name: ");
        line("Mins: ");
        line("Maxs: ");
        line("");
    }
    line("this->numOfTags:");
    for (int32_t i = 0; i < tags && i < max_listed; i++) {
        line("Name: ");
        line("Origin: ");
    }
}

/* The bounds file's length for the header's counts, or 0 for counts that no
 * bounds file of this floor's buffer holds. */
static size_t bounds_file_size(int32_t surfaces, int32_t tags) {
    if (surfaces < 0 || tags < 0 || surfaces > max_listed || tags > max_listed) return 0;
    return side_header_size + (size_t)object_bounds_size * surfaces + (size_t)tag_size * tags;
}

/* Reads what a bounds file is made of; false when a block is not there. */
static int read_needed(int fd, const unsigned char* header) {
    int32_t frames = field(header, 76), tags = field(header, 80), surfaces = field(header, 84);
    if (frames < 0 || tags < 0 || surfaces < 0 || surfaces > max_listed || tags > max_listed) return 0;
    off_t at = header_size + (off_t)frame_size * frames;
    if (tags > 0 && frames > 0 && pread(fd, buf, (size_t)tags * tag_size, at) < 0) return 0;
    at += (off_t)tag_size * frames * tags;
    for (int32_t s = 0; s < surfaces; s++) {
        unsigned char surface[surface_size];
        if (pread(fd, surface, surface_size, at) != surface_size) return 0;
        int32_t verts = field(surface, 80), vertices_at = field(surface, 100), end = field(surface, 104);
        if (verts > 0 && (size_t)verts * vertex_size <= sizeof buf &&
            pread(fd, buf, (size_t)verts * vertex_size, at + vertices_at) < 0) {
            return 0;
        }
        at += end;
    }
    return 1;
}

/* A bounds file's worth of bytes written for the model of `header`, and
 * extentgen's lines. */
static void write_bounds(const unsigned char* header, int side) {
    int32_t tags = field(header, 80), surfaces = field(header, 84);
    size_t size = bounds_file_size(surfaces, tags);
    if (side >= 0) put(side, buf, size > 0 ? size : side_header_size);
    bounds_lines(surfaces, tags);
}

/* The whole file read, the bounds file's bytes written, extentgen's lines. */
static void floor_all(int fd, int side) {
    unsigned char header[header_size];
    ssize_t got = 0, r;
    while ((r = read(fd, buf, sizeof buf)) > 0) {
        if (got == 0 && r >= header_size) memcpy(header, buf, header_size);
        got += r;
    }
    if (got >= header_size) write_bounds(header, side);
}

/* The header, the first frame's tags and each surface's header and first
 * frame read, the bounds file's bytes written, extentgen's lines. */
static void floor_needed(int fd, int side) {
    unsigned char header[header_size];
    if (pread(fd, header, header_size, 0) == header_size && read_needed(fd, header)) write_bounds(header, side);
}

/* The header and the tag block read, the tag file written. */
static void floor_tags(int fd, int side) {
    unsigned char header[header_size];
    if (read(fd, header, header_size) != header_size) return;
    int32_t tags = field(header, 80), at = field(header, 96);
    ssize_t r = 0;
    if (tags > 0 && (size_t)tags * tag_size <= sizeof buf - side_header_size && at >= 0) {
        r = pread(fd, buf + side_header_size, (size_t)tags * tag_size, at);
        if (r < 0) r = 0;
    }
    memcpy(buf, "TAG3", 4);
    if (side >= 0) put(side, buf, side_header_size + (size_t)r);
}

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "tags";
    void (*work)(int, int) = strcmp(mode, "all") == 0      ? floor_all
                             : strcmp(mode, "needed") == 0 ? floor_needed
                                                           : floor_tags;
    const char* variant = argc > 2 ? argv[2] : "";
    int in_place = strcmp(variant, "in-place") == 0;
    int checked = strcmp(variant, "checked") == 0;
    long process = (long)getpid(); /* asked once, as the tools ask it */
    DIR* d = opendir(".");
    if (d == NULL) return 1;
    struct dirent* e;
    while ((e = readdir(d)) != NULL) {
        size_t n = strlen(e->d_name);
        if (n < 4 || strcasecmp(e->d_name + n - 4, ".md3") != 0) continue;
        line(e->d_name);
        int fd = open(e->d_name, O_RDONLY);
        if (fd < 0) continue;
        char out[600], temporary[640];
        snprintf(out, sizeof out, "%.*s.floor", (int)(n - 4), e->d_name);
        snprintf(temporary, sizeof temporary, ".%s.%ld.tmp", out, process);
        int side;
        if (in_place) {
            side = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        } else {
            struct stat model, old;
            int had = lstat(out, &old) == 0;
            if (checked && (fstat(fd, &model) != 0 || (!had && errno != ENOENT))) {
                close(fd);
                continue;
            }
            side = open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (side >= 0 && had) fchmod(side, old.st_mode & 0777);
        }
        line(out);
        work(fd, side);
        if (side >= 0) {
            close(side);
            if (!in_place) rename(temporary, out);
        }
        close(fd);
        line("done");
    }
    closedir(d);
    return 0;
}

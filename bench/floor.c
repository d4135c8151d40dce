/* The I/O floor of the two tools: the least reading, writing and console
 * output that each must do for a folder of models. bench/run times each tool
 * against it.
 *
 *   floor all   for every *.md3 of the current folder: read the whole file,
 *               create a side file of 16 bytes, and print as many flushed
 *               console lines as extentgen must (its 2 driver lines, the two
 *               count lines, 4 per surface, 2 per tag, and the outcome line).
 *   floor tags  for every *.md3: read the 108-byte header, read numOfTags *
 *               112 bytes at ofsTags, create the side file with a 16-byte
 *               header and those bytes, and print attachgen's three flushed
 *               lines.
 *
 *   floor all replace, floor tags replace
 *               the same, with each side file replaced whole as the tools
 *               replace theirs: written under a temporary name beside it
 *               and renamed over it when complete.
 *
 * Each console line is one write, as a flushed line is. The side files are
 * named <model>.floor; bench/run removes them. POSIX only, like bench/run. */
#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/types.h>
#include <unistd.h>

enum { header_size = 108, tag_size = 112, side_header_size = 16, max_listed = 4096 };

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

/* The whole file read, the side file's 16 bytes written, extentgen's lines. */
static void floor_all(int fd, int side) {
    unsigned char header[header_size];
    ssize_t got = 0, r;
    while ((r = read(fd, buf, sizeof buf)) > 0) {
        if (got == 0 && r >= header_size) memcpy(header, buf, header_size);
        got += r;
    }
    if (side >= 0) put(side, buf, side_header_size);
    if (got < header_size) return;
    int32_t tags = field(header, 80), surfaces = field(header, 84);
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
    int all = argc > 1 && strcmp(argv[1], "all") == 0;
    int replace = argc > 2 && strcmp(argv[2], "replace") == 0;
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
        snprintf(temporary, sizeof temporary, ".%s.%ld.tmp", out, (long)getpid());
        int side = open(replace ? temporary : out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        line(out);
        if (all) {
            floor_all(fd, side);
        } else {
            floor_tags(fd, side);
        }
        if (side >= 0) {
            close(side);
            if (replace) rename(temporary, out);
        }
        close(fd);
        line("done");
    }
    closedir(d);
    return 0;
}

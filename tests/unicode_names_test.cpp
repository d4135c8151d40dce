// The three programs on models named in Cyrillic, in CJK, with an emoji (a
// surrogate pair in UTF-16) and with accented Latin letters, from end to end:
// each model is found and read, its side file is written under its name with
// the bytes the tools write for it, and the lines name it in UTF-8, redirected
// as well as on a terminal. Names are bytes here; a Windows build run under
// wine sees the same names as Unicode names (cmake/wine-run gives wine a
// UTF-8 locale), so a program that spells a name in the system's code page
// does not find, open or write it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/tool_runner.h"
#include "tests/wait_limit.h"
#include "testsupport/md3_builder.h"
#include "testsupport/side_files.h"

namespace fs = std::filesystem;

namespace md3test {
namespace {

using md3::Vector3;

struct ModelInEveryScript {
    std::string name;  // ends in ".md3"
    std::string stem;  // the name without "md3"
    std::string bytes;
    std::string bounds;  // the bounds file extentgen writes for it
    std::string tag;     // the tag file attachgen writes for it
};

// A different model under each name, so that side files that went to the
// wrong name would show; one has parts named in Cyrillic as well.
std::vector<ModelInEveryScript> modelsInEveryScript() {
    const std::string stems[] = {
        "\xd0\xba\xd0\xbe\xd1\x80\xd0\xb0\xd0\xb1\xd0\xbb\xd1\x8c.",  // корабль
        "\xe8\x88\xb9.",                                              // 船
        "ship\xf0\x9f\x9a\x80.",                                      // ship🚀
        "caf\xc3\xa9.",                                               // café
    };
    std::vector<ModelInEveryScript> models;
    std::int16_t size = 64;
    for (const std::string& stem : stems) {
        ModelShape shape;
        shape.tags = {{"tag_head", Vector3(0, 0, size / 64.0f)}};
        SurfaceShape part;
        part.name = models.empty() ? "\xd0\xba\xd0\xbe\xd1\x80\xd0\xbf\xd1\x83\xd1\x81" : "body";  // корпус
        part.frames = {{{static_cast<std::int16_t>(-size), -64, 0}, {64, size, 64}, {0, 0, 64}}};
        part.triangles = {{0, 1, 2}};
        shape.surfaces = {part};
        const Vector3 mins(-size / 64.0f, -1, 0), maxs(1, size / 64.0f, 1);
        const md3::Md3Tag tag = makeTag(shape.tags[0], 0);
        models.push_back({stem + "md3", stem, buildModel(shape).bytes,
                          boundsFile(1, 1, {{part.name, mins, maxs}}, {tag}), tagFile(1, 16 + 112, {tag})});
        size = static_cast<std::int16_t>(size * 2);
    }
    return models;
}

// The folder's entries after a tool wrote `extension` beside every model:
// the models, their side files and the entries in `others`, nothing else.
std::vector<std::string> entriesAfter(const std::vector<ModelInEveryScript>& models,
                                      const std::vector<std::string>& extensions,
                                      const std::vector<std::string>& others) {
    std::vector<std::string> entries = others;
    for (const ModelInEveryScript& model : models) {
        entries.push_back(model.name);
        for (const std::string& extension : extensions) entries.push_back(model.stem + extension);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Beside the models, a file whose short name on Windows ends in ".MD3" but
// that is no model.
const std::string kNotAModel = "\xd0\xba\xd0\xbe\xd1\x80\xd0\xb0\xd0\xb1\xd0\xbb\xd1\x8c.md3x";

void writeModels(const TempFolder& folder, const std::vector<ModelInEveryScript>& models,
                 const std::string& subfolder = "") {
    const std::string prefix = subfolder.empty() ? "" : subfolder + "/";
    for (const ModelInEveryScript& model : models) folder.write(prefix + model.name, model.bytes);
    folder.write(prefix + kNotAModel, "not a model");
}

// Each model's pass when its side file is written: "File Found", "Writing",
// the outcome line, in the tool's words; sorted, as sortedPasses gives them.
std::vector<std::string> passesWritten(const std::vector<ModelInEveryScript>& models, const std::string& found,
                                       const std::string& writing, const std::string& extension,
                                       const std::string& created) {
    std::vector<std::string> passes;
    for (const ModelInEveryScript& model : models) {
        passes.push_back(found + model.name + "\n" + writing + model.stem + extension + "\n" + created + "\n");
    }
    std::sort(passes.begin(), passes.end());
    return passes;
}

TEST(UnicodeNames, ExtentgenFindsEachModelAndWritesItsBoundsFile) {
    TempFolder folder;
    const std::vector<ModelInEveryScript> models = modelsInEveryScript();
    writeModels(folder, models);

    const ToolRun run = runTool("extentgen", folder.path());
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(
        sortedPasses(run.err, "File Found:"),
        passesWritten(models, "File Found:", "Writing bounds File:", "bounds", "Bounds file created successfully"));
    // The trace names the Cyrillic part as the model holds it.
    EXPECT_NE(run.out.find("Name: \xd0\xba\xd0\xbe\xd1\x80\xd0\xbf\xd1\x83\xd1\x81\n"), std::string::npos) << run.out;
    ASSERT_EQ(folder.list(), entriesAfter(models, {"bounds"}, {kNotAModel}));
    for (const ModelInEveryScript& model : models) EXPECT_EQ(folder.read(model.stem + "bounds"), model.bounds);
}

TEST(UnicodeNames, AttachgenFindsEachModelAndWritesItsTagFile) {
    TempFolder folder;
    const std::vector<ModelInEveryScript> models = modelsInEveryScript();
    writeModels(folder, models);

    const ToolRun run = runTool("attachgen", folder.path());
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(sortedPasses(run.out, "File Found: "),
              passesWritten(models, "File Found: ", "Writing Tag File: ", "tag", "Tag file created successfully"));
    ASSERT_EQ(folder.list(), entriesAfter(models, {"tag"}, {kNotAModel}));
    for (const ModelInEveryScript& model : models) EXPECT_EQ(folder.read(model.stem + "tag"), model.tag);
}

std::vector<std::string> sortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// sidecheck is given the folder by a name in two scripts with a space in it,
// as a build script would give it, and names each model and side file.
TEST(UnicodeNames, SidecheckTakesAFolderOfAnyNameAndNamesEachModel) {
    TempFolder root;
    const std::string subfolder =
        "3d \xd0\xbc\xd0\xbe\xd0\xb4\xd0\xb5\xd0\xbb\xd0\xb8 \xf0\x9f\x9a\x80";  // 3d модели 🚀
    fs::create_directory(root.file(subfolder));
    const std::vector<ModelInEveryScript> models = modelsInEveryScript();
    writeModels(root, models, subfolder);
    const std::string folder = root.file(subfolder);
    EXPECT_EQ(runTool("extentgen", folder).exitCode, 0);
    EXPECT_EQ(runTool("attachgen", folder).exitCode, 0);

    // Each line names its file by its path, the folder's name as given.
    const auto at = [&subfolder](const std::string& name) { return subfolder + "/" + name; };
    const std::string none = "0 unexpected, 0 refused, 0 conflict, 0 blocked, 0 orphan, 0 leftover";
    ToolRun run = runTool("sidecheck", root.path(), Streams::Separate, {subfolder});
    run.out = withSlashes(run.out);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    std::vector<std::string> expected = {"4 models checked: 4 current, 0 with problems; 0 missing, 0 stale, " + none};
    for (const ModelInEveryScript& model : models) expected.push_back("ok " + at(model.name));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sortedLines(run.out), expected);
    EXPECT_EQ(run.err, "");

    // One side file missing, one changed.
    fs::remove(root.file(subfolder + "/" + models[1].stem + "bounds"));
    root.write(subfolder + "/" + models[3].stem + "tag", models[2].tag);
    run = runTool("sidecheck", root.path(), Streams::Separate, {subfolder});
    run.out = withSlashes(run.out);
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    expected = {"4 models checked: 2 current, 2 with problems; 1 missing, 1 stale, " + none,
                "missing " + at(models[1].stem + "bounds"), "ok " + at(models[0].name), "ok " + at(models[2].name),
                "stale " + at(models[3].stem + "tag")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sortedLines(run.out), expected);

    run = runTool("sidecheck", root.path(), Streams::Separate, {subfolder + "x"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "sidecheck: cannot read " + subfolder + "x: no such folder\n");
}

// Everything a tool prints on a terminal of its own: all three standard
// streams on it (wine gives a program a console only then), the tool ended.
std::string runOnTerminal(const std::string& tool, const std::string& folder) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    std::vector<std::string> command = toolCommand(tool);
    if (command[0].find('/') != std::string::npos) command[0] = fs::absolute(command[0]).string();
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        const int tty = open(terminal.c_str(), O_RDWR);  // becomes the controlling terminal
        if (tty < 0) _exit(125);
        close(master);
        execInFolder(command, folder, tty, tty, tty);
    }

    std::string shown;
    bool ended = false;
    bool closed = false;  // no program has the terminal open any longer
    int quietTenths = 0;  // since the tool ended: wine's console writes a little after it
    const auto deadline = waitDeadline();
    while (!(ended && (closed || quietTenths >= 3)) && std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        if (closed) {
            poll(nullptr, 0, 20);
        } else if (poll(&p, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t got = read(master, buffer, sizeof buffer);
            if (got > 0) {
                shown.append(buffer, static_cast<std::size_t>(got));
                quietTenths = 0;
            } else {
                closed = true;
            }
        } else if (ended) {
            ++quietTenths;
        }
        if (!ended) ended = waitpid(child, nullptr, WNOHANG) == child;
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        ADD_FAILURE() << tool << " did not end on the terminal";
    }
    close(master);
    return shown;
}

// In a console window, each name shows as the user sees it in a folder: the
// terminal here takes UTF-8, and a console of wine's renders its text into it.
TEST(UnicodeNames, TerminalShowsEachName) {
    TempFolder folder;
    const std::vector<ModelInEveryScript> models = modelsInEveryScript();
    writeModels(folder, models);
    for (const char* tool : {"extentgen", "sidecheck"}) {
        SCOPED_TRACE(tool);
        const std::string shown = runOnTerminal(tool, folder.path());
        for (const ModelInEveryScript& model : models) {
            // wine's console renders each half of a surrogate pair on its
            // own, as U+FFFD: the program handed it the pair, where the
            // four bytes of the name would have been four other characters.
            std::string asWineShowsIt = model.name;
            const std::string emoji = "\xf0\x9f\x9a\x80";
            const std::size_t at = asWineShowsIt.find(emoji);
            if (at != std::string::npos) asWineShowsIt.replace(at, emoji.size(), "\xef\xbf\xbd\xef\xbf\xbd");
            EXPECT_TRUE(shown.find(model.name) != std::string::npos ||
                        (!isNativeTool(tool) && shown.find(asWineShowsIt) != std::string::npos))
                << model.name << " in:\n"
                << shown;
        }
        // The tag files, so that sidecheck has a line for each model.
        runTool("attachgen", folder.path());
    }
    EXPECT_EQ(folder.list(), entriesAfter(models, {"bounds", "tag"}, {kNotAModel}));
}

}  // namespace
}  // namespace md3test

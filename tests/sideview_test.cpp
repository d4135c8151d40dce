// sideview as a user runs it: on a tree of models where the tools have run
// and side files have since gone stale or missing, on models with hostile
// file names, with arguments it must turn away, and with a page that cannot
// be written. The page's text is checked here; how a browser draws it, in
// sideview_browser_test.cpp.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sideview/html_text.h"
#include "tests/page_checks.h"
#include "tests/running_tool.h"
#include "tests/tool_runner.h"
#include "testsupport/md3_builder.h"

namespace fs = std::filesystem;

namespace md3test {
namespace {

const char* const kUsage = "Usage: sideview [-r] [-o FILE] [--watch] [--files-from LIST [-0]] [PATH...]";

// A path as the program names it: a Windows build joins the folders it
// walks with backslashes.
std::string shown(std::string path) {
    if (!isNativeTool("sideview")) std::replace(path.begin(), path.end(), '/', '\\');
    return sideview::pageText(path);
}

// A path as the page shows it in a heading or a list, where it may wrap.
std::string shownName(std::string path) {
    if (!isNativeTool("sideview")) std::replace(path.begin(), path.end(), '/', '\\');
    return sideview::pageName(path);
}

// A name as sideview's lines print it, quoted where it must be: here only
// names with an escape character.
std::string quoted(const std::string& name) {
    if (name.find('\x1b') == std::string::npos) return name;
    std::string text = "\"";
    for (char c : name) text += c == '\x1b' ? std::string("\\033") : std::string(1, c);
    return text + "\"";
}

// Starts sideview in `folder` with its standard output on `out` and its
// standard error on `err`.
pid_t startSideview(const std::string& folder, const std::vector<std::string>& arguments, int out, int err) {
    std::vector<std::string> command = toolCommand("sideview");
    if (command[0].find('/') != std::string::npos) command[0] = fs::absolute(command[0]).string();
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        execInFolder(command, folder, out, err);
    }
    return child;
}

// The models' paths in the order the page shows them.
std::vector<std::string> headings(const std::string& page) {
    std::vector<std::string> found;
    const std::string start = "<h2 class=\"n\">";
    for (std::size_t at = page.find(start); at != std::string::npos; at = page.find(start, at)) {
        at += start.size();
        found.push_back(page.substr(at, page.find("</h2>", at) - at));
    }
    return found;
}

// A tree where both tools have run; since then one tag file went stale and
// one bounds file went missing. The page shows every model, folder by folder,
// with its boxes, tags and numbers, the tools' refusals in their own words,
// and the state of every side file; nothing but the page is written.
TEST(Sideview, ShowsEveryModelOfATreeWithItsState) {
    TempFolder root;
    fs::create_directories(root.file("tree/props"));
    std::string version14 = buildModel(sampleShip()).bytes;
    putInt32(version14, offsets::kVersion, 14);
    std::string tagsPastEnd = buildModel(sampleShip()).bytes;
    putInt32(tagsPastEnd, offsets::kNumOfTags, 1000);
    root.write("tree/ship.md3", buildModel(sampleShip()).bytes);
    root.write("tree/crate.md3", buildModel(sampleCrate()).bytes);
    root.write("tree/props/version14.md3", version14);
    root.write("tree/props/tags_past_end.md3", tagsPastEnd);
    root.write("tree/props/barrel.md3", buildModel(sampleCrate()).bytes);
    for (const char* folder : {"tree", "tree/props"}) {
        EXPECT_EQ(runTool("extentgen", root.file(folder)).exitCode, 0);
        EXPECT_EQ(runTool("attachgen", root.file(folder)).exitCode, 0);
    }
    std::string tag = root.read("tree/ship.tag");
    tag[20] ^= 1;
    root.write("tree/ship.tag", tag);
    fs::remove(root.file("tree/crate.bounds"));
    root.write("tree/props/gone.bounds", "a model that was removed");
    root.write("tree/.ship.tag.4711.0a1b2c3d.tmp", "a run that died");

    const auto before = root.snapshot();
    const ToolRun run = runTool("sideview", root.path(), Streams::Separate, {"-r", "-o", "page.html", "tree"});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "wrote page.html: 5 models\n");
    EXPECT_EQ(run.err, "");
    auto after = root.snapshot();
    ASSERT_EQ(after.count("page.html"), 1u);
    const std::string page = after["page.html"];
    after.erase("page.html");
    EXPECT_EQ(after, before) << "sideview changed something beside its page";

    EXPECT_EQ(pageFaults(page), std::vector<std::string>{});
    EXPECT_EQ(headings(page),
              (std::vector<std::string>{shownName("tree/crate.md3"), shownName("tree/ship.md3"),
                                        shownName("tree/props/barrel.md3"), shownName("tree/props/tags_past_end.md3"),
                                        shownName("tree/props/version14.md3")}));
    // Views for the three models the bounds tool takes.
    EXPECT_EQ(occurrences(page, "<svg class=\"v\""), 9u);
    const std::string current = "<li class=\"s-current\"><span class=\"n\">";
    for (const std::string& line : std::vector<std::string>{
             "<li class=\"s-missing\"><span class=\"n\">crate.<wbr>bounds</span>: missing: extentgen would write "
             "one</li>",
             current + "crate.<wbr>tag</span>: current</li>",
             "<li class=\"s-stale\"><span class=\"n\">ship.<wbr>tag</span>: stale: not what attachgen would write "
             "now</li>",
             std::string("extentgen refuses this model: <span class=\"n\">Invalid file format (Version not ") +
                 "15):version14.md3!</span>",
             std::string("extentgen refuses this model: <span class=\"n\">Truncated or corrupt ") +
                 "file:tags_past_end.md3!</span>",
             std::string("attachgen refuses this model: <span class=\"n\">Failed to write tag file</span>"),
             // A side file that none is wanted of, from a model a tool
             // refuses: shown as refused, not as current.
             "<li class=\"s-refused\"><span class=\"n\">version14.<wbr>bounds</span>: none: refused: version 14, "
             "not 15</li>",
             // The ship's boxes, as the bounds file has them.
             std::string("<td class=\"n\">hull</td><td class=\"r\">4</td><td class=\"r\">4</td><td title=\"-16 ") +
                 "-8 0\">-16 -8 0</td><td title=\"16 8 40.5\">16 8 40.5</td>",
             // The ship's tags: its tag file is stale, its first tag's name
             // changed there; both are shown, the name marked in each.
             "Tags of the first frame, as extentgen would write them now, and as <span "
             "class=\"n\">ship.<wbr>tag</span> has them where it differs (marked)",
             "<td class=\"n\"><mark>tag_<wbr>weapon</mark></td><td class=\"fr\">model</td><td title=\"12.5 0 "
             "8\">12.5 0 8</td>",
             "<td class=\"n\"><mark>tag_<wbr>veapon</mark></td><td class=\"fr\">ship.<wbr>tag</td><td "
             "title=\"12.5 0 8\">12.5 0 8</td>",
             "<td class=\"n\">tag_<wbr>flag</td><td class=\"fr\">unchanged</td><td title=\"-4 2.25 30\">-4 2.25 "
             "30</td>",
             // Those of the model that only the tag tool takes, from its tag
             // file.
             "Tags of the first frame, as <span class=\"n\">version14.<wbr>tag</span> has them",
             "<td class=\"n\">tag_<wbr>weapon</td><td title=\"12.5 0 8\">12.5 0 8</td><td title=\"1 0 0\">1 0 "
             "0</td>",
             "<td class=\"n\">tag_<wbr>flag</td><td title=\"-4 2.25 30\">-4 2.25 30</td>",
             // The list of models with what is wrong with each.
             "<span class=\"s-stale\"><span class=\"n\">ship.tag</span> stale</span>",
             "<span class=\"s-refused\">refused by extentgen and attachgen</span>",
         }) {
        EXPECT_EQ(occurrences(page, line), 1u) << line;
    }
    // Every problem sidecheck finds, in its words and its colour, each
    // linked to its model's section where it has one; the page opens with
    // them.
    EXPECT_EQ(occurrences(page,
                          "<summary class=\"bad\">7 problems: 1 missing, 1 stale, 3 refused, 1 orphan, 1 "
                          "leftover</summary>"),
              1u);
    for (const std::string& item : std::vector<std::string>{
             "<li class=\"n s-missing\"><a href=\"#m-tree/crate.md3\">missing " + shownName("tree/crate.bounds") +
                 "</a></li>",
             "<li class=\"n s-stale\"><a href=\"#m-tree/ship.md3\">stale " + shownName("tree/ship.tag") + "</a></li>",
             "<li class=\"n s-refused\"><a href=\"#m-tree/props/tags_past_end.md3\">refused " +
                 shownName("tree/props/tags_past_end.md3") + " (extentgen): ",
             "<li class=\"n s-orphan\">orphan " + shownName("tree/props/gone.bounds") + "</li>",
             "<li class=\"n s-leftover\">leftover " + shownName("tree/.ship.tag.4711.0a1b2c3d.tmp") + "</li>",
             std::string("<section id=\"m-tree/props/tags_past_end.md3\">"),
         }) {
        EXPECT_EQ(occurrences(page, item), 1u) << item;
    }
    EXPECT_EQ(occurrences(page,
                          "<h2>5 models: 2 refused by a tool, 2 with side files not as the tools would "
                          "leave them</h2>"),
              1u);

    // The same page again, byte for byte.
    EXPECT_EQ(runTool("sideview", root.path(), Streams::Separate, {"-r", "-o", "again.html", "tree"}).exitCode, 0);
    EXPECT_EQ(root.read("again.html"), page);
}

// File names that try to be markup, and names that are not UTF-8: text on
// the page, in the heading and in the list of models.
TEST(Sideview, HostileFileNamesStayText) {
    struct Name {
        std::string name;
        bool windows;  // a name that Windows can hold
    };
    const Name names[] = {
        {"<svg onload=alert(1)>.md3", false},
        {"<script>alert(1)<\\script>.md3", false},
        {"quote\"s.md3", false},
        {"it's & more.md3", true},
        {"]]>.md3", false},
        {"]]x&amp;.md3", true},
        {"bad\xFF\xFE.md3", false},
    };
    TempFolder root;
    fs::create_directory(root.file("models"));
    std::vector<std::string> expected;
    for (const Name& name : names) {
        if (!name.windows && !isNativeTool("sideview")) continue;
        root.write("models/" + name.name, buildModel(sampleCrate()).bytes);
        expected.push_back(shownName("models/" + name.name));
    }
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) { return a < b; });
    const ToolRun run = runTool("sideview", root.path(), Streams::Separate, {"models"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string page = root.read("preview.html");
    EXPECT_EQ(pageFaults(page), std::vector<std::string>{});
    std::vector<std::string> found = headings(page);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
    for (const Name& name : names) {
        if (!name.windows && !isNativeTool("sideview")) continue;
        const std::string path = shown("models/" + name.name);
        EXPECT_EQ(occurrences(page, "title=\"" + path + "\"><svg"), 1u) << path << ": its card on the sheet";
    }
    EXPECT_EQ(occurrences(page, "<script"), 0u);
    EXPECT_EQ(occurrences(page, "<svg onload"), 0u);
}

TEST(Sideview, ExitStatusForArgumentsFoldersAndPage) {
    TempFolder root;
    fs::create_directories(root.file("empty"));
    fs::create_directories(root.file("in the way"));
    fs::create_directories(root.file("games/players/sarge"));
    root.write("ship.md3", buildModel(sampleShip()).bytes);
    root.write("games/players/sarge/upper.md3", buildModel(sampleShip()).bytes);
    root.write("list.txt", "ship.md3\ngames/players/sarge\n");
    root.write("empty.txt", "");
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int exitCode;
        std::string out;  // its first line
        std::string err;
        const char* page;  // the page it writes, if any
    };
    const std::string usage = std::string("\n") + kUsage + "\n";
    const Case cases[] = {
        {"the current folder", {}, 0, "wrote preview.html: 1 model", "", "preview.html"},
        {"a page named", {"-o", "out.html", "."}, 0, "wrote out.html: 1 model", "", "out.html"},
        {"--help", {"--help"}, 0, kUsage, "", nullptr},
        {"an unknown option", {"--quiet"}, 2, "", "sideview: unknown option --quiet" + usage, nullptr},
        {"-o without a name", {"-o"}, 2, "", "sideview: -o needs a file name" + usage, nullptr},
        {"-o twice", {"-o", "a.html", "-o", "b.html"}, 2, "", "sideview: -o given twice" + usage, nullptr},
        {"a page the tools would take for a model",
         {"--output", "page.MD3"},
         2,
         "",
         "sideview: will not write the page as page.MD3: the tools would take it for a model" + usage,
         nullptr},
        {"--watch to standard output",
         {"--watch", "-o", "-"},
         2,
         "",
         "sideview: --watch writes the page to a file, not to standard output" + usage,
         nullptr},
        {"an empty folder", {"empty"}, 2, "", "sideview: no model (*.md3) found in empty\n", nullptr},
        // As sidecheck takes them: model files, lists.
        {"a model file", {"-o", "one.html", "ship.md3"}, 0, "wrote one.html: 1 model", "", "one.html"},
        {"a list", {"-o", "l.html", "--files-from", "list.txt"}, 0, "wrote l.html: 2 models", "", "l.html"},
        {"an empty list",
         {"--files-from", "empty.txt"},
         2,
         "",
         "sideview: no model (*.md3) found: the list empty.txt is empty\n",
         nullptr},
        {"a folder of folders of models",
         {"games"},
         2,
         "",
         "sideview: no model (*.md3) found in games: use -r to look into the folders below\n",
         nullptr},
        {"an empty tree", {"-r", "empty"}, 2, "", "sideview: no model (*.md3) found in empty or below\n", nullptr},
        {"a folder that does not exist",
         {"nowhere"},
         2,
         "",
         "sideview: cannot read nowhere: no such folder\n",
         nullptr},
        {"a page where a folder is",
         {"-o", "in the way"},
         2,
         "",
         "sideview: will not write the page as in the way: it is a folder" + usage,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = root.snapshot();
        const ToolRun run = runTool("sideview", root.path(), Streams::Separate, c.arguments);
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.out);
        EXPECT_EQ(run.err, c.err);
        auto after = root.snapshot();
        if (c.page != nullptr) {
            EXPECT_EQ(pageFaults(after[c.page]), std::vector<std::string>{});
            after.erase(c.page);
            fs::remove(root.file(c.page));
        }
        EXPECT_EQ(after, before);
    }
}

// The page is never written over a model, by any name the system takes for
// the model's: on Windows a name with dots or spaces at its end, or one that
// names a stream of the model; on every system a hard link to it.
TEST(Sideview, NeverWritesThePageOverAModel) {
    const bool native = isNativeTool("sideview");
    TempFolder root;
    const std::string cannon = buildModel(sampleCannon()).bytes;
    root.write("cannon.md3", cannon);
    fs::create_hard_link(root.file("cannon.md3"), root.file("linked.html"));
    struct Case {
        const char* page;
        const char* why;
        bool windowsOnly;
    };
    const Case cases[] = {
        {"cannon.md3.", "the tools would take it for a model", true},
        {"cannon.md3 ", "the tools would take it for a model", true},
        {"cannon.md3. . ", "the tools would take it for a model", true},
        {"cannon.md3:page", "it names a stream of a file (NAME:STREAM)", true},
        {"linked.html", "it is the model cannon.md3", false},
    };
    for (const Case& c : cases) {
        if (c.windowsOnly && native) continue;
        SCOPED_TRACE(c.page);
        const auto before = root.snapshot();
        const ToolRun run = runTool("sideview", root.path(), Streams::Separate, {"-o", c.page});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        const std::string said = withoutCarriageReturns(run.err);
        EXPECT_EQ(said.substr(0, said.find('\n')),
                  "sideview: will not write the page as " + std::string(c.page) + ": " + c.why);
        EXPECT_EQ(root.snapshot(), before);
        EXPECT_EQ(root.read("cannon.md3"), cannon);
    }
}

// The page is written over nothing but a page or another plain file: never
// over a side file, through or in place of a link, into a FIFO or device, or
// where a folder is. Each is refused before anything is written.
TEST(Sideview, WritesThePageOverNothingButAPage) {
    const bool native = isNativeTool("sideview");
    TempFolder root;
    root.write("ship.md3", buildModel(sampleShip()).bytes);
    ASSERT_EQ(runTool("extentgen", root.path()).exitCode, 0);
    root.write("old.html", "an earlier page");
    fs::create_directory(root.file("folder.html"));
    // Under wine a Linux link is the file it leads to, or nothing at all,
    // and a FIFO a pipe of another kind. The system's own entries are met
    // through links and copies in the folder, so that a fault replaces
    // nothing outside it.
    bool device = false;
    if (native) {
        fs::create_symlink("old.html", root.file("link.html"));
        fs::create_symlink("nowhere.html", root.file("dangling.html"));
        fs::create_symlink("/dev/stdout", root.file("stdout.html"));
        ASSERT_EQ(mkfifo(root.file("fifo.html").c_str(), 0644), 0);
        // The null device, where this user may make one.
        device = mknod(root.file("null.html").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    }
    enum Where { Both, Posix, Windows };
    struct Case {
        std::string page;
        std::string why;
        Where where;
    };
    const Case cases[] = {
        {"ship.bounds", "it is a side file (*.bounds)", Both},
        {"crate.tag", "it is a side file (*.tag)", Both},  // none is there yet
        {"models/ship.bounds", "it is a side file (*.bounds)", Both},
        {"Ship.Bounds", "it is a side file (*.bounds)", Windows},  // letter case is ignored there
        {"ship.tag. ", "it is a side file (*.tag)", Windows},
        {"folder.html", "it is a folder", Both},
        {"link.html", "it is a link", Posix},
        {"dangling.html", "it is a link", Posix},
        {"stdout.html", "it is a link", Posix},
        {"fifo.html", "it is a FIFO or device", Posix},
        {"null.html", "it is a FIFO or device", Posix},
        {"NUL", "it is a FIFO or device", Windows},
        {"CON", "it is a FIFO or device", Windows},
        {"x\x1b[2J.bounds", "it is a side file (*.bounds)", Posix},
    };
    for (const Case& c : cases) {
        if (c.where != Both && (c.where == Posix) != native) continue;
        if (c.page == "null.html" && !device) continue;
        SCOPED_TRACE(c.page);
        const auto before = root.snapshot();
        const ToolRun run = runTool("sideview", root.path(), Streams::Separate, {"-o", c.page});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
                  "sideview: will not write the page as " + quoted(c.page) + ": " + c.why + "\n" + kUsage + "\n");
        EXPECT_EQ(root.snapshot(), before);
    }

    // A plain file is replaced whole, as before, and a link to it stays.
    const ToolRun run = runTool("sideview", root.path(), Streams::Separate, {"-o", "old.html"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "wrote old.html: 1 model\n");
    EXPECT_EQ(pageFaults(root.read("old.html")), std::vector<std::string>{});
    if (native) {
        EXPECT_TRUE(fs::is_symlink(root.file("link.html")));
    }
}

// "-o -": the page goes to standard output, byte for byte the page that a
// file gets, and nothing else goes there; no file is written. A full pipe
// is waited for; one that nobody reads fails the run, on standard error.
TEST(Sideview, WritesThePageToStandardOutput) {
    TempFolder root, elsewhere;
    // A page of more than one piece.
    for (int i = 0; i < 12; ++i) root.write("cannon" + std::to_string(i) + ".md3", buildModel(sampleCannon()).bytes);
    const std::string pagePath = elsewhere.file("page.html");
    ASSERT_EQ(runTool("sideview", root.path(), Streams::Separate, {"-o", pagePath}).exitCode, 0);
    const std::string page = elsewhere.read("page.html");
    ASSERT_GT(page.size(), std::size_t{1} << 17);
    const auto before = root.snapshot();

    // Into a file, as a shell redirects it.
    {
        const int out = open(elsewhere.file("out.html").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err = open(elsewhere.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t child = startSideview(root.path(), {"-o", "-"}, out, err);
        close(out);
        close(err);
        EXPECT_EQ(finish(child), 0);
        EXPECT_TRUE(elsewhere.read("out.html") == page) << "not the page, byte for byte";
        EXPECT_EQ(elsewhere.read("err"), "");
    }
    // Through a pipe that is mostly full: a non-blocking one takes a piece at
    // a time, and is waited for in between.
    if (isNativeTool("sideview")) {
        Pipe out;
        fcntl(out.write, F_SETPIPE_SZ, 4096);
        fcntl(out.write, F_SETFL, fcntl(out.write, F_GETFL) | O_NONBLOCK);
        const int err = open(elsewhere.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t child = startSideview(root.path(), {"-o", "-"}, out.write, err);
        close(err);
        out.closeWrite();
        const std::string text = readAll(out.read);
        EXPECT_EQ(finish(child), 0);
        EXPECT_TRUE(text == page) << "not the page, byte for byte: " << text.size() << " of " << page.size();
        EXPECT_EQ(elsewhere.read("err"), "");
    }
    // Into a pipe that nobody reads.
    {
        Pipe out;
        out.closeRead();
        const int err = open(elsewhere.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t child = startSideview(root.path(), {"-o", "-"}, out.write, err);
        close(err);
        out.closeWrite();
        EXPECT_EQ(finish(child), 2);
        const std::string said = withoutCarriageReturns(elsewhere.read("err"));
        const std::string start = "sideview: cannot write the page to standard output: ";
        EXPECT_EQ(said.rfind(start, 0), 0u) << said;
        EXPECT_GT(said.size(), start.size() + 1) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    }
    EXPECT_EQ(root.snapshot(), before);
}

// Whatever sideview cannot have, memory above all, ends the run with one
// line on standard error that says which step failed, and exit status 2,
// never an abort; the earlier page stays and no temporary file is left.
// Under every limit on its address space, from one that barely lets it
// start to one that lets it draw the model, a run writes the page or says
// so. A model of two million vertices is read within less memory than it
// takes to draw (the drawing numbers the vertices its edges join), so some
// limits let the reading through and stop the drawing.
TEST(Sideview, AnyLimitOnMemoryEndsInThePageOrOneLine) {
    if (!isNativeTool("sideview") || runsUnderEmulator("sideview") || !canLimitAddressSpace()) {
        GTEST_SKIP() << "the address space is limited for the native build alone";
    }
    ModelShape shape;
    SurfaceShape mesh;
    mesh.name = "mesh";
    constexpr int kVertices = 2000000;
    mesh.frames.resize(1);
    for (int i = 0; i < kVertices; ++i) {
        mesh.frames[0].push_back({static_cast<std::int16_t>(i % 1000), static_cast<std::int16_t>(i / 1000 % 1000),
                                  static_cast<std::int16_t>(i / 1000000)});
    }
    mesh.texCoords.assign(kVertices, {0, 0});
    for (int i = 0; i < 1000; ++i) mesh.triangles.push_back({i, i + 1, i + 2});
    shape.surfaces = {mesh};
    TempFolder root;
    root.write("mesh.md3", buildModel(shape).bytes);
    // A name that must be quoted in every line that names it.
    const std::string page = "x\x1b[2Jy.html";
    const std::string shownPage = "\"x\\033[2Jy.html\"";
    const std::string earlier = "the earlier page";
    int written = 0, outOfMemory = 0;
    for (std::uint64_t mebibytes = 8; mebibytes <= 80; mebibytes += 2) {
        SCOPED_TRACE(std::to_string(mebibytes) + " MiB");
        root.write(page, earlier);
        const ToolRun run = runTool("sideview", root.path(), Streams::Separate, {"-o", page}, mebibytes << 20);
        ASSERT_TRUE(run.exited) << "ended by a signal";
        if (run.exitCode == 0) {
            ++written;
            EXPECT_EQ(run.out, "wrote " + shownPage + ": 1 model\n");
            EXPECT_EQ(pageFaults(root.read(page)), std::vector<std::string>{});
        } else {
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(occurrences(run.err, "\n"), 1u) << run.err;
            const bool named = run.err.rfind("sideview: cannot start: ", 0) == 0 ||
                               run.err.rfind("sideview: cannot find the models: ", 0) == 0 ||
                               run.err == "sideview: cannot check mesh.md3: not enough memory to check it\n" ||
                               run.err.rfind("sideview: cannot write " + shownPage + ": ", 0) == 0;
            EXPECT_TRUE(named) << run.err;
            if (run.err.find("not enough memory") != std::string::npos) ++outOfMemory;
            EXPECT_EQ(root.read(page), earlier);
        }
        EXPECT_EQ(root.list(), (std::vector<std::string>{"mesh.md3", page}));
    }
    EXPECT_GT(written, 0);
    EXPECT_GT(outOfMemory, 0);
}

// A page that cannot be written whole (the disk is full) leaves the earlier
// page as it was, and no temporary file; the next run replaces it.
TEST(Sideview, ReplacesThePageWholeOrLeavesIt) {
    TempFolder root;
    for (const char* name : {"a.md3", "b.md3", "c.md3"}) root.write(name, buildModel(sampleShip()).bytes);
    root.write("preview.html", "the earlier page");
    const ToolRun full = runTool("sideview", root.path(), Streams::Separate, {}, 0, 8192);
    EXPECT_EQ(full.exitCode, 2);
    EXPECT_EQ(full.out, "");
    // With the system's reason ("File too large").
    const std::string said = withoutCarriageReturns(full.err);
    EXPECT_EQ(said.rfind("sideview: cannot write preview.html: ", 0), 0u) << said;
    EXPECT_GT(said.size(), std::string("sideview: cannot write preview.html: \n").size()) << said;
    EXPECT_EQ(occurrences(said, "sideview: "), 1u) << said;
    EXPECT_EQ(root.read("preview.html"), "the earlier page");
    EXPECT_EQ(root.list(), (std::vector<std::string>{"a.md3", "b.md3", "c.md3", "preview.html"}));

    const ToolRun run = runTool("sideview", root.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "wrote preview.html: 3 models\n");
    EXPECT_GT(root.read("preview.html").size(), 8192u);
    EXPECT_EQ(pageFaults(root.read("preview.html")), std::vector<std::string>{});
}

// The section of the model `name` in the page, "" when it has none.
std::string sectionOf(const std::string& page, const std::string& name) {
    const std::size_t start = page.find("<section id=\"m-" + name + "\">");
    if (start == std::string::npos) return "";
    return page.substr(start, page.find("</section>", start) - start);
}

// What a terminal shows of `bytes`: a carriage return goes back to the
// line's start, ESC [ K clears the line from there on, a line end starts a
// new line.
std::string asShown(const std::string& bytes) {
    std::vector<std::string> lines(1);
    std::size_t column = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::string& line = lines.back();
        if (bytes[at] == '\r') {
            column = 0;
        } else if (bytes[at] == '\n') {
            lines.emplace_back();
            column = 0;
        } else if (bytes.compare(at, 3, "\x1b[K") == 0) {
            line.resize(std::min(line.size(), column));
            at += 2;
        } else {
            if (column < line.size()) {
                line[column] = bytes[at];
            } else {
                line += bytes[at];
            }
            ++column;
        }
    }
    std::string shown;
    for (std::size_t i = 0; i < lines.size(); ++i) shown += (i == 0 ? "" : "\n") + lines[i];
    return shown;
}

// On a terminal, sidecheck and sideview show how far they have come on a
// line of standard error, and clear it before every line that follows: the
// terminal then shows the lines alone, as a pipe has them.
TEST(Sideview, ProgressLineIsClearedBeforeEveryLine) {
    if (!isNativeTool("sideview") || !isNativeTool("sidecheck")) GTEST_SKIP() << "a Windows console draws no ESC [ K";
    const std::string ship = buildModel(sampleShip()).bytes;
    struct Case {
        const char* tool;
        std::vector<std::string> arguments;
        std::string progress;  // the progress line, drawn at some point
    };
    const Case cases[] = {
        {"sideview", {}, "sideview: read 20 of 20 models"},
        {"sidecheck", {}, "sidecheck: checked 16 models"},
        {"sidecheck", {"--update"}, "sidecheck: checked and updated 16 models"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        std::string runs[2];
        for (const Streams streams : {Streams::Terminal, Streams::Merged}) {
            TempFolder root;
            for (int i = 0; i < 20; ++i) root.write("m" + std::to_string(i) + ".md3", ship);
            const ToolRun run = runTool(c.tool, root.path(), streams, c.arguments);
            EXPECT_TRUE(run.exited);
            runs[streams == Streams::Terminal ? 0 : 1] = run.out;
        }
        EXPECT_NE(runs[0].find(c.progress), std::string::npos) << runs[0];
        EXPECT_EQ(asShown(runs[0]), runs[1]);
    }
}

// The file that stands at `path` now: another after the page is replaced.
ino_t fileAt(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// sideview --watch in a folder that an artist saves into: after each change
// has settled the page is made again, replaced whole, and it reloads itself
// in a browser; a model deleted leaves the page too. SIGTERM ends the watch
// at once, with the last page whole and nothing else left.
TEST(Sideview, WatchWritesThePageAgainAfterEachChange) {
    if (const std::string why = watchNotTestedWhy("sideview"); !why.empty()) GTEST_SKIP() << why;
    TempFolder root;
    const std::string ship = buildModel(sampleShip()).bytes;
    root.write("a.md3", ship);
    root.write("b.md3", ship);
    RunningTool watching("sideview", root.path(), {"--watch", "-o", "page.html", "."});
    ASSERT_TRUE(watching.waitForLine("wrote page.html: 2 models")) << watching.transcript();
    const std::string reload = "<meta http-equiv=\"refresh\" content=\"1; url=./page.html\">";
    const std::string first = root.read("page.html");
    EXPECT_EQ(pageFaults(first), std::vector<std::string>{});
    EXPECT_EQ(occurrences(first, reload), 1u);
    EXPECT_EQ(occurrences(sectionOf(first, "./a.md3"), ">crate<"), 0u);
    const ino_t firstFile = fileAt(root.file("page.html"));

    // A crate saved over a.md3 the way editors save: a whole file renamed
    // onto the model.
    root.write("a.saving", buildModel(sampleCrate()).bytes);
    fs::rename(root.file("a.saving"), root.file("a.md3"));
    ASSERT_TRUE(watching.waitForLine("wrote page.html: 2 models")) << watching.transcript();
    const std::string second = root.read("page.html");
    EXPECT_EQ(pageFaults(second), std::vector<std::string>{});
    EXPECT_EQ(occurrences(second, reload), 1u);
    EXPECT_GT(occurrences(sectionOf(second, "./a.md3"), ">crate<"), 0u) << "the crate's surface, in a.md3's section";
    EXPECT_NE(fileAt(root.file("page.html")), firstFile) << "the page is replaced, not written over";

    fs::remove(root.file("b.md3"));
    ASSERT_TRUE(watching.waitForLine("wrote page.html: 1 model")) << watching.transcript();
    EXPECT_EQ(headings(root.read("page.html")), std::vector<std::string>{shownName("./a.md3")});

    const ToolRun end = watching.stop(watching.stopSignal());
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.exitCode, 0);
    // One page for each change, none for the page's own writes.
    EXPECT_EQ(end.out, "wrote page.html: 2 models\nwrote page.html: 2 models\nwrote page.html: 1 model\n");
    EXPECT_EQ(end.err, "");
    EXPECT_EQ(root.list(), (std::vector<std::string>{"a.md3", "page.html"}));
    EXPECT_EQ(pageFaults(root.read("page.html")), std::vector<std::string>{});
}

// One triangle repeated four million times: 48 MB of triangles that give
// three edges. The memory that choosing the edges takes follows the edges
// told apart, never the times they are met, so the page costs little more
// than the model itself. (The model is written a piece at a time: a process
// started from this one counts this one's memory in its peak as well.)
TEST(Sideview, MemoryFollowsTheModelNotItsRepeatedEdges) {
    if (!isNativeTool("sideview") || runsUnderEmulator("sideview")) {
        GTEST_SKIP() << "the peak memory is measured on the native build, not under an emulator";
    }
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's own memory is no measure of the program's";
#endif
    ModelShape shape;
    SurfaceShape surface;
    surface.name = "again";
    surface.frames = {{{0, 0, 0}, {64, 0, 0}, {0, 64, 0}}};
    surface.triangles = {{0, 1, 2}};
    shape.surfaces = {surface};
    const BuiltModel one = buildModel(shape);
    const std::int32_t triangles = 4000000;
    const auto moreBytes = static_cast<std::int32_t>((triangles - 1) * sizeof(md3::Md3Triangle));

    // The model of one triangle with the other copies put in behind it, the
    // blocks behind them moved along.
    const auto surfaceAt = static_cast<std::size_t>(one.surfaceAt[0]);
    const std::size_t trianglesEnd =
        surfaceAt + static_cast<std::size_t>(getInt32(one.bytes, surfaceAt + offsets::kSurfaceOfsTriangles)) +
        sizeof(md3::Md3Triangle);
    std::string head = one.bytes.substr(0, trianglesEnd);
    putInt32(head, surfaceAt + offsets::kSurfaceNumOfTriangles, triangles);
    for (std::size_t field : {offsets::kSurfaceOfsTexCoords, offsets::kSurfaceOfsVertices, offsets::kSurfaceOfsEnd}) {
        putInt32(head, surfaceAt + field, getInt32(head, surfaceAt + field) + moreBytes);
    }
    const std::string triangle = one.bytes.substr(trianglesEnd - sizeof(md3::Md3Triangle), sizeof(md3::Md3Triangle));
    std::string piece;
    for (int i = 0; i < 100000; ++i) piece += triangle;
    TempFolder folder;
    folder.writeAt("again.md3", 0, head);
    std::int64_t at = static_cast<std::int64_t>(head.size());
    for (std::int32_t copies = 1; copies < triangles; copies += 100000) {
        const std::size_t count = std::min<std::size_t>(100000, static_cast<std::size_t>(triangles - copies));
        folder.writeAt("again.md3", at, piece.substr(0, count * sizeof(md3::Md3Triangle)));
        at += static_cast<std::int64_t>(count * sizeof(md3::Md3Triangle));
    }
    folder.writeAt("again.md3", at, one.bytes.substr(trianglesEnd));
    const double modelBytes = static_cast<double>(at) + static_cast<double>(one.bytes.size() - trianglesEnd);

    const ToolRun run = runTool("sideview", folder.path(), Streams::Separate, {"-o", "page.html"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("1 model"), std::string::npos);
    EXPECT_LE(run.peakKiB * 1024.0, 1.2 * modelBytes) << run.peakKiB << " KiB for a model of " << modelBytes;
}

}  // namespace
}  // namespace md3test

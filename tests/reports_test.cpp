// The reports of a check, fed the same findings: each words every kind of
// finding itself, from the finding's data (its kind, paths, tool, words and
// reason), and names every path so that no name can forge a line.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sidecheck/reports.h"
#include "sideview/html_text.h"
#include "sideview/look.h"
#include "sideview/page.h"
#include "tree/findings.h"

namespace md3test {
namespace {

// Sets only the kind and the tool; the caller fills in the paths and reasons its kind needs. The
// tool stays null for orphan and leftover findings, and `problem` keeps its default, which only
// the ok findings change.
tree::Finding finding(tree::Problem kind, const tree::Tool* tool = nullptr) {
    tree::Finding f;
    f.kind = kind;
    f.tool = tool;
    return f;
}

struct Case {
    tree::Finding finding;
    std::string line;  // sidecheck's line
    std::string json;  // its JSON object
};

// The ok case must stay first: the -q checks drop the first expected entry to get the quiet
// output. The list is built anew on each call, and its order is the order in which the reports
// print.
std::vector<Case> cases() {
    std::vector<Case> all;
    tree::Finding ok;
    ok.problem = false;
    ok.model = "assets/ship.md3";
    all.push_back({ok, "ok assets/ship.md3", R"({"type":"ok","model":{"text":"assets/ship.md3"}})"});

    tree::Finding missing = finding(tree::Problem::Missing, &tree::kBoundsTool);
    missing.model = "a/x\ny.md3";
    missing.sideFile = "a/x\ny.bounds";
    all.push_back({missing, R"(missing "a/x\ny.bounds")",
                   R"({"type":"missing","model":{"text":"a/x\u000ay.md3"},"side_file":{"text":"a/x\u000ay.bounds"},)"
                   R"("tool":"extentgen"})"});

    // The byte 0xFF cannot occur in UTF-8, so JSON cannot carry this name as text: it gives
    // "bytes" in base64 instead of "text", and bad\xFF.md3 becomes YmFk/y5tZDM=. The line form
    // keeps the readable part and writes the byte in octal, \377.
    tree::Finding stale = finding(tree::Problem::Stale, &tree::kTagTool);
    stale.model = "bad\xFF.md3";
    stale.sideFile = "bad\xFF.tag";
    all.push_back({stale, R"(stale "bad\377.tag")",
                   R"({"type":"stale","model":{"bytes":"YmFk/y5tZDM="},"side_file":{"bytes":"YmFk/y50YWc="},)"
                   R"("tool":"attachgen"})"});

    tree::Finding refused = finding(tree::Problem::Refused, &tree::kBoundsTool);
    refused.model = "t/v\t14.md3";
    refused.name = "v\t14.md3";
    refused.words = {"Invalid file format (Version not 15):", "!", true};
    refused.reason = "version 14, not 15";
    all.push_back(
        {refused,
         R"(refused "t/v\t14.md3" (extentgen): Invalid file format (Version not 15):"v\t14.md3"!: version 14, not 15)",
         R"({"type":"refused","model":{"text":"t/v\u000914.md3"},"tool":"extentgen",)"
         R"("words":"Invalid file format (Version not 15):\"v\\t14.md3\"!","reason":"version 14, not 15"})"});

    // Two models whose names differ only in the case of their extension claim one side file, so
    // this finding fills `models`, not `model`, and JSON prints an array.
    tree::Finding conflict = finding(tree::Problem::Conflict, &tree::kTagTool);
    conflict.models = {"ship.md3", "ship.MD3"};
    conflict.sideFile = "ship.tag";
    all.push_back({conflict, "conflict ship.md3 ship.MD3: ship.tag",
                   R"({"type":"conflict","models":[{"text":"ship.md3"},{"text":"ship.MD3"}],)"
                   R"("side_file":{"text":"ship.tag"},"tool":"attachgen"})"});

    // The line leaves out the model and the tool; only the JSON object names them.
    tree::Finding blocked = finding(tree::Problem::Blocked, &tree::kBoundsTool);
    blocked.model = "ship.md3";
    blocked.sideFile = "ship.bounds";
    blocked.reason = "a folder is in the way";
    all.push_back({blocked, "blocked ship.bounds: a folder is in the way",
                   R"({"type":"blocked","model":{"text":"ship.md3"},"side_file":{"text":"ship.bounds"},)"
                   R"("tool":"extentgen","reason":"a folder is in the way"})"});

    // With no model and no tool set, JSON leaves those keys out rather than printing them empty.
    tree::Finding orphan = finding(tree::Problem::Orphan);
    orphan.sideFile = "gone.tag";
    all.push_back({orphan, "orphan gone.tag", R"({"type":"orphan","side_file":{"text":"gone.tag"}})"});

    tree::Finding leftover = finding(tree::Problem::Leftover);
    leftover.file = ".ship.tag.17.0a1b2c3d.tmp";
    all.push_back({leftover, "leftover .ship.tag.17.0a1b2c3d.tmp",
                   R"({"type":"leftover","file":{"text":".ship.tag.17.0a1b2c3d.tmp"}})"});
    return all;
}

// Every finding, then a summary, through a report of each form.
std::vector<std::string> reported(bool json, bool quiet, int& status) {
    std::vector<std::string> out;
    // The lambda holds a reference to `out`, so `out` is declared before the report and outlives
    // it. The second function fails the test if a finding reaches it.
    const sidecheck::Lines lines{[&out](const std::string& line) { out.push_back(line); },
                                 [](const std::string&) { ADD_FAILURE() << "a finding went to standard error"; },
                                 nullptr};
    const std::unique_ptr<sidecheck::Report> report = sidecheck::makeReport(json, quiet, lines);
    tree::Tally tally;
    for (const Case& c : cases()) {
        report->finding(c.finding);
        tally.add(c.finding);
    }
    // Set by hand, apart from the findings: 4 models with 1 current give the 3 with problems that
    // the summary expects, although seven findings are problems.
    tally.models = 4;
    status = report->summary(tally);
    return out;
}

TEST(Reports, EachWordsEveryKindOfFinding) {
    std::vector<std::string> lines, objects;
    for (const Case& c : cases()) {
        lines.push_back(c.line);
        objects.push_back(c.json);
    }
    // No case is of the unexpected kind, yet the summary still prints its 0, unlike the page's
    // heading, which leaves such kinds out.
    lines.push_back(
        "4 models checked: 1 current, 3 with problems; 1 missing, 1 stale, 0 unexpected, 1 refused, "
        "1 conflict, 1 blocked, 1 orphan, 1 leftover");
    objects.push_back(
        R"({"type":"summary","schema":1,"exit_status":1,"folders":0,"models":4,"current":1,"with_problems":3,)"
        R"("problems":{"missing":1,"stale":1,"unexpected":0,"refused":1,"conflict":1,"blocked":1,"orphan":1,)"
        R"("leftover":1},"wrote":0,"removed":0})");
    int status = 0;
    EXPECT_EQ(reported(false, false, status), lines);
    EXPECT_EQ(status, sidecheck::kProblems);
    EXPECT_EQ(reported(true, false, status), objects);
    // -q leaves the ok finding out of both, and keeps the summary of a
    // check with problems.
    lines.erase(lines.begin());
    // This drops the ok object, first in cases(); the summary at the end stays.
    objects.erase(objects.begin());
    EXPECT_EQ(reported(false, true, status), lines);
    EXPECT_EQ(reported(true, true, status), objects);
}

// When all is well, -q prints nothing in lines for people: no ok, no wrote,
// no removed, no summary. The JSON report still ends in its summary.
TEST(Reports, QuietIsSilentWhenAllIsWell) {
    tree::ModelCheck model;
    model.path = "ship.md3";
    model.bounds.side.path = "ship.bounds";
    tree::Finding ok;
    ok.problem = false;
    ok.model = "ship.md3";
    tree::Finding orphan = finding(tree::Problem::Orphan);
    orphan.sideFile = "gone.tag";
    tree::Tally tally;
    // Only the ok finding is tallied. The orphan below is reported as removed and never added, so
    // the summary returns kCurrent.
    tally.add(ok);
    tally.models = 1;
    // Hides the outer Case within this test. `firstWords` holds the start of each line expected,
    // in the order of the calls below; the "1" begins the summary's count of models.
    struct Case {
        bool json;
        bool quiet;
        std::vector<std::string> firstWords;
    };
    const Case cases[] = {
        {false, false, {"wrote", "removed", "ok", "1"}},
        {false, true, {}},
        {true, true, {R"({"type":"wrote")", R"({"type":"removed")", R"({"type":"summary")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.json ? "json" : "lines") + (c.quiet ? ", quiet" : ""));
        std::vector<std::string> out;
        const std::unique_ptr<sidecheck::Report> report = sidecheck::makeReport(
            c.json, c.quiet, {[&out](const std::string& line) { out.push_back(line); }, nullptr, nullptr});
        report->wrote(model, model.bounds);
        report->removed(orphan);
        report->finding(ok);
        EXPECT_EQ(report->summary(tally), sidecheck::kCurrent);
        std::vector<std::string> firstWords;
        // Cuts at the first space or comma, so a JSON object beginning {"type":"wrote", gives
        // {"type":"wrote" without its closing brace. A line with neither character is kept whole.
        for (const std::string& line : out) firstWords.push_back(line.substr(0, line.find_first_of(" ,")));
        EXPECT_EQ(firstWords, c.firstWords);
    }
}

// The page lists every problem in sidecheck's words, as page text in its
// state's colour.
TEST(Reports, ThePageListsEveryProblemInTheReportsWords) {
    std::vector<tree::Finding> findings;
    for (const Case& c : cases()) findings.push_back(c.finding);
    sideview::Page page;
    const std::string html = page.end(findings);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.line);
        const std::string item = "<li class=\"n " + std::string(sideview::lookOf(c.finding.kind).cssClass) + "\">" +
                                 sideview::pageName(c.line) + "</li>";
        // One comparison checks both ways: a problem's item must be on the page, and the ok
        // finding's must not, though page.end() was given it too.
        EXPECT_EQ(html.find(item) != std::string::npos, c.finding.problem) << html;
    }
    EXPECT_NE(html.find("7 problems: 1 missing, 1 stale, 1 refused, 1 conflict, 1 blocked, 1 orphan, 1 leftover"),
              std::string::npos);
}

}  // namespace
}  // namespace md3test

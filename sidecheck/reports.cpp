/*
 * Turns the events of a check into printed lines. The public methods of Report do what both forms
 * share: they hide the progress line, keep the counts, pick the output or error stream and work
 * out the exit status. TextReport and JsonReport supply the wording through virtual hooks that
 * those methods call. The counts of written and removed files live in the base and are read back
 * while the JSON summary is built, so summary() has to follow the last wrote() and removed().
 */
#include "sidecheck/reports.h"

#include "platform/quoted_name.h"
#include "sidecheck/json_lines.h"

namespace sidecheck {
namespace {

class TextReport final : public Report {
public:
    using Report::Report;

private:
    std::string findingText(const tree::Finding& finding) override { return tree::lineOf(finding); }
    std::string wroteText(const tree::ModelCheck&, const tree::ToolCheck& side) override {
        return "wrote " + platform::quotedName(side.side.path);
    }
    std::string removedText(const tree::Finding& found) override {
        return "removed " + platform::quotedName(tree::fileOf(found));
    }
    std::string summaryText(const tree::Tally& tally, int) override { return tree::summaryLine(tally); }
    // The empty string makes failure() skip its call of lines_.out.
    std::string failureText(const Failure&) override { return std::string(); }
};

class JsonReport final : public Report {
public:
    using Report::Report;

private:
    // The object of a finding, or of the file it is about that was removed.
    static JsonObject objectOf(const char* type, const tree::Finding& finding) {
        JsonObject object;
        object.string("type", type);
        // An empty field yields no key at all rather than an empty value, so a reader of the
        // object has to test for each key.
        if (!finding.model.empty()) object.path("model", finding.model);
        if (!finding.models.empty()) object.paths("models", finding.models);
        if (!finding.sideFile.empty()) object.path("side_file", finding.sideFile);
        if (!finding.file.empty()) object.path("file", finding.file);
        if (finding.tool != nullptr) object.string("tool", finding.tool->name);
        if (!finding.words.empty()) object.string("words", tree::wordsOf(finding));
        if (!finding.reason.empty()) object.string("reason", finding.reason);
        return object;
    }
    std::string findingText(const tree::Finding& finding) override {
        return objectOf(finding.problem ? tree::problemWord(finding.kind) : "ok", finding).text();
    }
    std::string removedText(const tree::Finding& found) override {
        // "type" is taken by "removed" here, so the problem's word, which findingText puts in
        // "type", gets a key of its own.
        return objectOf("removed", found).string("problem", tree::problemWord(found.kind)).text();
    }
    std::string wroteText(const tree::ModelCheck& model, const tree::ToolCheck& side) override {
        return JsonObject()
            .string("type", "wrote")
            .path("model", model.path)
            .path("side_file", side.side.path)
            .string("tool", side.tool->name)
            .text();
    }
    std::string summaryText(const tree::Tally& tally, int status) override {
        JsonObject problems;
        // Kinds with a count of zero get their key too, so the set of keys is the same in every
        // summary. The enumerator's value is the index into tally.problems.
        for (const tree::ProblemKind& kind : tree::kProblems) {
            problems.number(kind.word, tally.problems[static_cast<std::size_t>(kind.problem)]);
        }
        // "with_problems" is derived: 5 models of which 3 are current give 2.
        return JsonObject()
            .string("type", "summary")
            .number("schema", kJsonSchema)
            .number("exit_status", static_cast<std::size_t>(status))
            .number("folders", tally.folders)
            .number("models", tally.models)
            .number("current", tally.current)
            .number("with_problems", tally.models - tally.current)
            .object("problems", problems)
            .number("wrote", written())
            .number("removed", removedFiles())
            .text();
    }
    // Leaves finding() as the one place where quiet still has an effect on this report.
    bool silentWhenAllWell() const override { return false; }
    std::string failureText(const Failure& failure) override {
        JsonObject object;
        // The status written here is the one failure() returns; the two have to change together.
        object.string("type", "error")
            .number("schema", kJsonSchema)
            .number("exit_status", static_cast<std::size_t>(kCannotCheck));
        if (failure.hasPath) object.path("path", failure.path);
        object.string("reason", failure.reason.empty() ? failure.message : failure.reason)
            .string("message", "sidecheck: " + failure.message);
        return object.text();
    }
};

}  // namespace

// The progress line goes first so that the printed line does not run into it.
void Report::out(const std::string& line) {
    if (progress_ != nullptr) progress_->hide();
    lines_.out(line);
}

void Report::wrote(const tree::ModelCheck& model, const tree::ToolCheck& side) {
    // Counted before the test for silence, so the count holds even when no line is printed.
    ++wrote_;
    if (!silentWhenAllWell()) out(wroteText(model, side));
}

// Goes to the error stream even when quiet, and leaves the count of written files alone.
void Report::notWritten(const tree::ModelCheck&, const tree::ToolCheck& side, const std::string& why) {
    if (progress_ != nullptr) progress_->hide();
    lines_.err("sidecheck: cannot write " + platform::quotedName(side.side.path) + ": " + why);
}

void Report::removed(const tree::Finding& found) {
    ++removed_;
    if (!silentWhenAllWell()) out(removedText(found));
}

void Report::notRemoved(const tree::Finding& found, const std::string& why) {
    if (progress_ != nullptr) progress_->hide();
    lines_.err("sidecheck: cannot remove " + platform::quotedName(tree::fileOf(found)) + ": " + why);
}

void Report::model(const tree::ModelCheck&) {
    if (progress_ != nullptr) progress_->step();
}

void Report::finding(const tree::Finding& finding) {
    if (quiet_ && !finding.problem) return;
    out(findingText(finding));
}

void Report::folderEnd(const tree::ModelFolder&) { flushLines(); }

void Report::flushLines() {
    // Calling an empty std::function throws, so a Lines without a flush is passed over.
    if (lines_.flush) lines_.flush();
}

int Report::summary(const tree::Tally& tally) {
    // The status comes from the tally alone. A quiet text report with no problems prints nothing
    // and returns 0; with one problem it prints the summary and returns 1.
    const int status = tally.problemCount() == 0 ? kCurrent : kProblems;
    if (status != kCurrent || !silentWhenAllWell()) out(summaryText(tally, status));
    // Needed even when the summary is left out, as earlier lines may still be held.
    flushLines();
    return status;
}

int Report::failure(const Failure& failure) {
    if (progress_ != nullptr) progress_->hide();
    lines_.err("sidecheck: " + failure.message);
    const std::string text = failureText(failure);
    if (!text.empty()) lines_.out(text);
    flushLines();
    return kCannotCheck;
}

std::unique_ptr<Report> makeReport(bool json, bool quiet, Lines lines) {
    if (json) return std::make_unique<JsonReport>(std::move(lines), quiet);
    return std::make_unique<TextReport>(std::move(lines), quiet);
}

}  // namespace sidecheck

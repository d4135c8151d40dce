// sidecheck's reports of a check: lines for people, or JSON Lines for
// machines (docs/JSON-REPORT.md). Each is a sink of the check's findings,
// printed as they come, then a summary, or the failure that ended the run.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "tree/pipeline.h"
#include "tree/progress.h"

namespace sidecheck {

// Exit statuses.
constexpr int kCurrent = 0;
constexpr int kProblems = 1;
constexpr int kCannotCheck = 2;

// The version of the JSON report's objects and fields, in every summary and
// error object.
constexpr std::size_t kJsonSchema = 1;

// Where a report's lines go: standard output and standard error, or a
// test's strings; and, where they are held, what hands them over (once a
// folder's findings are out, and at the end of the report).
struct Lines {
    std::function<void(const std::string& line)> out;
    std::function<void(const std::string& line)> err;
    std::function<void()> flush;
};

// Why a run cannot go on: a line for people, and for machines the path it is
// about (where there is one) and the reason in plain words.
struct Failure {
    std::string message;
    bool hasPath = false;
    std::string path;
    std::string reason;  // the message itself where empty
};

class Report : public tree::Sink {
public:
    // `quiet` (-q): the ok findings are left out, and in lines for people
    // also the wrote and removed lines and a summary that finds nothing
    // wrong, so that nothing is printed when all is well.
    Report(Lines lines, bool quiet) : lines_(std::move(lines)), quiet_(quiet) {}

    // A progress line to clear before each line printed, and to move on by
    // each model.
    void showProgress(tree::Progress* progress) { progress_ = progress; }

    void wrote(const tree::ModelCheck& model, const tree::ToolCheck& side) override;
    void notWritten(const tree::ModelCheck& model, const tree::ToolCheck& side, const std::string& why) override;
    void removed(const tree::Finding& found) override;
    void notRemoved(const tree::Finding& found, const std::string& why) override;
    void model(const tree::ModelCheck& check) override;
    void finding(const tree::Finding& finding) override;
    void folderEnd(const tree::ModelFolder& folder) override;

    // The summary of the check, and the exit status it gives.
    int summary(const tree::Tally& tally);
    // The run cannot go on: the failure on standard error, then in the form
    // of the report; the exit status it gives.
    int failure(const Failure& failure);

protected:
    void out(const std::string& line);
    virtual std::string findingText(const tree::Finding& finding) = 0;
    virtual std::string wroteText(const tree::ModelCheck& model, const tree::ToolCheck& side) = 0;
    virtual std::string removedText(const tree::Finding& found) = 0;
    virtual std::string summaryText(const tree::Tally& tally, int status) = 0;
    // The failure's own object in the report; none in lines for people,
    // where standard error says it.
    virtual std::string failureText(const Failure& failure) = 0;

    std::size_t written() const { return wrote_; }
    std::size_t removedFiles() const { return removed_; }
    // Whether the wrote and removed lines, and a summary with no problem, are
    // left out.
    virtual bool silentWhenAllWell() const { return quiet_; }

private:
    // Hands the lines held so far to the console.
    void flushLines();

    Lines lines_;
    bool quiet_;
    tree::Progress* progress_ = nullptr;
    std::size_t wrote_ = 0;
    std::size_t removed_ = 0;
};

// The report in lines for people (`json` false) or in JSON Lines. The JSON
// report leaves out the ok objects alone when quiet, and always ends in its
// summary or error object.
std::unique_ptr<Report> makeReport(bool json, bool quiet, Lines lines);

}  // namespace sidecheck

// One check of folders of models, from the walk to the reports: each folder
// handed over as it is listed, its models read ahead on a pool of threads
// (tree/model_pool.h), then, in the order the folders were handed over, each
// model checked (and its side files mended, when asked) and the folder's
// findings made, and everything handed to a Sink: sidecheck's lines, its
// JSON objects, sideview's page. Nothing is kept for the whole tree but the
// counts.
#pragma once

#include <cstddef>
#include <string>

#include "tree/findings.h"
#include "tree/model_check.h"
#include "tree/model_pool.h"
#include "tree/tree_walk.h"

namespace tree {

// What a check hands its findings to, in the report's order: per folder, its
// models one by one (each with what --update wrote and --prune removed for
// it), the orphans and leftovers --prune removed, then the folder's
// findings, sorted by the names they are about, then the folder's end.
class Sink {
public:
    virtual ~Sink() = default;
    // The folder whose models and findings follow.
    virtual void folder(const ModelFolder& folder) { (void)folder; }
    // A side file made for the model (--update), or one that could not be
    // made, and why; before the model's check is handed over.
    virtual void wrote(const ModelCheck& model, const ToolCheck& side) {
        (void)model;
        (void)side;
    }
    virtual void notWritten(const ModelCheck& model, const ToolCheck& side, const std::string& why) {
        (void)model;
        (void)side;
        (void)why;
    }
    // A file that no model calls for, removed (--prune), as its finding names
    // it; or one that could not be removed, and why (its finding follows,
    // with that reason).
    virtual void removed(const Finding& found) { (void)found; }
    virtual void notRemoved(const Finding& found, const std::string& why) {
        (void)found;
        (void)why;
    }
    // The check of a model, its side files as they stand after any mending;
    // with the bounds tool's model of it when the check keeps models, and
    // its stale side files' bytes when it keeps side files.
    virtual void model(const ModelCheck& check) { (void)check; }
    virtual void finding(const Finding& finding) = 0;
    // The folder's models and findings are all handed over (for a sink that
    // lays out a folder's models together, or writes its lines at once).
    virtual void folderEnd(const ModelFolder& folder) { (void)folder; }
};

struct CheckOptions {
    std::size_t threads = 1;     // that read models, the caller's among them
    ReadAhead ahead;             // read ahead of the report, at most (with more than one thread)
    bool keepModels = false;     // each check keeps the bounds tool's model, for a sink that draws it
    bool keepSideFiles = false;  // each check keeps its stale side files' bytes, for a sink that shows them
    bool mend = false;           // write the missing and stale side files as the tools would (--update)
    // Where the side files of the models checked are, when not beside them
    // (sidecheck --bounds-file, --tag-file, for one model): empty for beside.
    std::string boundsFile;
    std::string tagFile;
    // Once checked and mended, every current side file older than its model
    // is given the model's modification time (--stamp); one whose time
    // cannot be set is stale.
    bool stamp = false;
    // Remove the unexpected side files, orphans and leftovers found in a
    // folder looked at whole (--prune); what is removed is no problem.
    bool prune = false;
};

class FolderChecks {
public:
    FolderChecks(const CheckOptions& options, Sink& sink);
    FolderChecks(const FolderChecks&) = delete;
    FolderChecks& operator=(const FolderChecks&) = delete;

    std::size_t threads() const { return pool_.threads(); }
    // Takes the folder and starts reading its models; reports the folders
    // before it that are read (and waits for the oldest when more than the
    // read-ahead allows is ahead).
    void add(ModelFolder& folder);
    // Reports every folder added.
    void finish();
    // The counts of what was reported.
    const Tally& tally() const { return tally_; }

private:
    void report(ReadFolder read);
    // Writes the model's missing and stale side files (not for a tool that
    // refuses it) and takes each one written for current.
    void mend(ModelCheck& check);
    // Gives every current side file of the model that is older than it the
    // model's modification time; one that cannot be given it is stale.
    void stamp(ModelCheck& check);
    // Removes the file of a removable finding of `folder` (an orphan's name
    // in it `name`), as the finding names it: true when it is gone, false
    // when it stays, with the finding's reason saying why.
    bool removeFound(const ModelFolder& folder, const std::string& name, Finding& found);

    CheckOptions options_;
    Sink& sink_;
    ModelPool pool_;
    Tally tally_;
};

}  // namespace tree

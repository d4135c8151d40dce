#include "sideview/page.h"

#include <algorithm>
#include <utility>

#include "platform/directory_search.h"
#include "sideview/html_text.h"
#include "sideview/look.h"
#include "sideview/numbers.h"
#include "sideview/section.h"
#include "sideview/sheet.h"

namespace sideview {

std::string relativeUrl(const std::string& fileName) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string url = "./";
    for (const char c : fileName) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            url += c;
        } else {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 0xF];
        }
    }
    return url;
}

std::string Page::begin(const std::vector<std::string>& paths, bool recursive, std::size_t folders, std::size_t models,
                        const std::string& reloadFrom) {
    std::string where;
    if (paths.empty()) {
        where = "the current folder";
    } else {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (i > 0) where += ", ";
            where += "<span class=\"n\">" + pageText(paths[i]) + "</span>";
        }
    }
    if (recursive) where += " and the folders below";

    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    // The page's own name, not the same URL: a browser takes a refresh to the
    // URL it shows as a reload (which keeps the place scrolled to) only when
    // that URL has no #anchor; with one (a card followed), it would only jump
    // back to the anchor every time, and never load the page again. Loading
    // from the name drops the anchor but keeps the place.
    if (!reloadFrom.empty()) {
        out += "<meta http-equiv=\"refresh\" content=\"" + std::to_string(kReloadSeconds) +
               "; url=" + relativeUrl(reloadFrom) + "\">\n";
    }
    out += "<title>Models of ";
    std::string titleWhere = paths.empty() ? std::string("the current folder") : std::string();
    for (std::size_t i = 0; i < paths.size(); ++i) titleWhere += (i > 0 ? ", " : "") + pageText(paths[i]);
    out += titleWhere;
    out += "</title>\n<style>\n";
    out += kStyle;
    appendStateStyles(out);
    // A reload puts the page back at the offset it was scrolled to: every
    // section is laid out whole, so that the offset finds the same place,
    // not one moved by the sizes guessed for sections not yet drawn.
    if (!reloadFrom.empty()) out += "section{content-visibility:visible}\n";
    out += "</style>\n</head>\n<body>\n<header><h1>Models of " + where + "</h1>\n<p>" +
           plural(models, "model", "models") + (folders > 1 ? " in " + plural(folders, "folder", "folders") : "") +
           ". Each is shown in three views of its first animation frame: its triangles in grey, each "
           "surface&#39;s box as extentgen writes it in the bounds file, in the surface&#39;s colour, and each "
           "tag&#39;s origin with its axes: <b class=\"x\">x red</b>, "
           "<b class=\"y\">y green</b>, <b class=\"z\">z blue</b> (a dot: the axis points "
           "at you; a cross: away from you). Model x is forward, y left, z up.</p></header>\n<main>\n";
    return out;
}

std::string Page::model(const tree::ModelCheck& check) {
    ++models_;
    // The folder is the model's path without its name; a model of another
    // folder than the cards that wait ends theirs.
    std::string folder = check.path.substr(0, check.path.size() - std::min(check.path.size(), check.name.size()));
    while (!folder.empty() && platform::isFolderSeparator(folder.back())) folder.pop_back();
    if (sheet_.waiting() && folder != folder_) folderEnd(folder_);
    folder_ = folder;
    std::string out;
    CardDrawing card;
    const SectionFound found = appendSection(out, anchors_.add(check.path), check, scratch_, card);
    sheet_.add(std::move(card));
    refused_ += found.refused;
    outOfDate_ += found.outOfDate;
    return out;
}

void Page::folderEnd(const std::string& path) { sheet_.endFolder(path, scratch_); }

std::string Page::problems(const std::vector<tree::Finding>& findings) const {
    std::size_t counts[tree::kProblemKinds] = {};
    std::string items;
    for (const tree::Finding& finding : findings) {
        if (!finding.problem) continue;
        ++counts[static_cast<std::size_t>(finding.kind)];
        const std::string* section = anchors_.find(finding.path);
        items += "<li class=\"n ";
        items += lookOf(finding.kind).cssClass;
        items += "\">";
        if (section != nullptr) {
            items += "<a href=\"#" + *section + "\">" + pageName(tree::lineOf(finding)) + "</a>";
        } else {
            items += pageName(tree::lineOf(finding));
        }
        items += "</li>\n";
    }
    if (items.empty())
        return "<div id=\"problems\"><p class=\"ok\">No problems: every side file is as the tools leave "
               "it.</p></div>\n";
    std::size_t total = 0;
    std::string tally;
    for (std::size_t kind = 0; kind < tree::kProblemKinds; ++kind) {
        if (counts[kind] == 0) continue;
        total += counts[kind];
        tally += (tally.empty() ? "" : ", ") + grouped(counts[kind]) + " " +
                 tree::problemWord(static_cast<tree::Problem>(kind));
    }
    return "<div id=\"problems\"><details open><summary class=\"bad\">" + plural(total, "problem", "problems") + ": " +
           tally + "</summary>\n<div class=\"pw\"><ul class=\"pl\">\n" + items + "</ul></div></details></div>\n";
}

std::string Page::end(const std::vector<tree::Finding>& findings) {
    if (sheet_.waiting()) folderEnd(folder_);
    std::string out = "</main>\n";
    bool shown[tree::kProblemKinds] = {};
    for (const tree::Finding& finding : findings) shown[static_cast<std::size_t>(finding.kind)] |= finding.problem;
    sheet_.append(out, models_, refused_, outOfDate_, shown);
    out += problems(findings);
    out += "</body>\n</html>\n";
    return out;
}

}  // namespace sideview

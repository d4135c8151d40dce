#include "sideview/page.h"

#include "sideview/html_text.h"
#include "sideview/look.h"
#include "sideview/numbers.h"
#include "sideview/section.h"
#include "sideview/sheet.h"

namespace sideview {

std::string Page::begin(const std::vector<std::string>& paths, bool recursive, std::size_t folders,
                        std::size_t models) {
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
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>Models of ";
    std::string titleWhere = paths.empty() ? std::string("the current folder") : std::string();
    for (std::size_t i = 0; i < paths.size(); ++i) titleWhere += (i > 0 ? ", " : "") + pageText(paths[i]);
    out += titleWhere;
    out += "</title>\n<style>\n";
    out += kStyle;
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
    const std::size_t id = ++models_;
    sectionOf_[check.path] = id;
    std::string out;
    const SectionFound found = appendSection(out, sheet_, id, check, scratch_);
    refused_ += found.refused;
    outOfDate_ += found.outOfDate;
    return out;
}

std::string Page::problems(const std::vector<tree::Finding>& findings) const {
    std::size_t counts[tree::kProblemKinds] = {};
    std::string items;
    for (const tree::Finding& finding : findings) {
        if (!finding.problem) continue;
        ++counts[static_cast<std::size_t>(finding.kind)];
        const auto section = sectionOf_.find(finding.path);
        items += "<li class=\"n\">";
        if (section != sectionOf_.end()) {
            items += "<a href=\"#m";
            appendInt(items, static_cast<long long>(section->second));
            items += "\">" + pageText(tree::lineOf(finding)) + "</a>";
        } else {
            items += pageText(tree::lineOf(finding));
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
           tally + "</summary>\n<ul class=\"pl\">\n" + items + "</ul></details></div>\n";
}

std::string Page::end(const std::vector<tree::Finding>& findings) {
    std::string out = "</main>\n";
    appendSheet(out, models_, refused_, outOfDate_, sheet_);
    out += problems(findings);
    out += "</body>\n</html>\n";
    return out;
}

}  // namespace sideview

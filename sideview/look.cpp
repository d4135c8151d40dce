#include "sideview/look.h"

namespace sideview {

// The page's style. Its short class names, as the page's markup uses them:
//   n   a name from outside (a file, surface or tag): isolated, wraps where
//       it must, at the <wbr> after a '_', '/' or '.' first
//   ok, bad, note   a state that is fine, a problem, a remark
//   s-current, s-missing, ...   a side file's or a model's state, in its
//       colour (appendStateStyles); lg the legend of those colours
//   sf  the list of a model's side files      vs  a model's three views
//   v   a view's picture     w  its wireframe  b  a surface's box
//   o   the model's origin   a  a tag's axis   p  a tag's point
//   l   a tag's name (label) ld a label's leader line   sb the scale bar
//   ob, ot  a box and a tag as a stale side file has them, where it differs
//       from the model; om the line from such a tag to the model's
//   r   a number column      x, y, z  the colours of the axes' names
//   fr  the column that says where a row's values come from (a stale file)
//   mv  a model's views and, beside or below them, its tables (tb)
//   pw, pl  the list of problems, in columns read downwards
//   sh  a folder's part of the sheet of every model, under its heading (fh):
//       c a card (its picture, cw its wireframe, cf its folder where its
//       name repeats, cn its name, cs its state), pm the red corner of a
//       model with a problem, nb "nothing to draw"
const char* const kStyle =
    "body{font:14px/1.45 system-ui,sans-serif;margin:16px;color:#222;background:#fff;"
    "display:flex;flex-direction:column}\n"
    "header{order:-3}#problems{order:-2}nav{order:-1}h1{font-size:20px;margin:0 0 4px}h2{font-size:16px;margin:6px 0}\n"
    ".n{unicode-bidi:isolate;overflow-wrap:break-word}\n"
    "section{border-top:1px solid #ccc;padding:6px 0 14px;content-visibility:auto;"
    "contain-intrinsic-size:auto 760px}\n"
    "ul.sf{list-style:none;padding:0;margin:0 0 6px}ul.sf li{display:inline;margin-right:16px}\n"
    ".ok{color:#176b2c}.bad{color:#b00020;font-weight:600}.note{color:#555;font-size:13px;margin:4px 0}\n"
    "ul.sf li,p.rf{font-weight:600}\n"
    "ul.lg{list-style:none;padding:0;margin:0 0 8px;display:flex;flex-wrap:wrap;gap:0 18px;font-size:13px}"
    "ul.lg li::before{content:'';display:inline-block;width:10px;height:10px;margin-right:5px;"
    "background:currentColor}\n"
    ".vs{display:flex;flex-wrap:wrap;gap:12px}figure{margin:0}figcaption{font-size:12px;color:#555}\n"
    "svg.v{display:block;border:1px solid #bbb}\n"
    // The views grow with a wide window, three side by side at most, and the
    // tables stand beside them where there is room.
    ".mv{display:flex;flex-wrap:wrap;gap:0 24px;align-items:flex-start}.tb{flex:1 1 520px;min-width:0;"
    "overflow-x:auto}.tb td:not(.n){white-space:nowrap}\n"
    "@media (min-width:1300px){svg.v{width:calc((100vw - 90px) / 3);max-width:420px;height:auto}}\n"
    ".w{fill:none;stroke:#8c8c8c;stroke-width:1.2}.b{fill:none;stroke-width:4}\n"
    ".o{stroke:#555;stroke-width:2}.a{stroke-width:5}.p{fill:#fff;stroke:#222;stroke-width:2}\n"
    ".ob{fill:none;stroke:#333;stroke-width:2;stroke-dasharray:10 6}"
    ".ot{fill:none;stroke:#333;stroke-width:2;stroke-dasharray:6 4}.om{stroke:#333;stroke-width:1.5}\n"
    ".l{font:20px sans-serif;fill:#222;paint-order:stroke;stroke:#fff;stroke-width:5px}\n"
    ".sb{fill:none;stroke:#222;stroke-width:2}.ld{fill:none;stroke:#555;stroke-width:1.5}\n"
    "table{border-collapse:collapse;margin-top:8px;font-size:13px}caption{text-align:left;font-weight:600}\n"
    "td,th{padding:2px 10px 2px 0;text-align:left;border-bottom:1px solid #eee;vertical-align:top}\n"
    "td.r{text-align:right;font-variant-numeric:tabular-nums}.x{color:#e00000}.y{color:#00a000}"
    ".z{color:#0060ff}\n"
    "td.fr{color:#555;font-style:italic}mark{background:#ffd966;color:inherit;font-weight:600}\n"
    ".pw{max-height:40vh;overflow-y:auto;margin:4px 0 12px}ul.pl{margin:0;padding-left:24px;columns:340px;"
    "column-gap:24px}ul.pl li{break-inside:avoid}ul.pl a{color:inherit}\n"
    "#problems summary{font-weight:600;font-size:16px;cursor:pointer;margin-bottom:8px}\n"
    "h3.fh{font-size:14px;margin:10px 0 4px}h3.fh .note{font-weight:400;margin-left:8px}\n"
    ".sh{display:grid;grid-template-columns:repeat(auto-fill,minmax(120px,1fr));gap:6px;margin:0 0 8px}\n"
    ".c{display:block;min-width:0;color:inherit;text-decoration:none;font-size:11px;line-height:1.3}\n"
    ".c svg{display:block;width:100%;height:auto;box-sizing:border-box;border:1px solid #bbb;"
    "background:#fcfbf7}.c.bad svg{border:3px solid #b00020}\n"
    ".c .b{stroke-width:8}.cw{fill:none;stroke:#707070;stroke-width:3}.c .a{stroke-width:12}"
    ".c .p{stroke-width:6}.pm{fill:#b00020}.nb{font:48px sans-serif;fill:#888}\n"
    ".cn,.cf{display:block;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}.cf{color:#555}"
    ".cs span{font-weight:400}\n";

namespace {

// Current first, then the kinds of problem in the order of tree::kProblems.
const StateLook kStates[1 + tree::kProblemKinds] = {
    {"#176b2c", "as the tool leaves it", "s-current"},
    {"#c8102e", "the tool would write one, and there is none", "s-missing"},
    {"#b85c00", "not what the tool would write now", "s-stale"},
    {"#7b3fb5", "the tool writes none for this model", "s-unexpected"},
    {"#9c2a7a", "a tool refuses the model", "s-refused"},
    {"#0b6e99", "two models share a side file&#39;s name", "s-conflict"},
    {"#6b4f00", "something else stands at its name", "s-blocked"},
    {"#5a5a5a", "a side file whose model is gone", "s-orphan"},
    {"#1f3a93", "a temporary file of a run that died", "s-leftover"},
};

}  // namespace

const StateLook& currentLook() { return kStates[0]; }

const StateLook& lookOf(tree::Problem problem) { return kStates[1 + static_cast<std::size_t>(problem)]; }

void appendStateStyles(std::string& out) {
    for (const StateLook& look : kStates) {
        out += '.';
        out += look.cssClass;
        out += "{color:";
        out += look.colour;
        out += '}';
    }
    out += '\n';
}

void appendLegend(std::string& out, const bool (&shown)[tree::kProblemKinds]) {
    out += "<ul class=\"lg\">";
    for (std::size_t state = 0; state < 1 + tree::kProblemKinds; ++state) {
        if (state > 0 && !shown[state - 1]) continue;
        const StateLook& look = kStates[state];
        out += "<li class=\"";
        out += look.cssClass;
        out += "\"><b>";
        out += state == 0 ? "current" : tree::problemWord(static_cast<tree::Problem>(state - 1));
        out += "</b>: ";
        out += look.meaning;
        out += "</li>";
    }
    out += "</ul>\n";
}

const char* surfaceColour(std::size_t index) {
    static const char* const kColours[] = {"#e67e00", "#8e44ad", "#00979c", "#d6309a",
                                           "#7d7d00", "#a0522d", "#c9a100", "#ff7fb0"};
    return kColours[index % 8];
}

const char* surfaceDashes(std::size_t index) {
    static const char* const kDashes[] = {"", "12 6", "4 4", "16 4 4 4"};
    return kDashes[index / 8 % 4];
}

}  // namespace sideview
